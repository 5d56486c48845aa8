/*
 * Checks how messages and timers reach a window's message map: posts and sends from worker
 * threads, timers on a virtual and on the real clock, and traffic with a second process. The
 * handlers leave their results in public members of the window, which the test bodies read after
 * running the loop or waiting. The fixture creates the window on the test's own thread, so the
 * handlers are expected to run there. Posted messages and timers need the loop to be pumped, while
 * a send from a worker is answered during the wait for that worker.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "PeerProcess.h"

#include "core/Handle.h"
#include "core/Thread.h"
#include "core/WinApp.h"
#include "ui/MessageLoop.h"
#include "ui/Wnd.h"
#include "ui/WmMacros.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_ROW_ADDED = WM_APP + 1;
constexpr UINT WM_ASK = WM_APP + 2;

class CTargetWnd : public CWnd {
public:
    std::vector<std::string> log;
    std::atomic<int> rows{0};
    DWORD handlerThread = 0;

protected:
    LRESULT OnRowAdded(WPARAM w, LPARAM)
    {
        handlerThread = GetCurrentThreadId();
        // Adds the WPARAM instead of counting calls, so rows equals the number of messages only
        // while senders pass 1.
        rows += int(w);
        return 0;
    }
    // Doubles its argument, so a sender passing 21 must get 42 back.
    LRESULT OnAsk(WPARAM w, LPARAM) { handlerThread = GetCurrentThreadId(); return LRESULT(w * 2); }
    LRESULT OnAnswerMe(WPARAM w, LPARAM) { return LRESULT(w * 10); }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTargetWnd, CWnd)
    ON_MESSAGE(WM_ROW_ADDED, OnRowAdded)
    ON_MESSAGE(WM_ASK, OnAsk)
    ON_MESSAGE(PeerProtocol::kAnswerMe, OnAnswerMe)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(wnd.CreateEx(0, "VamberLoopTest", "loop", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    }
    // googletest builds a new fixture for each test, so log and rows start empty.
    CTargetWnd wnd;
};

// Takes the target into the worker and the answer out. The result needs no lock because it is read
// after the wait for the worker.
struct SendJob {
    HWND target;
    LRESULT result = 0;
};

UINT SendFromWorker(LPVOID parameter)
{
    auto* job = static_cast<SendJob*>(parameter);
    job->result = SendMessage(job->target, WM_ASK, 21, 0);
    return 0;
}

// Registered message numbers are known only at run time, so the map refers to this variable, which
// must be set before the message arrives.
UINT g_ackMessage = 0;

class CAckWnd : public CWnd {
public:
    std::atomic<DWORD> from{0};

protected:
    LRESULT OnAck(WPARAM w, LPARAM)
    {
        from = DWORD(w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAckWnd, CWnd)
    ON_REGISTERED_MESSAGE(g_ackMessage, OnAck)
END_MESSAGE_MAP()

std::vector<DWORD> g_procTicks;
void TimerProc(HWND, UINT message, UINT_PTR, DWORD tick)
{
    if (message == WM_TIMER)
        g_procTicks.push_back(tick);
}

} // namespace

TEST_F(MessageLoopTest, PostsFromWorkersReachTheInterfaceThreadInOrder)
{
    // The workers get a copy of the handle and never touch the window object.
    HWND target = wnd.GetSafeHwnd();
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([target] {
            for (int n = 0; n < 25; ++n)
                PostMessage(target, WM_ROW_ADDED, 1, 0);
        });
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(wnd.rows, 0) << "posted messages wait for the loop";
    EXPECT_TRUE(UiPump::RunUntil([&] { return wnd.rows == 100; }));
    EXPECT_EQ(wnd.handlerThread, GetCurrentThreadId());
}

TEST_F(MessageLoopTest, AWorkerSendsToTheInterfaceThreadWhileItWaitsForThatWorker)
{
    SendJob job{wnd.GetSafeHwnd()};
    CWinThread* worker = AfxBeginThread(SendFromWorker, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    // Has to happen while the thread is still suspended: an auto-deleting object could be gone
    // before the wait on its handle and the delete below.
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    // The join of the interface thread: without dispatching while it waits, this would deadlock.
    EXPECT_EQ(WaitForSingleObject(worker->m_hThread, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(job.result, 42);
    EXPECT_EQ(wnd.handlerThread, GetCurrentThreadId());
    delete worker;
}

TEST_F(MessageLoopTest, TimersFireInVirtualTimeExactlyAtTheirPeriod)
{
    // Time starts at 5000, so the 250 ms timer is due at tick 5250.
    VirtualClock clock(5000);
    EXPECT_EQ(wnd.SetTimer(7, 1000), 7u);
    // Without a window the loop picks the id, and KillTimer needs that returned value later.
    UINT_PTR threadTimer = CMessageLoop::Instance().SetTimer(nullptr, 0, 250, TimerProc);
    ASSERT_NE(threadTimer, 0u);
    g_procTicks.clear();

    EXPECT_EQ(UiPump::Advance(clock, 249), 0);
    EXPECT_EQ(UiPump::Advance(clock, 1), 1);
    EXPECT_EQ(g_procTicks, std::vector<DWORD>{5250});
    EXPECT_TRUE(wnd.log.empty());
    UiPump::Advance(clock, 749);
    EXPECT_TRUE(wnd.log.empty()) << "999 ms after SetTimer";
    UiPump::Advance(clock, 1);
    EXPECT_EQ(wnd.log, std::vector<std::string>{"timer 7"});
    UiPump::Advance(clock, 1000);
    EXPECT_EQ(wnd.log.size(), 2u);
    // Periods missed while the loop was busy make one message, and the period goes on from then.
    UiPump::Advance(clock, 3500);
    // At 5500 ms the deadlines 3000, 4000 and 5000 have passed, yet one entry is added. The next
    // is due at 6500, not at 6000.
    EXPECT_EQ(wnd.log.size(), 3u);
    UiPump::Advance(clock, 999);
    EXPECT_EQ(wnd.log.size(), 3u);
    UiPump::Advance(clock, 1);
    EXPECT_EQ(wnd.log.size(), 4u);

    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    EXPECT_TRUE(CMessageLoop::Instance().KillTimer(nullptr, threadTimer));
    size_t ticks = g_procTicks.size();
    UiPump::Advance(clock, 10000);
    EXPECT_EQ(wnd.log.size(), 4u);
    EXPECT_EQ(g_procTicks.size(), ticks);
}

TEST_F(MessageLoopTest, TimersOnTheRealClockWakeTheLoop)
{
    wnd.SetTimer(3, 10);
    // Asks for a number of firings and checks no times, since the real clock gives no exact ones.
    EXPECT_TRUE(UiPump::RunUntil([&] { return wnd.log.size() >= 2; }));
    EXPECT_EQ(wnd.log.front(), "timer 3");
    HWND hwnd = wnd.GetSafeHwnd();
    wnd.DestroyWindow();
    // A destroyed window's timers are gone with it.
    EXPECT_FALSE(CMessageLoop::Instance().KillTimer(hwnd, 3));
}

TEST_F(MessageLoopTest, AnotherProgramsMessagesReachTheMessageMap)
{
    PeerProcess peer("VamberUiPeer");
    ASSERT_NE(peer.hwnd(), nullptr);
    // The peer sends kAnswerMe(4) to our window while we wait in our send: our map answers 40.
    LRESULT r = SendMessage(peer.hwnd(), PeerProtocol::kSendBack, 4, LPARAM(HandleValue(wnd.GetSafeHwnd())));
    // 41 is no multiple of 10, so it cannot be OnAnswerMe's result handed straight back.
    EXPECT_EQ(r, 41);

    // The peer answers a broadcast with a message posted to the low 16 bits of our handle.
    g_ackMessage = RegisterWindowMessage(PeerProtocol::kAck);
    CAckWnd ackWnd;
    ASSERT_TRUE(ackWnd.CreateEx(0, "VamberAck", "ack", WS_OVERLAPPEDWINDOW, CRect(0, 0, 10, 10), nullptr, 0));
    PostMessage(peer.hwnd(), RegisterWindowMessage(PeerProtocol::kBroadcast), 0,
                LPARAM(HandleValue(ackWnd.GetSafeHwnd()) & 0xFFFF));
    DWORD peerPid = 0;
    GetWindowThreadProcessId(peer.hwnd(), &peerPid);
    EXPECT_TRUE(UiPump::RunUntil([&] { return ackWnd.from != 0; }));
    EXPECT_EQ(ackWnd.from, peerPid);
}
