/*
 * Checks locks, mutexes and events, through the Win32-style calls and the MFC-style wrapper
 * classes, on real threads. A typical test starts helper threads with Start, waits until the
 * kernel reports them blocked in timed waits, acts on the object, then collects each thread's
 * result with Get. That middle step replaces sleeping: a signal sent before the waiters are
 * blocked would test a different path. Ownership belongs to a thread, so questions about who holds
 * a lock are asked from a second thread.
 */
#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr auto kBound = std::chrono::seconds(20);
constexpr DWORD kLong = 60'000; // a time-out no wait in these tests reaches: the waits count as timed

// std::launch::async forces a separate thread, which the ownership tests depend on. Keep the
// returned future: its destructor blocks until the work ends, so dropping it would run the work to
// its end right here.
template <class F> std::future<std::invoke_result_t<F>> Start(F work) { return std::async(std::launch::async, work); }

// Passing kBound records a failure, but get() still blocks until the thread delivers. get() also
// empties the future, so a future can be read once and must be assigned anew before the next call.
template <class T> T Get(std::future<T>& f)
{
    EXPECT_EQ(f.wait_for(kBound), std::future_status::ready);
    return f.get();
}

// Holds a factory, not an object, so that each kind starts its test with a fresh, unowned lock.
struct SyncKind {
    const char* name;
    std::function<std::unique_ptr<CSyncObject>()> make;
};

const SyncKind kLockKinds[] = {
    {"critical section", [] { return std::make_unique<CCriticalSection>(); }},
    {"mutex", [] { return std::make_unique<CMutex>(); }},
    {"named mutex", [] { return std::make_unique<CMutex>(FALSE, "SyncTestMutex"); }},
};

} // namespace

TEST(SyncTest, LocksAreRecursiveForTheOwnerAndExcludeOthersUntilFullyUnlocked)
{
    for (const SyncKind& kind : kLockKinds) {
        SCOPED_TRACE(kind.name);
        auto lock = kind.make();
        // The attempt needs its own thread because the owner's would succeed recursively. A lock
        // it does get is released on that same thread, which leaves the object free for the checks
        // that follow.
        auto tryFromOtherThread = [&] { return Start([&] {
            BOOL got = lock->Lock(0);
            if (got)
                lock->Unlock();
            return got;
        }); };
        // Two locks bring the count to 2. The first Unlock leaves 1, so the other thread is still
        // refused; the second leaves 0 and lets it in.
        ASSERT_TRUE(lock->Lock());
        ASSERT_TRUE(lock->Lock(0));
        auto other = tryFromOtherThread();
        EXPECT_FALSE(Get(other));
        EXPECT_TRUE(lock->Unlock());
        other = tryFromOtherThread();
        EXPECT_FALSE(Get(other));
        EXPECT_TRUE(lock->Unlock());
        other = tryFromOtherThread();
        EXPECT_TRUE(Get(other));
        // Not owned any more: unlocking fails.
        EXPECT_FALSE(lock->Unlock());
    }
}

TEST(SyncTest, OnlyTheOwnerReleasesAMutex)
{
    // TRUE makes the test thread the owner with a count of 1, so its first release succeeds and
    // its second has nothing left to release.
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    auto other = Start([&] { return ReleaseMutex(mutex); });
    EXPECT_FALSE(Get(other));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(SyncTest, SingleLockTimesOutAtItsVirtualDeadlineAndUnlocksOnScopeExit)
{
    // Virtual time starts at 0, so the waiter's Lock(100) has its deadline at tick 100, the value
    // GetTickCount must give after the time-out.
    VirtualClock clock(0);
    CCriticalSection data;
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE held = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The lock lives on this thread's stack: setting the release event ends the scope, and the
    // destructor unlocks on the thread that owns the lock.
    auto holder = Start([&] {
        CSingleLock lock(&data, TRUE);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        return lock.IsLocked();
    });
    // The waiter may start only once the lock is taken, or it could get the lock itself. INFINITE
    // keeps this wait out of virtual time, which nobody is advancing yet.
    ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);

    auto waiter = Start([&] {
        CSingleLock lock(&data);
        BOOL got = lock.Lock(100);
        return std::pair(got, GetTickCount());
    });
    // Advance only after the waiter is blocked. If time moved first, the waiter would count its
    // 100 ms from tick 100 and wait for tick 200, which never comes.
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    clock.Advance(100);
    auto [got, at] = Get(waiter);
    EXPECT_FALSE(got);
    EXPECT_EQ(at, 100u);

    SetEvent(release);
    EXPECT_TRUE(Get(holder));
    CSingleLock mine(&data);
    EXPECT_TRUE(mine.Lock(0)); // the holder's scope ended and unlocked it
    EXPECT_TRUE(mine.IsLocked());
    EXPECT_TRUE(mine.Unlock());
    EXPECT_FALSE(mine.IsLocked());
    CloseHandle(release);
    CloseHandle(held);
}

