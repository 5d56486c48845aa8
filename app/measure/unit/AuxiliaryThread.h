// CAuxiliaryThread: a device thread of a running test (the cardiac-output procedure, the
// stabilisation doses): one pass about every 'passMs', each under the "THREAD_PROGRESS" turn, while
// its owner still runs and nobody asked it to stop. It is made suspended so that its object stays
// until the stop has joined it.
#pragma once

#include "core/Kernel.h"

#include <atomic>
#include <functional>
#include <memory>

class CWinThread;

class CAuxiliaryThread {
public:
    // 'running': whether the owner's test still runs; 'pass': one pass of the work.
    CAuxiliaryThread(std::function<bool()> running, std::function<void()> pass, DWORD passMs);
    ~CAuxiliaryThread();
    CAuxiliaryThread(const CAuxiliaryThread&) = delete;
    CAuxiliaryThread& operator=(const CAuxiliaryThread&) = delete;

    BOOL Start();
    // The thread ends after its pass; nothing waits for it.
    void RequestStop() { m_bStop = true; }
    // Asks the thread to end and joins it (up to three bounded waits, then until it has ended).
    void Stop();
    bool IsStopping() const { return m_bStop; }

private:
    static UINT Proc(LPVOID pThread);

    std::function<bool()> m_running;
    std::function<void()> m_pass;
    DWORD m_passMs;
    std::atomic<bool> m_bStop{false};
    std::unique_ptr<CWinThread> m_pThread;
    HANDLE m_hThread = nullptr;
};
