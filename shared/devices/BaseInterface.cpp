/*
 * Supplies what the transports share: the choice of overlapped opening, plain reads and writes on
 * the two handles, and a checksum test that records its outcome as the last error.
 */
#include "devices/BaseInterface.h"

void CBaseInterface::Init(CObject*, int timeout)
{
    if (timeout > 0) {
        m_nTimeout = timeout;
        m_dwOpenFlags = FILE_FLAG_OVERLAPPED;
    }
}

BOOL CBaseInterface::Read(DWORD len, BYTE* buf, DWORD* done)
{
    return ReadFile(m_hRead, buf, len, done, nullptr);
}

BOOL CBaseInterface::Write(DWORD len, BYTE* buf, DWORD* done)
{
    return WriteFile(m_hWrite, buf, len, done, nullptr);
}

BYTE CBaseInterface::Sum8(const BYTE* data, DWORD n)
{
    BYTE sum = 0;
    // Each addition wraps at 256: 0xFF and 0x02 give 0x01.
    for (DWORD i = 0; i < n; ++i)
        sum = BYTE(sum + data[i]);
    return sum;
}

int CBaseInterface::RequestCRC(BYTE* data, BYTE sum, DWORD n)
{
    m_nLastError = Sum8(data, n) == sum ? 0 : 10;
    return m_nLastError == 0;
}
