/*
 * Checks the Windows time and wait calls against a clock that the test moves by hand, and in one
 * case against the real one. While a VirtualClock object lives, tick counts, sleeps, timed waits
 * and the performance counter follow it; its destruction gives the real clock back. The threaded
 * tests depend on one order of calls: create the clock, start a worker, wait until the clock
 * counts the worker's timed wait, then advance. Advancing sooner would let the worker take its
 * deadline from a later time and shift the expected end.
 */
#include "core/Clock.h"
#include "core/Handle.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Runs 'work' on a thread of ours and hands back its result; the caller waits for it in real time.
template <class F> std::future<std::invoke_result_t<F>> Start(F work) { return std::async(std::launch::async, work); }

// Real time granted to a released worker for delivering its result, so it does not depend on where
// the virtual clock stands.
constexpr auto kBound = std::chrono::seconds(20);

} // namespace

// The 32-bit count is the 64-bit time cut to its low half. From 0xFFFFFFFF - 499, an advance of
// 1000 leads to 500, and 500 minus the start, taken modulo 2^32, is 1000 again.
TEST(ClockTest, TickCountWrapsLikeTheSystemAndDifferencesStayRight)
{
    struct Case {
        ULONGLONG start;
        ULONGLONG advance;
    };
    const Case cases[] = {
        {0, 1000},
        {0xFFFFFFFFull - 499, 1000},  // wraps within the step
        {0xFFFFFFFFull, 1},           // the last millisecond before the wrap
        {49ull * 24 * 3600 * 1000, 3ull * 24 * 3600 * 1000}, // 49 days on, past the wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        VirtualClock clock(c.start);
        const DWORD before = GetTickCount();
        const ULONGLONG before64 = GetTickCount64();
        EXPECT_EQ(before, DWORD(c.start));
        clock.Advance(c.advance);
        EXPECT_EQ(GetTickCount64(), before64 + c.advance);
        EXPECT_EQ(DWORD(GetTickCount() - before), DWORD(c.advance));
        EXPECT_EQ(GetTickCount(), DWORD(c.start + c.advance));
    }
}

TEST(ClockTest, PerformanceCounterRunsAtItsFrequencyOnTheSameClock)
{
    VirtualClock clock(5000);
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    // The clock starts at 5000 ms and a millisecond has 10,000 ticks, so the counter starts at
    // 50,000,000 and not at zero.
    EXPECT_EQ(before.QuadPart, 5000LL * 10'000);
    clock.Advance(std::chrono::microseconds(1500'300));
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_EQ(after.QuadPart - before.QuadPart, 15'003'000);
    // 15,003,000 ticks are 1500.3 ms, which integer division cuts to 1500. Multiplying before
    // dividing is what keeps the milliseconds.
    EXPECT_EQ((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 1500);
    EXPECT_EQ(after.LowPart, DWORD(after.QuadPart));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(ClockTest, AWorkerSleepingASecondWakesOnlyWhenTheClockPassesIt)
{
    VirtualClock clock(100);
    auto woke = Start([] {
        Sleep(1000);
        return GetTickCount();
    });
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    clock.Advance(999);
    // Expiry is decided by Advance itself, so the sleeper is still counted, and has not woken.
    EXPECT_EQ(clock.TimedWaits(), 1);
    // A zero time-out only polls the future, so the check takes no real time.
    EXPECT_EQ(woke.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    clock.Advance(1);
    EXPECT_EQ(clock.TimedWaits(), 0);
    ASSERT_EQ(woke.wait_for(kBound), std::future_status::ready);
    // Nobody moves the clock after the last Advance, so the worker reads exactly 100 + 1000
    // however late its thread is scheduled.
    EXPECT_EQ(woke.get(), 1100u);
}

TEST(ClockTest, ATimedWaitEndsAtItsDeadlineUnlessSignalledFirst)
{
    struct Case {
        const char* name;
        ULONGLONG setAfter; // 0: never set
        DWORD expected;
        DWORD endsAt;
    };
    const Case cases[] = {
        {"times out at exactly 500", 0, WAIT_TIMEOUT, 500},
        {"set at 300 wins", 300, WAIT_OBJECT_0, 300},
        {"set at 499 wins", 499, WAIT_OBJECT_0, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock(0);
        HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        auto waited = Start([event] {
            DWORD r = WaitForSingleObject(event, 500);
            return std::pair(r, GetTickCount());
        });
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        if (c.setAfter) {
            clock.Advance(c.setAfter);
            SetEvent(event);
        } else {
            // Stops one millisecond short first: the wait must still be pending at 499 and end at
            // 500.
            clock.Advance(499);
            EXPECT_EQ(clock.TimedWaits(), 1);
            clock.Advance(1);
        }
        ASSERT_EQ(waited.wait_for(kBound), std::future_status::ready);
        auto [result, endedAt] = waited.get();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(endedAt, c.endsAt);
        // An auto-reset event that a waiter took is reset again.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST(ClockTest, AutoAdvanceMovesTimeForwardForASingleThread)
{
    // With auto-advance on, a sleep or timed wait carries the clock to its own deadline. Otherwise
    // this single thread would block with nobody left to call Advance.
    VirtualClock clock(0, true);
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Sleep(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(WaitForSingleObject(event, 250), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 1250u);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 250), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 1250u); // a satisfied wait takes no time
    clock.SetAutoAdvance(false);
    clock.Advance(5);
    EXPECT_EQ(GetTickCount(), 1255u);
    CloseHandle(event);
}

TEST(ClockTest, RealClockWaitsAtLeastTheirTimeOut)
{
    ASSERT_FALSE(Clock::IsVirtual());
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    // Only the lower bound is checked, since a loaded machine may wake the thread much later.
    EXPECT_GE(GetTickCount64() - before, 30u);
    const ULONGLONG beforeSleep = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64() - beforeSleep, 20u);
    CloseHandle(event);
}

TEST(ClockTest, RemovingTheVirtualClockEndsWaitsCountingOnIt)
{
    // Declared outside the block so that the clock is destroyed first. A future from std::async
    // joins its thread in its destructor, and inside the block it would wait for a worker that
    // still waits on the clock.
    std::future<DWORD> waited;
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    {
        VirtualClock clock(0);
        waited = Start([event] { return WaitForSingleObject(event, 60'000); });
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
    }
    // The worker asked for 60 s and kBound is 20 s, so a wait that merely went on in real time
    // would fail here.
    ASSERT_EQ(waited.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(waited.get(), WAIT_TIMEOUT);
    EXPECT_FALSE(Clock::IsVirtual());
    CloseHandle(event);
}
