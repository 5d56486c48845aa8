/*
 * Runs a plain procedure on a new thread and ties a CWinThread object to it. AfxBeginThread makes
 * the object, creates the thread suspended, sets its priority and then resumes it; on the new
 * thread ThreadEntry calls the procedure and deletes the object if m_bAutoDelete is set. With that
 * flag set, a caller can rely on the returned pointer only while the thread is still suspended.
 */
#include "core/Thread.h"

namespace {

DWORD ThreadEntry(LPVOID parameter)
{
    auto* thread = static_cast<CWinThread*>(parameter);
    // Kept in a local because the object may be deleted before the code is returned.
    const UINT exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    if (thread->m_bAutoDelete)
        delete thread;
    return exitCode;
}

} // namespace

CWinThread::CWinThread(AFX_THREADPROC procedure, LPVOID parameter)
    : m_pfnThreadProc(procedure), m_pThreadParams(parameter)
{
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES attributes)
{
    // One object starts at most one thread: once m_hThread is set, a further call returns FALSE.
    if (m_hThread || !m_pfnThreadProc)
        return FALSE;
    // Always created suspended, so that m_hThread and m_nThreadID are set before the procedure can
    // end and delete the object.
    m_hThread = ::CreateThread(attributes, stackSize, ThreadEntry, this, createFlags | CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread)
        return FALSE;
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES attributes)
{
    auto* thread = new CWinThread(procedure, parameter);
    // Suspended whatever the caller asked for, so the procedure cannot finish and delete the
    // object before the priority is set.
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes)) {
        // No thread ran, so ThreadEntry will not delete the object and it has to be done here.
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    // Tests the caller's own flags, not the forced one, so a requested suspended start stays
    // suspended.
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}
