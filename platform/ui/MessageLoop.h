// The program's message loop on Qt: the bus's message sink, the timers, idle processing and the
// end of the loop. It lives on the interface thread (the thread of the QApplication), which it
// makes the bus's interface thread on first use.
//
//  - Wake (any thread) queues one call onto the interface thread that runs CBus::DispatchPending,
//    and alerts that thread's kernel wait, so that a WaitForSingleObject there dispatches the
//    messages sent to it meanwhile (a worker's SendMessage never deadlocks with a join).
//  - Deliver runs the window procedure of the target CWnd.
//  - Timers are measured on the platform clock (core/Clock.h). On the real clock a Qt timer wakes
//    the loop when the next one is due; under a VirtualClock nothing fires until FireDueTimers
//    runs (the test harness calls it after advancing the clock).
//  - After messages have been handled and the queue is empty, the application's OnIdle runs
//    (count 0, 1, ... while it returns TRUE); the first idle tells a starter that the program is
//    ready (ProgramStart::NotifyInputIdle).
//  - CWinApp::Run (through the hooks installed here) runs QApplication::exec until WM_QUIT
//    (PostQuitMessage), then returns ExitInstance. A modal loop (a dialog's DoModal) is a nested
//    QEventLoop that its dialog ends; PostQuitMessage ends every loop, as WM_QUIT does.
#pragma once

#include "ipc/MessageSink.h"
#include "ui/WinMessages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <cassert>

class QObject;
class QTimer;
class CWinApp;
class CWnd;

class CMessageLoop : public IMessageSink {
public:
    // The loop of this program, made on first use on the calling thread (the interface thread).
    static CMessageLoop& Instance();
    static bool Exists();
    // True on the thread that owns the windows.
    static bool IsInterfaceThread();
    // The same, or true on any thread while there is no loop yet (a program without windows).
    static bool IsInterfaceThreadOrNone();

    void Wake() override;
    LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Timers of a window (or, with a null window, of the thread; those need a procedure).
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimers(HWND hwnd);
    // Fires every timer whose time has come on the platform clock; returns how many fired.
    int FireDueTimers();

    // Runs the loop until WM_QUIT and returns its exit code.
    int Run();
    void PostQuitMessage(int exitCode);
    bool QuitPosted() const { return m_quit; }
    int QuitCode() const { return m_quitCode; }
    // Forgets a WM_QUIT once its loop has ended (tests that run several loops in one process).
    void ResetQuit() { m_quit = false; }

    // Runs 'call' on the interface thread and returns once it has run there (what it throws is
    // thrown here): a worker's message box is shown by the interface thread while the worker
    // waits. That thread runs it from its loop, or while it waits on kernel objects (a join), as
    // it delivers sent messages. On the interface thread itself it runs at once.
    void RunOnInterfaceThread(const std::function<void()>& call);

    // Asks for an idle pass after the current events; input and messages call it.
    void ScheduleIdle();
    // Runs the idle pass now (also used by the harness).
    void RunIdle();

private:
    CMessageLoop();
    ~CMessageLoop() override;
    void ArmTimer();
    // Interface thread: runs the calls that workers are waiting for.
    void RunPendingCalls();

    struct PendingCall {
        const std::function<void()>* call;
        std::exception_ptr error;
        bool done = false;
    };
    std::mutex m_callLock;
    std::condition_variable m_callDone;
    std::deque<PendingCall*> m_calls;

    struct Timer {
        UINT elapse = 0;
        TIMERPROC proc = nullptr;
        std::chrono::nanoseconds due{};
    };
    std::map<std::pair<HWND, UINT_PTR>, Timer> m_timers;
    QObject* m_context = nullptr;
    QObject* m_wakeWork = nullptr; // takes the wake-ups posted by other threads
    QObject* m_callWork = nullptr; // runs the calls other threads queue
    QTimer* m_qtimer = nullptr;
    DWORD m_threadId = 0;
    std::atomic<bool> m_wakePending{false};
    bool m_idleScheduled = false;
    bool m_inIdle = false;
    bool m_quit = false;
    int m_quitCode = 0;
    UINT_PTR m_nextThreadTimer = 1;
};

// WM_QUIT: ends the message loop with 'exitCode'.
void PostQuitMessage(int exitCode);
// The application's main window.
CWnd* AfxGetMainWnd();

// For code that only the interface thread may run (it touches windows, or data that it shares with
// workers under a lock it takes): holds on that thread, and anywhere while there is no loop yet.
#define ASSERT_INTERFACE_THREAD() \
    assert(CMessageLoop::IsInterfaceThreadOrNone() && "interface thread only")

// The program's start: makes the QApplication, takes the signals that end a session
// (ui/SessionEnd.h), then InitInstance and Run (or ExitInstance when InitInstance fails); returns
// the exit code.
int AfxWinMain(int argc, char** argv);
