// The time base that rows, phases and documents share: the averaging-interval choices of the
// result table, seconds of the day, and seconds split as the measuring unit's clock counts them
// (hours, minutes, seconds and ticks of 1/255 s).
#pragma once

#include "core/DateTime.h"

// Interval that stands for "one row per phase" wherever an averaging interval is stored.
inline constexpr int AVERAGE_EVERY_PHASE = 99999;
// Seconds per tick of the measuring unit's clock.
inline constexpr double SECONDS_PER_TICK = 0.00392156862745098;

// The option of the averaging-interval choice (every breath, 15 s, 30 s, 1, 2, 3 min, every
// phase); 0 for an interval that is not one of them.
int AverageSecondsToIndex(int seconds);
// The interval of an option; -1 for an option that does not exist.
int AverageIndexToSeconds(int index);

// hour x 3600 + minute x 60 + second; the date and fractions of a second do not count.
int GetSecondsOfDay(COleDateTime time);

// Parts of a non-negative number of seconds, each computed from x alone.
BYTE SecondsToHours(double x);
BYTE SecondsToMinutes(double x);
BYTE SecondsToSecond(double x);
BYTE SecondsToTicks(double x);
