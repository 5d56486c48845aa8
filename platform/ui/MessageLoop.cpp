#include "ui/MessageLoop.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Kernel.h"
#include "core/WinApp.h"
#include "ipc/Bus.h"
#include "ipc/Process.h"
#include "ui/SessionEnd.h"
#include "ui/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <clocale>
#include <functional>
#include <vector>

namespace {

// Made by the interface thread, read by workers (IsInterfaceThread).
std::atomic<CMessageLoop*> g_loop{nullptr};
constexpr UINT kMinimumElapse = 10; // as the system's timers

// The application's interface part (see CWinApp::InterfaceHooks).
int RunHook(CWinApp& app)
{
    CMessageLoop::Instance().Run();
    return app.ExitInstance();
}

BOOL IdleHook(CWinApp& app, LONG count)
{
    if (count == 0) {
        // Frames update their tool bars and status bar from the commands' update handlers.
        CWnd* main = app.m_pMainWnd;
        if (main && main->GetSafeHwnd() && main->IsWindowVisible()) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
        }
        return TRUE;
    }
    CWnd::DeleteTempMap();
    return FALSE;
}

BOOL PreTranslateHook(CWinApp& app, tagMSG* msg)
{
    CWnd* main = app.m_pMainWnd;
    if (CWnd::WalkPreTranslateTree(main ? main->GetSafeHwnd() : nullptr, msg))
        return TRUE;
    // Input of another top-level window (a modeless dialog) gets the main window's accelerators.
    CWnd* target = CWnd::FromHandlePermanent(msg->hwnd);
    if (main && main->GetSafeHwnd() && target && target->GetTopLevelParent() != main)
        return main->PreTranslateMessage(msg);
    return FALSE;
}

LRESULT SendToMainWindowHook(CWinApp& app, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* main = app.m_pMainWnd;
    return main && main->GetSafeHwnd() ? main->SendMessage(message, wParam, lParam) : 0;
}

const CWinApp::InterfaceHooks kHooks = {&RunHook, &IdleHook, &PreTranslateHook, &SendToMainWindowHook};

// A receiver of the events that other threads post to wake the interface thread. Posting an event
// rather than queueing a functor leaves nothing of the posting thread's making for our code to read:
// the event is made, delivered and freed by Qt (whose queue orders them), and the handler does not
// look at it, so the hand-off is as visible to the thread checker as it is safe.
class QueuedWork : public QObject {
public:
    explicit QueuedWork(std::function<void()> work) : m_work(std::move(work)) {}
    // Any thread.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

protected:
    bool event(QEvent*) override
    {
        m_work();
        return true;
    }

private:
    std::function<void()> m_work;
};

} // namespace

CMessageLoop& CMessageLoop::Instance()
{
    // Never destroyed: the bus may call the sink until the program ends.
    if (!g_loop)
        g_loop = new CMessageLoop;
    return *g_loop.load();
}

bool CMessageLoop::Exists() { return g_loop != nullptr; }

bool CMessageLoop::IsInterfaceThread()
{
    const CMessageLoop* loop = g_loop;
    return loop && loop->m_threadId == GetCurrentThreadId();
}

bool CMessageLoop::IsInterfaceThreadOrNone()
{
    const CMessageLoop* loop = g_loop;
    return !loop || loop->m_threadId == GetCurrentThreadId();
}

CMessageLoop::CMessageLoop()
{
    m_threadId = GetCurrentThreadId();
    m_context = new QObject;
    m_qtimer = new QTimer(m_context);
    m_qtimer->setSingleShot(true);
    QObject::connect(m_qtimer, &QTimer::timeout, m_context, [this] { FireDueTimers(); });
    m_wakeWork = new QueuedWork([this] {
        m_wakePending = false;
        if (CBus::Instance().DispatchPending() > 0)
            ScheduleIdle();
    });
    m_callWork = new QueuedWork([this] { RunPendingCalls(); });
    CWinApp::SetInterfaceHooks(&kHooks);
    CBus::Instance().SetMessageSink(this);
    // While this thread waits on an object (a worker's end), messages sent to it are delivered.
    Kernel::SetDispatcher([this] {
        CBus::Instance().DispatchPending(true);
        RunPendingCalls();
    });
}

CMessageLoop::~CMessageLoop() = default;

void CMessageLoop::Wake()
{
    Kernel::AlertThread(m_threadId);
    if (m_wakePending.exchange(true))
        return;
    static_cast<QueuedWork*>(m_wakeWork)->Post();
}

LRESULT CMessageLoop::Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

