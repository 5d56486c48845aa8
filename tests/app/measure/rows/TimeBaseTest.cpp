/*
 * Checks the conversions between averaging intervals and their option index, from a date to its
 * second of the day, and from a count of seconds to clock parts.
 */
#include "measure/rows/TimeBase.h"

#include <gtest/gtest.h>

TEST(TimeBaseTest, AverageIntervalOptions)
{
    const int seconds[] = {0, 15, 30, 60, 120, 180, 99999};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(AverageSecondsToIndex(seconds[i]), i);
        EXPECT_EQ(AverageIndexToSeconds(i), seconds[i]);
    }
    // Unknown seconds fall back to index 0, while an unknown index gives -1, as 0 seconds is
    // itself an option.
    for (int other : {45, -15, 1, 100000})
        EXPECT_EQ(AverageSecondsToIndex(other), 0) << other;
    for (int other : {7, -1, 100})
        EXPECT_EQ(AverageIndexToSeconds(other), -1) << other;
}

TEST(TimeBaseTest, SecondsOfDayIgnoreTheDateAndFractions)
{
    EXPECT_EQ(GetSecondsOfDay(COleDateTime(2024, 3, 5, 13, 4, 59)), 13 * 3600 + 4 * 60 + 59);
    EXPECT_EQ(GetSecondsOfDay(COleDateTime(1899, 12, 30, 0, 0, 0)), 0);
    // 10:00:00.4 in days; the part below a second does not count.
    EXPECT_EQ(GetSecondsOfDay(COleDateTime(DATE((10 * 3600 + 0.4) / 86400.0))), 36000);
}

TEST(TimeBaseTest, SecondsSplitIntoHoursMinutesSecondsAndTicks)
{
    struct Case {
        double x;
        int hours, minutes, second, ticks;
    };
    // A tick is 1/255 of a second: in 3725.5 the half second is 127.5 ticks, truncated to 127,
    // after 1 h, 2 min and 5 s.
    const Case cases[] = {
        {3725.5, 1, 2, 5, 127},
        {0.0, 0, 0, 0, 0},
        {59.0, 0, 0, 59, 0},     // whole seconds have no ticks
        {3600.0, 1, 0, 0, 0},
        {86399.0, 23, 59, 59, 0},
        {61.1, 0, 1, 1, 25},     // 0.1 s is 25.5 ticks, truncated
        {0.999, 0, 0, 0, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SecondsToHours(c.x), c.hours);
        EXPECT_EQ(SecondsToMinutes(c.x), c.minutes);
        EXPECT_EQ(SecondsToSecond(c.x), c.second);
        EXPECT_EQ(SecondsToTicks(c.x), c.ticks);
    }
}
