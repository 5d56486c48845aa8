// The one clock under every duration of the system: tick counts, the performance counter, Sleep
// and every wait's time-out read it. By default it is the host's monotonic clock (never the time of
// day, so nothing jumps with a clock change or at midnight); a test installs a VirtualClock and the
// same code then runs in virtual time that only the test moves.
#pragma once

#include "core/Types.h"

#include <chrono>

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// Milliseconds on the current clock; the 32-bit count wraps after 49.7 days, as the system's does,
// so callers measure with unsigned differences (now - then).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Blocks the calling thread for 'milliseconds' on the current clock; 0 only yields.
void Sleep(DWORD milliseconds);
// The performance counter counts in 100-ns steps (frequency 10 MHz), so that the usual
// "counter * 1000 / frequency" in 64 bits cannot overflow within any plausible uptime.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

class Clock {
public:
    // Time since an arbitrary fixed origin on the current clock; never goes backwards.
    static std::chrono::nanoseconds Now();
    static bool IsVirtual();
    // Virtual clock that moves on without the test's hand: in auto-advance mode, or paced by real
    // time.
    static bool AdvancesItself();
};

// For tests: while it exists, the process runs on virtual time. Timed waits and sleeps then end
// only when the test moves the time past their deadline (or when they are signalled first), so a
// test steps workers deterministically without real sleeps:
//
//     VirtualClock clock;
//     start a worker that calls Sleep(1000) in a loop;
//     clock.WaitForTimedWaits(1);   // the worker is asleep
//     clock.Advance(1000);          // its Sleep ends; it does one pass and sleeps again
//
// In auto-advance mode a timed wait that cannot be satisfied at once moves the time to its deadline
// by itself: Sleep(1000) on the only thread simply advances the clock by a second. That suits
// single-threaded logic; with several threads step the clock by hand.
//
// Install it before starting threads that wait; when it goes, waits still counting on it end as
// timed out and the real clock returns.
class VirtualClock {
public:
    explicit VirtualClock(ULONGLONG startMilliseconds = 0, bool autoAdvance = false);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Advance(ULONGLONG milliseconds);
    void Advance(std::chrono::nanoseconds duration);
    void SetAutoAdvance(bool on);
    // Tells waits that another thread moves the clock on in step with real time, so that a wait on
    // a device gives it the real time of an exchange to answer, as under auto-advance.
    void SetPacedByRealTime(bool on);

    // Threads now blocked in a timed wait (a sleep, or a wait with a finite time-out) that neither a
    // signal nor the clock has ended yet.
    int TimedWaits() const;
    // Waits, in real time up to 'realBound', until at least 'count' threads are blocked in timed
    // waits; false when the bound passed first.
    bool WaitForTimedWaits(int count, std::chrono::milliseconds realBound = std::chrono::seconds(20)) const;
};
