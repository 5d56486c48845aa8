/*
 * Lends out the worker's thread handle, which belongs to m_pThread and is good only until Stop.
 */
#include "measure/ergometers/LoadReader.h"

CLoadReader::~CLoadReader() = default;

HANDLE CLoadReader::GetThreadHandle() const
{
    return m_pThread ? m_pThread->m_hThread : nullptr;
}
