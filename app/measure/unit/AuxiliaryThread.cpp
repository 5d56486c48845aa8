/*
 * Repeats a supplied pass on a worker thread until the owner's test ends or a stop is asked for.
 * Start hands the object to Proc as its argument, so the object must outlive the thread; Stop,
 * which the destructor also calls, joins before the thread object is released.
 */
#include "measure/unit/AuxiliaryThread.h"

#include "measure/unit/AuxiliaryThreadJoin.h"
#include "measure/unit/ProgressTurn.h"

#include "core/Clock.h"
#include "core/Thread.h"

CAuxiliaryThread::CAuxiliaryThread(std::function<bool()> running, std::function<void()> pass, DWORD passMs)
    : m_running(std::move(running)), m_pass(std::move(pass)), m_passMs(passMs)
{
}

CAuxiliaryThread::~CAuxiliaryThread()
{
    Stop();
}

BOOL CAuxiliaryThread::Start()
{
    m_bStop = false;
    std::unique_ptr<CWinThread> thread(AfxBeginThread(Proc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread)
        return FALSE;
    thread->m_bAutoDelete = FALSE;
    m_hThread = thread->m_hThread;
    m_pThread = std::move(thread);
    m_pThread->ResumeThread();
    return TRUE;
}

void CAuxiliaryThread::Stop()
{
    m_bStop = true;
    if (!m_pThread)
        return;
    JoinAuxiliaryThread(m_hThread);
    m_pThread.reset();
    m_hThread = nullptr;
}

UINT CAuxiliaryThread::Proc(LPVOID pThread)
{
    auto* self = static_cast<CAuxiliaryThread*>(pThread);
    while (self->m_running() && !self->m_bStop) {
        {
            CProgressTurn turn; // one pass at a time among the test's device threads
            self->m_pass();
        }
        // The sleep stands outside the turn's scope, so the other device threads can run their
        // passes meanwhile.
        Sleep(self->m_passMs);
    }
    return 0;
}