TEST(SyncTest, AutoResetEventReleasesOneWaiterManualResetReleasesAll)
{
    for (BOOL manual : {FALSE, TRUE}) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        CEvent event(FALSE, manual);
        std::vector<std::future<DWORD>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(Start([&] { return WaitForSingleObject(event, kLong); }));
        // All three must be blocked before the event is set; a thread arriving later would find
        // the event already set or already consumed, and the counts below would vary.
        ASSERT_TRUE(Kernel::WaitForTimedWaits(3, kBound));
        EXPECT_TRUE(event.SetEvent());
        // Who is released is decided by SetEvent itself.
        EXPECT_EQ(Kernel::TimedWaits(), manual ? 0 : 2);
        // The released waiter used up the auto-reset event, so a new wait times out. A
        // manual-reset event stays set until it is reset.
        EXPECT_EQ(WaitForSingleObject(event, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        // One waiter is out and two remain, so two more sets are needed. They can follow each
        // other directly because each releases its waiter within the call and does not merge with
        // the next.
        if (!manual) {
            event.SetEvent();
            event.SetEvent();
        }
        for (auto& w : waiters)
            EXPECT_EQ(Get(w), WAIT_OBJECT_0);
    }
}

TEST(SyncTest, PulseReleasesTheCurrentWaitersAndLeavesTheEventReset)
{
    // stillWaiting is the number of threads the pulse leaves blocked: 0 of 2 for manual reset, 1
    // of 2 for auto reset. With no waiters the pulse is lost, and the event must still read as
    // unset.
    struct Case {
        BOOL manual;
        int waiters;
        int stillWaiting;
    };
    for (const Case c : {Case{TRUE, 2, 0}, Case{FALSE, 2, 1}, Case{TRUE, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << ", waiters " << c.waiters);
        CEvent event(FALSE, c.manual);
        std::vector<std::future<DWORD>> waiters;
        for (int i = 0; i < c.waiters; ++i)
            waiters.push_back(Start([&] { return WaitForSingleObject(event, kLong); }));
        ASSERT_TRUE(Kernel::WaitForTimedWaits(c.waiters, kBound));
        EXPECT_TRUE(event.PulseEvent());
        EXPECT_EQ(Kernel::TimedWaits(), c.stillWaiting);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        // Each thread the pulse left behind needs a set of its own, or Get would run into its
        // bound.
        for (int i = 0; i < c.stillWaiting; ++i)
            event.SetEvent();
        for (auto& w : waiters)
            EXPECT_EQ(Get(w), WAIT_OBJECT_0);
    }
}

TEST(SyncTest, WaitForAnyReturnsTheFirstSignalledIndex)
{
    HANDLE events[3];
    for (HANDLE& e : events)
        e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    // Set in the order 2, 1 on purpose: the wait must report 1 first, so the lowest index wins and
    // not the earliest signal. Each wait resets just the event it returns, hence 1, then 2, then a
    // time-out.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);

    // The same rule on the blocking path: the thread is already waiting when event 2 is set.
    auto waiter = Start([&] { return WaitForMultipleObjects(3, events, FALSE, kLong); });
    ASSERT_TRUE(Kernel::WaitForTimedWaits(1, kBound));
    SetEvent(events[2]);
    EXPECT_EQ(Get(waiter), WAIT_OBJECT_0 + 2);
    for (HANDLE e : events)
        CloseHandle(e);
}

TEST(SyncTest, WaitForAllTakesEverythingAtOnceOrNothing)
{
    // Auto-reset and set at creation. Nothing sets it again, so the waiter's later success also
    // proves that the timed-out wait did not consume it.
    HANDLE event = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    HANDLE objects[] = {event, mutex};

    // Another thread owns the mutex: the wait takes neither, so the event stays set.
    HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE owned = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto owner = Start([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(owned);
        WaitForSingleObject(release, INFINITE);
        return ReleaseMutex(mutex);
    });
    ASSERT_EQ(WaitForSingleObject(owned, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, objects, TRUE, 0), WAIT_TIMEOUT);

    auto waiter = Start([&] {
        DWORD r = WaitForMultipleObjects(2, objects, TRUE, kLong);
        // Succeeds only for the owning thread, so it shows that the combined wait really acquired
        // the mutex.
        BOOL ownsMutex = ReleaseMutex(mutex);
        return std::pair(r, ownsMutex);
    });
    ASSERT_TRUE(Kernel::WaitForTimedWaits(1, kBound));
    SetEvent(release);
    EXPECT_TRUE(Get(owner));
    auto [result, ownedMutex] = Get(waiter);
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_TRUE(ownedMutex);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // the wait consumed it
    for (HANDLE h : {event, mutex, release, owned})
        CloseHandle(h);
}

TEST(SyncTest, BadHandlesAndArgumentsFail)
{
    // Manual reset keeps the event set through the successful wait below, so the duplicate can
    // still be found signalled at the end.
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE twice[] = {event, event};
    // Waiting for all rejects an object listed twice, while waiting for any accepts the same array
    // and reports the lower index.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0); // the duplicate keeps the event
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(ReleaseMutex(copy)); // not a mutex
    EXPECT_TRUE(CloseHandle(copy));
}

namespace {
// Owns its two events but merely borrows the mutex, which the test closes. It must outlive the
// thread that receives its address. Both events are manual-reset, so they may be set before anyone
// waits.
struct Owner {
    HANDLE mutex;
    HANDLE owned = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ~Owner()
    {
        CloseHandle(owned);
        CloseHandle(go);
    }
};

// Takes the mutex, says so, waits for "go" and ends without releasing it.
DWORD TakeAndEnd(LPVOID parameter)
{
    auto* owner = static_cast<Owner*>(parameter);
    DWORD r = WaitForSingleObject(owner->mutex, INFINITE);
    SetEvent(owner->owned);
    WaitForSingleObject(owner->go, INFINITE);
    return r;
}
} // namespace

TEST(SyncTest, AThreadEndingWithAMutexAbandonsItToTheNextOwner)
{
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    HANDLE other = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    {
        Owner owner{mutex};
        // Set in advance, so the thread takes the mutex and ends without pausing.
        SetEvent(owner.go);
        HANDLE thread = CreateThread(nullptr, 0, TakeAndEnd, &owner, 0, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // The first event is never set, which puts the mutex at index 1 and shows that the index is
    // added to WAIT_ABANDONED_0.
    HANDLE objects[] = {other, mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, 0), WAIT_ABANDONED_0 + 1);
    // Ours now, and recursive as ever; only the first taker hears of the abandonment.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // Two releases for two waits: the abandoned one counted as an acquisition too. The wait after
    // them is a plain WAIT_OBJECT_0, so the abandoned state is gone.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // A waiter blocked when the owner ends gets it, abandoned, at that moment.
    Owner owner{mutex};
    HANDLE thread = CreateThread(nullptr, 0, TakeAndEnd, &owner, 0, nullptr);
    // The thread must own the mutex before the waiter starts, or the waiter could take it
    // unopposed.
    ASSERT_EQ(WaitForSingleObject(owner.owned, INFINITE), WAIT_OBJECT_0);
    auto waiter = Start([&] { return WaitForSingleObject(mutex, kLong); });
    ASSERT_TRUE(Kernel::WaitForTimedWaits(1, kBound));
    SetEvent(owner.go);
    EXPECT_EQ(Get(waiter), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : {mutex, other, thread})
        CloseHandle(h);
}

TEST(SyncTest, AReleasedMutexGoesToTheWaitersInArrivalOrder)
{
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
    std::vector<std::future<DWORD>> waiters;
    std::vector<DWORD> order;
    std::mutex orderLock;
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the loop changes it while the threads run.
        waiters.push_back(Start([&, i] {
            DWORD r = WaitForSingleObject(mutex, kLong);
            {
                std::lock_guard g(orderLock);
                // Appended while the kernel mutex is still held, so the list records the order of
                // hand-over and not the order in which threads happened to finish.
                order.push_back(DWORD(i));
            }
            ReleaseMutex(mutex);
            return r;
        }));
        // Thread i must be queued before thread i + 1 starts; this is what fixes the arrival order
        // as 0, 1, 2.
        ASSERT_TRUE(Kernel::WaitForTimedWaits(i + 1, kBound));
    }
    ReleaseMutex(mutex);
    for (auto& w : waiters)
        EXPECT_EQ(Get(w), WAIT_OBJECT_0);
    EXPECT_EQ(order, (std::vector<DWORD>{0, 1, 2}));
    CloseHandle(mutex);
}