void CMessageLoop::RunOnInterfaceThread(const std::function<void()>& call)
{
    if (IsInterfaceThread()) {
        call();
        return;
    }
    PendingCall pending{&call, nullptr};
    {
        std::lock_guard lock(m_callLock);
        m_calls.push_back(&pending);
    }
    // Whichever comes first runs it: the loop, or the dispatch of a wait on kernel objects.
    Kernel::AlertThread(m_threadId);
    static_cast<QueuedWork*>(m_callWork)->Post();
    std::unique_lock lock(m_callLock);
    m_callDone.wait(lock, [&] { return pending.done; });
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void CMessageLoop::RunPendingCalls()
{
    for (;;) {
        PendingCall* next = nullptr;
        {
            std::lock_guard lock(m_callLock);
            if (m_calls.empty())
                return;
            next = m_calls.front();
            m_calls.pop_front();
        }
        // Without the lock: the call may run a nested loop, which runs the calls queued meanwhile.
        std::exception_ptr error;
        try {
            (*next->call)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(m_callLock);
            next->error = error;
            next->done = true;
        }
        m_callDone.notify_all();
    }
}

// -------------------------------------------------------------------------------------- timers

UINT_PTR CMessageLoop::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!hwnd) {
        // A thread timer: it needs a procedure, and gets a new id.
        if (!proc)
            return 0;
        id = m_nextThreadTimer++;
    }
    Timer& t = m_timers[{hwnd, id}];
    t.elapse = std::max(elapse, kMinimumElapse);
    t.proc = proc;
    t.due = Clock::Now() + std::chrono::milliseconds(t.elapse);
    ArmTimer();
    return hwnd && id == 0 ? 1 : id;
}

BOOL CMessageLoop::KillTimer(HWND hwnd, UINT_PTR id)
{
    BOOL found = m_timers.erase({hwnd, id}) > 0;
    ArmTimer();
    return found;
}

void CMessageLoop::KillTimers(HWND hwnd)
{
    std::erase_if(m_timers, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
    ArmTimer();
}

void CMessageLoop::ArmTimer()
{
    // Under a virtual clock only the test moves time, and it fires the timers (FireDueTimers).
    if (m_timers.empty() || Clock::IsVirtual()) {
        m_qtimer->stop();
        return;
    }
    std::chrono::nanoseconds next = m_timers.begin()->second.due;
    for (const auto& [key, t] : m_timers)
        next = std::min(next, t.due);
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::Now()).count();
    m_qtimer->start(int(std::clamp<long long>(wait, 0, 0x7FFFFFFF)));
}

int CMessageLoop::FireDueTimers()
{
    const std::chrono::nanoseconds now = Clock::Now();
    std::vector<std::pair<HWND, UINT_PTR>> due;
    for (const auto& [key, t] : m_timers)
        if (t.due <= now)
            due.push_back(key);
    int fired = 0;
    for (const auto& key : due) {
        // A handler may have killed or reset another timer.
        auto it = m_timers.find(key);
        if (it == m_timers.end() || it->second.due > now)
            continue;
        Timer& t = it->second;
        // The next period counts from this one's due time; periods missed meanwhile make one
        // WM_TIMER, as the system's timers do.
        t.due += std::chrono::milliseconds(t.elapse);
        if (t.due <= now)
            t.due = now + std::chrono::milliseconds(t.elapse);
        TIMERPROC proc = t.proc;
        ++fired;
        if (proc)
            proc(key.first, WM_TIMER, key.second, GetTickCount());
        else if (CWnd* wnd = CWnd::FromHandlePermanent(key.first))
            wnd->SendMessage(WM_TIMER, key.second, 0);
    }
    ArmTimer();
    return fired;
}

// ------------------------------------------------------------------------------- idle and quit

void CMessageLoop::ScheduleIdle()
{
    if (m_idleScheduled || m_inIdle)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, m_context, [this] { RunIdle(); });
}

void CMessageLoop::RunIdle()
{
    m_idleScheduled = false;
    if (m_inIdle)
        return;
    m_inIdle = true;
    ProgramStart::NotifyInputIdle();
    CWinApp* app = AfxGetApp();
    if (app) {
        for (LONG count = 0; app->OnIdle(count); ++count)
            ;
    } else {
        CWnd::DeleteTempMap();
    }
    m_inIdle = false;
}

int CMessageLoop::Run()
{
    if (!QApplication::instance())
        return m_quitCode;
    ScheduleIdle();
    ArmTimer();
    if (!m_quit)
        QApplication::exec();
    return m_quitCode;
}

void CMessageLoop::PostQuitMessage(int exitCode)
{
    m_quit = true;
    m_quitCode = exitCode;
    // After what is already queued, as WM_QUIT comes after the messages before it.
    QMetaObject::invokeMethod(m_context, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void PostQuitMessage(int exitCode) { CMessageLoop::Instance().PostQuitMessage(exitCode); }

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int AfxWinMain(int argc, char** argv)
{
    static int s_argc = 0;
    s_argc = argc;
    if (!QApplication::instance())
        new QApplication(s_argc, argv); // lives until the program ends
    // Qt took the locale from the environment; numbers are always read and written in "C".
    std::setlocale(LC_NUMERIC, "C");
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    CWinApp::SetCommandLine(argc, argv);
    CMessageLoop::Instance();
    // A shut-down or kill from here on ends the program as the end of a session does.
    SessionEnd::Install();
    if (!app->InitInstance()) {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
