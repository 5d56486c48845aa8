#include "measure/rows/TimeBase.h"

#include <array>

namespace {

constexpr std::array<int, 7> AverageIntervals = {0, 15, 30, 60, 120, 180, AVERAGE_EVERY_PHASE};

constexpr double PerHour = 0.0002777777777777778;
constexpr double PerMinute = 0.016666666666666666;

} // namespace

int AverageSecondsToIndex(int seconds)
{
    for (size_t i = 0; i < AverageIntervals.size(); ++i) {
        if (AverageIntervals[i] == seconds)
            return int(i);
    }
    return 0;
}

int AverageIndexToSeconds(int index)
{
    if (index < 0 || size_t(index) >= AverageIntervals.size())
        return -1;
    return AverageIntervals[size_t(index)];
}

int GetSecondsOfDay(COleDateTime time)
{
    return time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond();
}

// The parts are 8-bit as the unit's time stamps are; each is truncated toward zero before it is
// narrowed, and the later parts subtract the earlier ones in their narrowed form.
BYTE SecondsToHours(double x)
{
    return BYTE(int(x * PerHour));
}

BYTE SecondsToMinutes(double x)
{
    const BYTE h = SecondsToHours(x);
    return BYTE(int((x - 3600.0 * h) * PerMinute));
}

BYTE SecondsToSecond(double x)
{
    const BYTE h = SecondsToHours(x);
    const BYTE m = SecondsToMinutes(x);
    return BYTE(int(x - 3600.0 * h - 60.0 * m));
}

BYTE SecondsToTicks(double x)
{
    const double r = x - 3600.0 * SecondsToHours(x) - 60.0 * SecondsToMinutes(x) - SecondsToSecond(x);
    return r > 0.0 && r < 1.0 ? BYTE(int(r * 255.0)) : BYTE(0);
}
