/*
 * Holds a named mutex for the object's lifetime; destroy it on the thread that built it, since
 * only the owner can release a mutex.
 */
#include "measure/unit/ProgressTurn.h"

#include "core/Handle.h"

CProgressTurn::CProgressTurn(DWORD waitMs) : m_hMutex(OpenMutex(SYNCHRONIZE, FALSE, "THREAD_PROGRESS"))
{
    if (m_hMutex) {
        const DWORD wait = WaitForSingleObject(m_hMutex, waitMs);
        // An abandoned mutex is also owned, so it needs releasing.
        m_bOwned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
}

CProgressTurn::~CProgressTurn()
{
    if (m_bOwned)
        ReleaseMutex(m_hMutex);
    if (m_hMutex)
        CloseHandle(m_hMutex);
}
