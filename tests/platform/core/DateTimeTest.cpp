/*
 * Checks COleDateTime and COleDateTimeSpan against dates, spans and strings worked out
 * independently of the two classes. Tables of cases are run through loops that go from calendar
 * parts to the stored double and back, then through arithmetic, comparison, formatting and
 * conversion to SYSTEMTIME, tm and time_t. The recurring difficulty is the time before 1899-12-30,
 * where the stored number does not grow with time, so many tables hold cases on both sides of that
 * day. Status travels beside the value, and the tests pin how null and invalid pass through
 * operators and getters. Conversions to local time depend on the process's time zone, which the
 * TimeZone helper sets for the length of a scope.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// One second as a fraction of a day, the unit of m_dt. It has no exact binary form, so values
// built from it are compared with a tolerance.
constexpr double kSecond = 1.0 / 86400.0;

struct Moment {
    int year, month, day, hour, minute, second;
};

// Uses EXPECT rather than ASSERT, so one wrong rounding shows all the parts it disturbed. Callers
// in loops set a SCOPED_TRACE, since a failure here names only this helper's lines.
void ExpectParts(const COleDateTime& d, const Moment& m)
{
    EXPECT_EQ(d.GetYear(), m.year);
    EXPECT_EQ(d.GetMonth(), m.month);
    EXPECT_EQ(d.GetDay(), m.day);
    EXPECT_EQ(d.GetHour(), m.hour);
    EXPECT_EQ(d.GetMinute(), m.minute);
    EXPECT_EQ(d.GetSecond(), m.second);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A second statement of the calendar rule, kept apart from the class so that the month test does
// not check the class against itself. The month must be 1 to 12, as it indexes the table directly;
// February gives 28 for 1900 and 29 for 2000.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Sets the process's time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* tz)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // m_had tells a variable that was unset from one that was set but empty, so the destructor
        // can restore either state.
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_had = true;
        setenv("TZ", tz, 1);
        // The C library keeps its own parsed copy of the zone; without tzset a conversion might
        // still use the previous one.
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace

// DATE values by hand: days from 1899-12-30; before it the integer part counts the day backwards
// and the fraction still counts the time of day forwards.
TEST(COleDateTimeTest, DateValuesOnBothSidesOfTheZeroDay)
{
    struct Case {
        Moment m;
        double date;
    };
    // Before the zero day the fraction is taken away from a negative day number: 06:00 on 29
    // December is day -1 with 0.25, stored as -1.25, and 18:00 is -1.75. Midnights are whole
    // numbers on both sides. The first and last rows sit at the zero day and at the last second of
    // the year 9999.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1899, 12, 30, 6, 0, 0}, 0.25},
        {{1899, 12, 31, 0, 0, 0}, 1.0},
        {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{1900, 2, 28, 0, 0, 0}, 60.0},
        {{1900, 3, 1, 0, 0, 0}, 61.0}, // 1900 has no 29 February
        {{1970, 1, 1, 0, 0, 0}, 25569.0},
        {{2000, 1, 1, 12, 0, 0}, 36526.5},
        {{2004, 3, 3, 9, 5, 7}, 38049.0 + (9 * 3600 + 5 * 60 + 7) * kSecond},
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{1899, 12, 29, 18, 0, 0}, -1.75},
        {{1899, 12, 28, 12, 0, 0}, -2.5},
        {{1800, 1, 1, 0, 0, 0}, -36522.0},
        {{100, 1, 1, 0, 0, 0}, -657434.0},
        {{100, 1, 1, 12, 0, 0}, -657434.5},
        {{9999, 12, 31, 0, 0, 0}, 2958465.0},
        {{9999, 12, 31, 23, 59, 59}, 2958465.0 + 86399 * kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.year << "-" << c.m.month << "-" << c.m.day << " " << c.m.hour);
        COleDateTime composed(c.m.year, c.m.month, c.m.day, c.m.hour, c.m.minute, c.m.second);
        EXPECT_EQ(composed.GetStatus(), COleDateTime::valid);
        // Each row is used in both directions: parts to number here, number to parts below. An
        // error made alike in both conversions would still miss the date written in the table.
        EXPECT_DOUBLE_EQ(composed.m_dt, c.date);
        COleDateTime given(c.date);
        EXPECT_EQ(given.GetStatus(), COleDateTime::valid);
        ExpectParts(given, c.m);
    }
    // Between -1 and 0 the day is the zero day itself, read with a positive time of day.
    ExpectParts(COleDateTime(-0.25), {1899, 12, 30, 6, 0, 0});
}

TEST(COleDateTimeTest, EveryMonthOfTheRangeHasItsCalendarLength)
{
    // Consecutive first days of the month lie exactly one month length apart, for all 9,900 years.
    COleDateTime previous(100, 1, 1, 0, 0, 0);
    for (int y = 100; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m) {
            // January of the year 100 is where the range begins, so it has no earlier month to be
            // measured from; it serves as the first value of previous.
            if (y == 100 && m == 1)
                continue;
            // The hour 18:00 makes the subtraction prove more than whole days would. From
            // 0100-01-01 to 0100-02-01 18:00 the raw numbers -657434.0 and -657403.75 differ by
            // 30.25, while the real distance is 31.75 days.
            COleDateTime first(y, m, 1, 18, 0, 0);
            ASSERT_EQ(first.GetStatus(), COleDateTime::valid) << y << "-" << m;
            int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
            ASSERT_DOUBLE_EQ((first - previous).m_span, DaysInMonth(py, pm) + 0.75) << y << "-" << m;
            ASSERT_EQ(first.GetDay(), 1);
            ASSERT_EQ(first.GetMonth(), m);
            ASSERT_EQ(first.GetYear(), y);
            ASSERT_EQ(first.GetHour(), 18);
            // Rebuilt at midnight, so the next distance is again a whole month plus 0.75 of a day.
            previous = COleDateTime(y, m, 1, 0, 0, 0);
        }
}

TEST(COleDateTimeTest, InvalidDatesAreRejected)
{
    // Each row has a single part out of range, so a refusal can come only from that part. Second
    // 60 is refused here, although FromTm accepts it.
    const Moment bad[] = {
        {2003, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2100, 2, 29, 0, 0, 0}, {2004, 2, 30, 0, 0, 0},
        {2004, 4, 31, 0, 0, 0}, {2004, 13, 1, 0, 0, 0}, {2004, 0, 1, 0, 0, 0},  {2004, 1, 0, 0, 0, 0},
        {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2004, 1, 1, 24, 0, 0}, {2004, 1, 1, 0, 60, 0},
        {2004, 1, 1, 0, 0, 60}, {2004, 1, 1, -1, 0, 0},
    };
    for (const Moment& m : bad) {
        SCOPED_TRACE(testing::Message() << m.year << "-" << m.month << "-" << m.day << " " << m.hour << ":"
                                        << m.minute << ":" << m.second);
        // Starts from a valid date, so the invalid status must come from the failed call and not
        // from the state before it.
        COleDateTime d(2001, 1, 1, 0, 0, 0);
        EXPECT_NE(d.SetDateTime(m.year, m.month, m.day, m.hour, m.minute, m.second), 0);
        EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(d.GetYear(), -1);
        EXPECT_EQ(d.GetHour(), -1);
        EXPECT_EQ(d.GetDayOfWeek(), -1);
        EXPECT_EQ(d.Format("%Y"), "Invalid DateTime");
    }
    COleDateTime d;
    EXPECT_EQ(d.SetDate(2000, 2, 29), 0); // 2000 is a leap year (divisible by 400)
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.SetDate(2004, 2, 29), 0);
    // Setting only a time also replaces the day: the 29 February set just before is gone, and the
    // value becomes 23:59:59 on the zero day.
    EXPECT_EQ(d.SetTime(23, 59, 59), 0);
    ExpectParts(d, {1899, 12, 30, 23, 59, 59});

    // DATE values outside the range, or not numbers, make invalid dates.
    for (double value : {-657435.0, 2958466.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(COleDateTime(value).GetStatus(), COleDateTime::invalid) << value;
    COleDateTime assigned;
    // Assigning a number judges the range afresh each time, so an object that became invalid
    // recovers with the next good value.
    assigned = -700000.0;
    EXPECT_EQ(assigned.GetStatus(), COleDateTime::invalid);
    assigned = 1.5;
    EXPECT_EQ(assigned.GetStatus(), COleDateTime::valid);
}

TEST(COleDateTimeTest, PartsRoundToTheNearestSecond)
{
    struct Case {
        double date;
        Moment m;
    };
    // Rounding works on the time of day, not on the raw number, and a carry moves later in time
    // even where values are negative. For -1.99999999 the day is 29 December and its time rounds
    // to 24:00, which gives midnight on 30 December.
    const Case cases[] = {
        {0.99999999, {1899, 12, 31, 0, 0, 0}},               // 0.9 ms before midnight: the next day
        {-1.99999999, {1899, 12, 30, 0, 0, 0}},              // the same before the zero day
        {1.0 + 43200.4 * kSecond, {1899, 12, 31, 12, 0, 0}}, // 0.4 s down
        {1.0 + 43200.6 * kSecond, {1899, 12, 31, 12, 0, 1}}, // 0.6 s up
        {59.6 * kSecond, {1899, 12, 30, 0, 1, 0}},           // carries into the minute
        {-1.0 - 3599.7 * kSecond, {1899, 12, 29, 1, 0, 0}},  // and into the hour, before the zero day
        {38352.0 - 0.3 * kSecond + 1.0, {2005, 1, 1, 0, 0, 0}}, // 2004-12-31 23:59:59.7 is the new year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ExpectParts(COleDateTime(c.date), c.m);
    }
    // The last moment of 9999 rounds past the range and has no parts.
    COleDateTime end(2958465.0 + 86399.9 * kSecond);
    EXPECT_EQ(end.GetYear(), -1);
}

TEST(COleDateTimeTest, DayOfWeekAndDayOfYear)
{
    // Days of the week run from 1 for Sunday to 7 for Saturday, and days of the year start at 1.
    // So 3 March is 31 + 29 + 3 = 63 in 2004 and 62 in 2003.
    struct Case {
        Moment m;
        int dayOfWeek, dayOfYear;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 7, 364}, // a Saturday
        {{1899, 12, 29, 6, 0, 0}, 6, 363},
        {{2004, 3, 3, 9, 5, 7}, 4, 63},    // a Wednesday in a leap year
        {{2003, 3, 3, 0, 0, 0}, 2, 62},
        {{2004, 12, 31, 23, 0, 0}, 6, 366},
        {{2000, 1, 2, 0, 0, 0}, 1, 2},     // a Sunday
    };
    for (const Case& c : cases) {
        COleDateTime d(c.m.year, c.m.month, c.m.day, c.m.hour, c.m.minute, c.m.second);
        EXPECT_EQ(d.GetDayOfWeek(), c.dayOfWeek) << c.m.year << "-" << c.m.month << "-" << c.m.day;
        EXPECT_EQ(d.GetDayOfYear(), c.dayOfYear) << c.m.year << "-" << c.m.month << "-" << c.m.day;
    }
}

TEST(COleDateTimeTest, ArithmeticAcrossTheZeroDay)
{
    struct Case {
        Moment from;
        double days;
        Moment to;
        double date;
    };
    // The sum must be taken on a continuous time line. For -1.25 plus 0.5, adding the raw numbers
    // gives -0.75, which reads as 18:00 on the zero day; as time it is -0.75 + 0.5 = -0.25, that
    // is day -1 with 0.75 of a day gone, stored as -1.75.
    const Case cases[] = {
        {{1899, 12, 29, 6, 0, 0}, 0.5, {1899, 12, 29, 18, 0, 0}, -1.75},
        {{1899, 12, 29, 18, 0, 0}, 0.25, {1899, 12, 30, 0, 0, 0}, 0.0},
        {{1899, 12, 30, 6, 0, 0}, -0.5, {1899, 12, 29, 18, 0, 0}, -1.75},
        {{1899, 12, 31, 0, 0, 0}, -2.25, {1899, 12, 28, 18, 0, 0}, -2.75},
        {{1800, 1, 1, 0, 0, 0}, 36524.5, {1900, 1, 1, 12, 0, 0}, 2.5},
        {{2000, 2, 28, 12, 0, 0}, 1.0, {2000, 2, 29, 12, 0, 0}, 36585.5},
        {{2100, 2, 28, 0, 0, 0}, 1.0, {2100, 3, 1, 0, 0, 0}, 73110.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.days);
        COleDateTime from(c.from.year, c.from.month, c.from.day, c.from.hour, c.from.minute, c.from.second);
        COleDateTime to = from + COleDateTimeSpan(c.days);
        EXPECT_EQ(to.GetStatus(), COleDateTime::valid);
        EXPECT_NEAR(to.m_dt, c.date, 1e-9);
        ExpectParts(to, c.to);
        // Back again, by subtraction and as a difference of dates.
        COleDateTime back = to - COleDateTimeSpan(c.days);
        // The dates and spans in the table are multiples of a quarter day, which a double holds
        // exactly, so going back can be checked for equality instead of nearness.
        EXPECT_EQ(back, from);
        EXPECT_NEAR((to - from).m_span, c.days, 1e-9);
        EXPECT_NEAR((from - to).m_span, -c.days, 1e-9);
        COleDateTime moved = from;
        moved += COleDateTimeSpan(c.days);
        EXPECT_EQ(moved, to);
        moved -= COleDateTimeSpan(c.days);
        EXPECT_EQ(moved, from);
    }
    // Results outside the range are invalid.
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    // One second before the first midnight of the year 100 falls in the year 99, outside the
    // range.
    EXPECT_EQ((COleDateTime(100, 1, 1, 0, 0, 0) - COleDateTimeSpan(0, 0, 0, 1)).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTimeTest, ComparisonFollowsTime)
{
    // In raw DATE values -1.75 < -1.25, yet 18:00 comes after 06:00 on 1899-12-29.
    const COleDateTime ordered[] = {
        COleDateTime(1800, 1, 1, 0, 0, 0),   COleDateTime(-1.25), COleDateTime(-1.75), COleDateTime(0.0),
        COleDateTime(-0.5),                  COleDateTime(1.0),   COleDateTime(2004, 3, 3, 9, 5, 7),
    };
    const int count = int(std::size(ordered));
    // Each pair is compared in both orders, and each date with itself, so the six operators are
    // held to one consistent ordering. The array index stands for the true order in time.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            EXPECT_EQ(ordered[i] < ordered[j], i < j);
            EXPECT_EQ(ordered[i] > ordered[j], i > j);
            EXPECT_EQ(ordered[i] <= ordered[j], i <= j);
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
            EXPECT_EQ(ordered[i] != ordered[j], i != j);
        }
    // -0.25 and 0.25 are both 06:00 on the zero day.
    EXPECT_EQ(COleDateTime(-0.25), COleDateTime(0.25));
    COleDateTime nullDate;
    // Status counts in equality as well as the value: a null date differs from a valid one.
    nullDate.SetStatus(COleDateTime::null);
    EXPECT_NE(nullDate, COleDateTime(0.0));
}

TEST(COleDateTimeTest, NullAndInvalidPropagate)
{
    COleDateTime valid(2004, 3, 3, 0, 0, 0);
    // Copies of the valid date, and spans of one day, that differ from their valid counterparts
    // through the status set below. The value alone would therefore give no reason for a null or
    // invalid result.
    COleDateTime nullDate(valid), invalidDate(valid);
    nullDate.SetStatus(COleDateTime::null);
    invalidDate.SetStatus(COleDateTime::invalid);
    COleDateTimeSpan nullSpan(1.0), invalidSpan(1.0), day(1.0);
    nullSpan.SetStatus(COleDateTimeSpan::null);
    invalidSpan.SetStatus(COleDateTimeSpan::invalid);

    EXPECT_EQ((valid + day).GetStatus(), COleDateTime::valid);
    EXPECT_EQ((nullDate + day).GetStatus(), COleDateTime::null);
    EXPECT_EQ((valid + nullSpan).GetStatus(), COleDateTime::null);
    EXPECT_EQ((invalidDate + day).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((valid - invalidSpan).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((invalidDate + nullSpan).GetStatus(), COleDateTime::null); // null wins
    EXPECT_EQ((valid - nullDate).GetStatus(), COleDateTimeSpan::null);
    EXPECT_EQ((invalidDate - valid).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ((day + nullSpan).GetStatus(), COleDateTimeSpan::null);
    EXPECT_EQ((invalidSpan - day).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ((-nullSpan).GetStatus(), COleDateTimeSpan::null);

    // Null and invalid dates both answer -1 for a part, but they format differently: null gives an
    // empty string, invalid gives a text that says so.
    EXPECT_EQ(nullDate.GetYear(), -1);
    EXPECT_EQ(nullDate.Format("%Y"), "");
    EXPECT_EQ(nullDate.Format(), "");
    SYSTEMTIME st{};
    // A marker value, which shows that a failed conversion does not write to the caller's
    // structure.
    st.wYear = 1234;
    EXPECT_FALSE(nullDate.GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, 1234); // left alone
}

TEST(COleDateTimeTest, FormatCodes)
{
    const COleDateTime morning(2004, 3, 3, 9, 5, 7); // a Wednesday
    const COleDateTime evening(1899, 12, 29, 18, 30, 0); // a Friday, before the zero day
    struct Case {
        // A reference, yet some rows bind it to a date built on the spot. The braced
        // initialisation extends the life of those temporaries to that of the array, so they still
        // exist when the loop formats them.
        const COleDateTime& date;
        const char* format;
        const char* expected;
    };
    // The # flag drops leading zeros, and turns %x and %c into their long forms. An unknown code
    // and a lone percent sign at the end come out as written. On the twelve-hour clock both
    // midnight and noon are 12, told apart by AM and PM. %w counts from 0 for Sunday, so Wednesday
    // is 3 here but 4 from GetDayOfWeek.
    const Case cases[] = {
        {morning, "%Y-%m-%d, %H-%M-%S", "2004-03-03, 09-05-07"},
        {morning, "%d-%m-%Y", "03-03-2004"},
        {morning, "%H:%M:%S", "09:05:07"},
        {morning, "%y %j %w", "04 063 3"},
        {morning, "%A %a %B %b", "Wednesday Wed March Mar"},
        {morning, "%I %p", "09 AM"},
        {morning, "%#d.%#m.%#y %#H:%#M:%#S %#j %#I", "3.3.4 9:5:7 63 9"},
        {morning, "%x|%X", "03/03/04|09:05:07"},
        {morning, "%c", "03/03/04 09:05:07"},
        {morning, "%#x", "Wednesday, March 3, 2004"},
        {morning, "%#c", "Wednesday, March 3, 2004, 09:05:07"},
        {morning, "100%% %Q %", "100% %Q %"},
        {morning, "", ""},
        {evening, "%Y-%m-%d %H:%M %A", "1899-12-29 18:30 Friday"},
        {evening, "%I:%M %p", "06:30 PM"},
        {COleDateTime(2004, 12, 31, 0, 0, 0), "%j %I %p %b", "366 12 AM Dec"},
        {COleDateTime(2004, 1, 1, 12, 0, 0), "%j %I %p", "001 12 PM"},
        {COleDateTime(100, 1, 1, 0, 0, 0), "%Y %y", "100 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.date.Format(c.format), c.expected) << c.format;
}

TEST(COleDateTimeTest, DefaultFormatShowsWhatTheValueHolds)
{
    // The default format leaves out a time of midnight and leaves out the zero day. When both
    // apply, as for 0.0, the time is shown so that the text is not empty. Hours, days and months
    // have no leading zero; minutes and seconds have two digits.
    EXPECT_EQ(COleDateTime(2004, 3, 3, 9, 5, 7).Format(), "3/3/2004 9:05:07 AM");
    EXPECT_EQ(COleDateTime(2004, 11, 23, 0, 0, 0).Format(), "11/23/2004");
    EXPECT_EQ(COleDateTime(1899, 12, 30, 21, 0, 9).Format(), "9:00:09 PM");
    EXPECT_EQ(COleDateTime(0.0).Format(), "12:00:00 AM");
    EXPECT_EQ(COleDateTime(1899, 12, 29, 12, 30, 0).Format(), "12/29/1899 12:30:00 PM");
    EXPECT_EQ(COleDateTime(-1e7).Format(), "Invalid DateTime");
}

TEST(COleDateTimeTest, SystemTimeAndTmRoundTrips)
{
    SYSTEMTIME st{};
    // The weekday stays 0, which would mean Sunday, although the date is a Wednesday. The
    // conversion accepts that, and the 3 read back below is worked out from the date.
    st.wYear = 2004, st.wMonth = 3, st.wDay = 3, st.wHour = 9, st.wMinute = 5, st.wSecond = 7;
    COleDateTime d(st);
    ExpectParts(d, {2004, 3, 3, 9, 5, 7});
    SYSTEMTIME back{};
    ASSERT_TRUE(d.GetAsSystemTime(back));
    EXPECT_EQ(back.wYear, 2004);
    EXPECT_EQ(back.wMonth, 3);
    EXPECT_EQ(back.wDay, 3);
    EXPECT_EQ(back.wDayOfWeek, 3);
    EXPECT_EQ(back.wHour, 9);
    EXPECT_EQ(back.wMinute, 5);
    EXPECT_EQ(back.wSecond, 7);
    EXPECT_EQ(back.wMilliseconds, 0);
    st.wMonth = 2, st.wDay = 30;
    EXPECT_EQ(COleDateTime(st).GetStatus(), COleDateTime::invalid);

    std::tm tm{};
    ASSERT_TRUE(COleDateTime(1899, 12, 29, 6, 0, 0).GetAsTm(tm));
    // The tm fields count from other origins than the getters: years from 1900, months, weekdays
    // and days of the year from 0. So 1899 is -1, December is 11, and the 363rd day of the year is
    // 362.
    EXPECT_EQ(tm.tm_year, -1);
    EXPECT_EQ(tm.tm_mon, 11);
    EXPECT_EQ(tm.tm_mday, 29);
    EXPECT_EQ(tm.tm_hour, 6);
    EXPECT_EQ(tm.tm_wday, 5);
    EXPECT_EQ(tm.tm_yday, 362);
    EXPECT_DOUBLE_EQ(COleDateTime::FromTm(tm).m_dt, -1.25);
    tm.tm_sec = 60; // a leap second reads as the last second of its minute
    EXPECT_EQ(COleDateTime::FromTm(tm).GetSecond(), 59);
}

TEST(COleDateTimeTest, TimeTIsLocalTime)
{
    {
        // The braces end this zone before the next one begins, so each block restores the
        // environment it found.
        TimeZone utc("UTC0");
        EXPECT_DOUBLE_EQ(COleDateTime::FromTimeT(0).m_dt, 25569.0);
        COleDateTime d = COleDateTime::FromTimeT(1078304707);
        ExpectParts(d, {2004, 3, 3, 9, 5, 7});
        std::time_t t = 0;
        ASSERT_TRUE(d.GetAsTimeT(t));
        EXPECT_EQ(t, 1078304707);
        // One second before the epoch is a real time, though mktime answers it with -1.
        ASSERT_TRUE(COleDateTime(1969, 12, 31, 23, 59, 59).GetAsTimeT(t));
        EXPECT_EQ(t, -1);
    }
    {
        // Central European time: an hour ahead in winter, two in summer.
        TimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
        ExpectParts(COleDateTime::FromTimeT(1078304707), {2004, 3, 3, 10, 5, 7});
        ExpectParts(COleDateTime::FromTimeT(1088845507), {2004, 7, 3, 11, 5, 7});
        std::time_t t = 0;
        ASSERT_TRUE(COleDateTime(2004, 7, 3, 11, 5, 7).GetAsTimeT(t));
        EXPECT_EQ(t, 1088845507);
    }
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    std::time_t t = 5;
    EXPECT_FALSE(nullDate.GetAsTimeT(t));
    EXPECT_EQ(t, 5);
}

TEST(COleDateTimeTest, CurrentTimeIsTheLocalClockToTheSecond)
{
    // The clock may tick during the test, so the result is held between two readings rather than
    // compared with one.
    std::time_t before = std::time(nullptr);
    COleDateTime now = COleDateTime::GetCurrentTime();
    std::time_t after = std::time(nullptr);
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    EXPECT_LE(COleDateTime::FromTimeT(before), now);
    EXPECT_LE(now, COleDateTime::FromTimeT(after));
    // The time of day in seconds must be a whole number. Near day 45,000 neighbouring doubles lie
    // under a microsecond apart, so 1e-4 allows for storage error but not for a fraction of a
    // second.
    double seconds = std::fabs(now.m_dt - std::trunc(now.m_dt)) * 86400.0;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-4);
}

TEST(COleDateTimeSpanTest, PartsAndTotals)
{
    struct Case {
        COleDateTimeSpan span;
        // The parts are what remains after the larger units, while the totals express the whole
        // span in one unit, cut towards zero. One day, 2:03:04 gives hours 2 but total hours 26,
        // and 26 * 60 + 3 = 1563 total minutes. In a negative span every nonzero part carries the
        // sign.
        long days, hours, minutes, seconds;
        double totalHours, totalMinutes, totalSeconds;
    };
    const Case cases[] = {
        {COleDateTimeSpan(1, 2, 3, 4), 1, 2, 3, 4, 26, 1563, 93784},
        {COleDateTimeSpan(0, 25, 0, 0), 1, 1, 0, 0, 25, 1500, 90000},
        {COleDateTimeSpan(0, 0, 0, 59), 0, 0, 0, 59, 0, 0, 59},
        {COleDateTimeSpan(-1, -2, -3, -4), -1, -2, -3, -4, -26, -1563, -93784},
        {COleDateTimeSpan(1.5), 1, 12, 0, 0, 36, 2160, 129600},
        {COleDateTimeSpan(0.0), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.m_span);
        EXPECT_EQ(c.span.GetStatus(), COleDateTimeSpan::valid);
        EXPECT_EQ(c.span.GetDays(), c.days);
        EXPECT_EQ(c.span.GetHours(), c.hours);
        EXPECT_EQ(c.span.GetMinutes(), c.minutes);
        EXPECT_EQ(c.span.GetSeconds(), c.seconds);
        EXPECT_EQ(c.span.GetTotalHours(), c.totalHours);
        EXPECT_EQ(c.span.GetTotalMinutes(), c.totalMinutes);
        EXPECT_EQ(c.span.GetTotalSeconds(), c.totalSeconds);
    }
    COleDateTimeSpan s;
    s.SetDateTimeSpan(2, 0, 30, 0);
    EXPECT_DOUBLE_EQ(s.m_span, 2.0 + 30.0 / 1440.0);
    // Total days are whole as well: the half hour does not show.
    EXPECT_EQ(s.GetTotalDays(), 2);
}

TEST(COleDateTimeSpanTest, WholeUnitsAbsorbTheErrorOfSubtractingDates)
{
    // Far from the zero day a DATE cannot hold 10:00:05 exactly; the difference must still be 5 s.
    for (int year : {1800, 2004, 9000}) {
        // Around the year 9000 neighbouring doubles are about 40 microseconds apart, so the stored
        // difference is only close to 5 s and plain truncation could give 4. The year 1800 adds
        // the negative side, and the swapped subtraction the negative span.
        COleDateTime a(year, 6, 1, 10, 0, 0), b(year, 6, 1, 10, 0, 5);
        EXPECT_EQ((b - a).GetTotalSeconds(), 5) << year;
        EXPECT_EQ((b - a).GetSeconds(), 5) << year;
        EXPECT_EQ((a - b).GetTotalSeconds(), -5) << year;
    }
    // Calibration age in whole hours: exactly 24 hours is 24, 25 hours less a second 24, 25 hours 25.
    COleDateTime calibrated(2004, 3, 3, 9, 5, 7);
    EXPECT_EQ((COleDateTime(2004, 3, 4, 9, 5, 7) - calibrated).GetTotalHours(), 24);
    EXPECT_EQ((COleDateTime(2004, 3, 4, 10, 5, 6) - calibrated).GetTotalHours(), 24);
    EXPECT_EQ((COleDateTime(2004, 3, 4, 10, 5, 7) - calibrated).GetTotalHours(), 25);
    // The nudge is 1/172800 of the unit: 0.02 s short of 25 hours counts as 25, 0.03 s as 24.
    EXPECT_EQ(COleDateTimeSpan((25 * 3600 - 0.01) / 86400.0).GetTotalHours(), 25);
    EXPECT_EQ(COleDateTimeSpan((25 * 3600 - 0.03) / 86400.0).GetTotalHours(), 24);
}

TEST(COleDateTimeSpanTest, ArithmeticAndComparison)
{
    COleDateTimeSpan day(1, 0, 0, 0), halfDay(0, 12, 0, 0);
    EXPECT_DOUBLE_EQ((day + halfDay).m_span, 1.5);
    EXPECT_DOUBLE_EQ((day - halfDay).m_span, 0.5);
    EXPECT_DOUBLE_EQ((halfDay - day).m_span, -0.5);
    EXPECT_DOUBLE_EQ((-day).m_span, -1.0);
    COleDateTimeSpan s = day;
    // 1 + 0.5 - 1 leaves 0.5, all exact in a double, so s can be compared for equality and then
    // stands in for the equal case of <= and >=.
    s += halfDay;
    s -= day;
    EXPECT_EQ(s, halfDay);
    EXPECT_LT(halfDay, day);
    EXPECT_GT(day, halfDay);
    EXPECT_LE(halfDay, s);
    EXPECT_GE(halfDay, s);
    EXPECT_NE(day, halfDay);
    COleDateTimeSpan nullSpan(1.0);
    nullSpan.SetStatus(COleDateTimeSpan::null);
    // Both spans hold one day, so only the status can tell them apart.
    EXPECT_NE(nullSpan, day);
    // Spans longer than the range of dates, or not numbers, are invalid.
    EXPECT_EQ(COleDateTimeSpan(1e7).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ(COleDateTimeSpan(std::nan("")).GetStatus(), COleDateTimeSpan::invalid);
    // The first and last dates lie 3,615,899 days apart: 3e6 fits within that, while the sum of
    // 6e6 does not, so results are checked as well as arguments.
    EXPECT_EQ((COleDateTimeSpan(3e6) + COleDateTimeSpan(3e6)).GetStatus(), COleDateTimeSpan::invalid);
}
