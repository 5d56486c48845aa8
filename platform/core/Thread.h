// CWinThread and AfxBeginThread: worker threads as the framework starts them, on a procedure with
// an owner object as its parameter, optionally created suspended so that the starter can set the
// object up (m_bAutoDelete, a duplicate of m_hThread) before it runs.
#pragma once

#include "core/Handle.h"

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC procedure, LPVOID parameter);
    virtual ~CWinThread(); // closes m_hThread
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    int GetThreadPriority();
    BOOL SetThreadPriority(int priority);
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // When TRUE the object deletes itself (and closes m_hThread) as soon as the procedure returned:
    // keep a duplicate of the handle, or clear the flag before resuming, to wait for the thread.
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
};

// Starts 'procedure' with 'parameter' on a new thread; nullptr when it cannot. With
// CREATE_SUSPENDED it runs only after ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
