/*
 * Picks the time source at each reading: the Kernel's virtual time while that runs, otherwise the
 * steady clock. Tick counts and the performance counter are both derived from Clock::Now, so they
 * move together. VirtualClock keeps no members; it forwards to Kernel and sets the process-wide
 * flags below.
 */
#include "core/Clock.h"

#include "core/Kernel.h"

#include <atomic>
#include <cassert>

using namespace std::chrono;

namespace {
constexpr LONGLONG kPerformanceFrequency = 10'000'000;
bool g_installed = false;
// Atomic because waiting threads may read it while another thread sets it.
std::atomic<bool> g_paced{false};
} // namespace

nanoseconds Clock::Now()
{
    return Kernel::IsVirtualTime() ? Kernel::VirtualNow() : steady_clock::now().time_since_epoch();
}

bool Clock::IsVirtual() { return Kernel::IsVirtualTime(); }
bool Clock::AdvancesItself() { return Kernel::IsVirtualTime() && (Kernel::AutoAdvance() || g_paced); }

ULONGLONG GetTickCount64() { return ULONGLONG(duration_cast<milliseconds>(Clock::Now()).count()); }
// Keeps the low 32 bits: 4,294,967,297 ms reads as 1.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

void Sleep(DWORD milliseconds) { Kernel::Wait({}, false, milliseconds, false); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    // The divisor is 100, so 1,234,567 ns counts as 12,345.
    count->QuadPart = Clock::Now().count() / (1'000'000'000 / kPerformanceFrequency);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

VirtualClock::VirtualClock(ULONGLONG startMilliseconds, bool autoAdvance)
{
    // Virtual time is one state for the process, so destroying a second instance would end it for
    // the first too.
    assert(!g_installed && "one virtual clock at a time");
    g_installed = true;
    Kernel::StartVirtualTime(std::chrono::milliseconds(startMilliseconds), autoAdvance);
}

VirtualClock::~VirtualClock()
{
    Kernel::StopVirtualTime();
    // Reset so that the next VirtualClock does not start out paced.
    g_paced = false;
    g_installed = false;
}

void VirtualClock::Advance(ULONGLONG milliseconds) { Advance(std::chrono::milliseconds(milliseconds)); }
void VirtualClock::Advance(nanoseconds duration) { Kernel::AdvanceVirtualTime(duration); }
void VirtualClock::SetAutoAdvance(bool on) { Kernel::SetAutoAdvance(on); }
void VirtualClock::SetPacedByRealTime(bool on) { g_paced = on; }
int VirtualClock::TimedWaits() const { return Kernel::TimedWaits(); }
bool VirtualClock::WaitForTimedWaits(int count, std::chrono::milliseconds realBound) const
{
    return Kernel::WaitForTimedWaits(count, realBound);
}
