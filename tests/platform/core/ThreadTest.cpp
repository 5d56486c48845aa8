/*
 * Checks the life of a thread, from suspended creation through its exit code to the closing of its
 * handle, for plain threads and for CWinThread objects. Tests share a small struct with the thread
 * procedure and steer it through events and atomic flags. One test steps a sleeping loop with a
 * virtual clock, and the last lets a waiting thread run a dispatcher that its worker depends on.
 */
#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

// A real-time bound, meant for tests without a VirtualClock; under one, a time-out counts virtual
// milliseconds.
constexpr DWORD kBoundMs = 20'000;

// Shared by test and thread, so it must outlive the thread. exitCode is not atomic and has to be
// set before the thread starts. The manual-reset event may be set before the thread reaches its
// wait.
struct Worker {
    std::atomic<bool> resumed{false};
    std::atomic<bool> sawResumed{false};
    std::atomic<DWORD> threadId{0};
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD exitCode = 0;
    ~Worker() { CloseHandle(release); }
};

// Reads resumed before anything else, so sawResumed tells whether the procedure began only after
// the test had raised the flag.
DWORD WorkerProc(LPVOID parameter)
{
    auto* w = static_cast<Worker*>(parameter);
    w->sawResumed = w->resumed.load();
    w->threadId = GetCurrentThreadId();
    WaitForSingleObject(w->release, INFINITE);
    return w->exitCode;
}

// Adapts the return type, since AfxBeginThread takes a procedure that returns UINT.
UINT AfxWorkerProc(LPVOID parameter) { return UINT(WorkerProc(parameter)); }

} // namespace

TEST(ThreadTest, ASuspendedThreadRunsOnlyWhenItsSuspendCountReachesZero)
{
    Worker w;
    // With the event already set, the thread would end as soon as it ran. The time-out further
    // down therefore shows that it has not started.
    SetEvent(w.release);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WorkerProc, &w, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // Both calls return the count before the change. Creation gives 1, suspending returns 1 and
    // makes 2, the first resume returns 2 and leaves 1, and the second returns 1 and starts the
    // thread.
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    w.resumed = true;
    EXPECT_EQ(ResumeThread(thread), 1u);
    ASSERT_EQ(WaitForSingleObject(thread, kBoundMs), WAIT_OBJECT_0);
    EXPECT_TRUE(w.sawResumed);
    EXPECT_EQ(w.threadId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), DWORD(-1)); // it has run: it cannot be held any more
    CloseHandle(thread);
}

TEST(ThreadTest, ExitCodeIsStillActiveUntilTheProcedureReturns)
{
    // None of these equals STILL_ACTIVE (259), which as an exit code could not be told from a
    // running thread.
    for (DWORD exitCode : {0u, 1u, 42u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(exitCode);
        Worker w;
        w.exitCode = exitCode;
        HANDLE thread = CreateThread(nullptr, 0, WorkerProc, &w, 0, nullptr);
        DWORD code = 0;
        // The thread cannot have ended yet, because its release event is still unset.
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        SetEvent(w.release);
        ASSERT_EQ(WaitForSingleObject(thread, kBoundMs), WAIT_OBJECT_0);
        ASSERT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, exitCode);
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // an ended thread stays signalled
        CloseHandle(thread);
        EXPECT_FALSE(GetExitCodeThread(thread, &code));
    }
}

TEST(ThreadTest, AfxBeginThreadSuspendedKeepsTheObjectUntilTheOwnerDeletesIt)
{
    Worker w;
    w.exitCode = 7;
    CWinThread* thread = AfxBeginThread(AfxWorkerProc, &w, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Cleared while the thread is still suspended. Once running, it could end and delete the
    // object before the test reads its members.
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_NORMAL);
    w.resumed = true;
    EXPECT_EQ(thread->ResumeThread(), 1u);
    SetEvent(w.release);
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, kBoundMs), WAIT_OBJECT_0);
    EXPECT_TRUE(w.sawResumed);
    EXPECT_EQ(w.threadId, thread->m_nThreadID);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(*thread, &code));
    EXPECT_EQ(code, 7u);
    delete thread;
}

TEST(ThreadTest, AnAutoDeletedThreadIsWaitedForThroughADuplicateHandle)
{
    Worker w;
    w.exitCode = 3;
    CWinThread* thread = AfxBeginThread(AfxWorkerProc, &w, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Handle and duplicate are taken before the resume, because afterwards the object may vanish
    // at any time and its members must not be touched.
    HANDLE original = thread->m_hThread;
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    thread->ResumeThread();
    SetEvent(w.release);
    ASSERT_EQ(WaitForSingleObject(copy, kBoundMs), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(copy, &code));
    EXPECT_EQ(code, 3u);
    // The object deleted itself and closed its handle with it.
    EXPECT_FALSE(CloseHandle(original));
    EXPECT_TRUE(CloseHandle(copy));
}

namespace {
struct Phases {
    std::atomic<bool> run{true};
    std::atomic<int> passes{0};
    std::atomic<DWORD> lastTick{0};
};

// Shaped like the system's auxiliary threads: one pass, then a second's sleep, while the flag is set.
UINT PhaseLoop(LPVOID parameter)
{
    auto* p = static_cast<Phases*>(parameter);
    while (p->run) {
        ++p->passes;
        // Noted before the sleep, so it is the virtual time at which the pass began.
        p->lastTick = GetTickCount();
        Sleep(1000);
    }
    return 0;
}
} // namespace

TEST(ThreadTest, AWorkerIsSteppedPassByPassInVirtualTime)
{
    VirtualClock clock(10'000);
    Phases p;
    CWinThread* thread = AfxBeginThread(PhaseLoop, &p, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    for (int pass = 1; pass <= 3; ++pass) {
        // One timed wait means the loop has reached its Sleep, so the counters are settled. Passes
        // 1, 2 and 3 begin at 10000, 11000 and 12000.
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        EXPECT_EQ(p.passes, pass);
        EXPECT_EQ(p.lastTick, 10'000u + 1000u * DWORD(pass - 1));
        clock.Advance(1000);
    }
    // The fourth pass is asleep before the flag is cleared. Clearing it earlier could end the loop
    // after three passes and make the final count depend on timing.
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    p.run = false;
    clock.Advance(1000);
    // A time-out on the thread would be virtual too; the thread ends at once, so wait without one.
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(p.passes, 4);
    delete thread;
}

namespace {
// Create it on the thread that will wait for the worker: the member initialiser records the
// creating thread as the one to alert.
struct Dispatching {
    DWORD interfaceThread = GetCurrentThreadId();
    HANDLE answered = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> dispatched{0};
    ~Dispatching() { CloseHandle(answered); }
};

// A worker that needs the interface thread before it can end, as one that sends it a message does.
DWORD NeedsTheInterfaceThread(LPVOID parameter)
{
    auto* d = static_cast<Dispatching*>(parameter);
    Kernel::AlertThread(d->interfaceThread);
    return WaitForSingleObject(d->answered, INFINITE);
}
} // namespace

TEST(ThreadTest, TheInterfaceThreadKeepsDispatchingWhileItWaitsForAWorker)
{
    Dispatching d;
    // Installed before the worker exists, so that its alert finds a dispatcher.
    Kernel::SetDispatcher([&] {
        ++d.dispatched;
        SetEvent(d.answered);
    });
    HANDLE worker = CreateThread(nullptr, 0, NeedsTheInterfaceThread, &d, 0, nullptr);
    // The worker ends only after the dispatcher has set its event, so this wait has to run the
    // dispatcher while blocked; otherwise it would time out.
    EXPECT_EQ(WaitForSingleObject(worker, kBoundMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(worker, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    EXPECT_GE(d.dispatched, 1);
    // The dispatcher refers to the local d and must be removed before d goes out of scope.
    Kernel::SetDispatcher(nullptr);
    CloseHandle(worker);
}
