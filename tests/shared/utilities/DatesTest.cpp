#include "utilities/Dates.h"

#include "core/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class DatesTest : public testing::Test {
protected:
    void TearDown() override { Resources::SetLanguage(Resources::English); }
};

} // namespace

TEST_F(DatesTest, ContinuousAxisBeforeTheZeroDay)
{
    struct Case {
        double date, axis;
    };
    const Case cases[] = {{-1.25, -0.75}, {-1.0, -1.0}, {-2.5, -1.5}, {-1.75, -0.25},
                          {0.0, 0.0},     {0.25, 0.25}, {36526.5, 36526.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleFromDate(c.date), c.axis) << c.date;
        EXPECT_EQ(DateFromDouble(c.axis), c.date) << c.axis;
    }
    // On the axis, 1899-12-29 06:00 lies six hours after 1899-12-29 00:00.
    COleDateTime morning(1899, 12, 29, 6, 0, 0), midnight(1899, 12, 29, 0, 0, 0);
    EXPECT_DOUBLE_EQ(DoubleFromDate(morning.m_dt) - DoubleFromDate(midnight.m_dt), 0.25);
}

// Dates are kept to a fraction of a second: at that resolution (here 2^-20 day, about 0.08 s) the
// round trip is exact over the whole range of dates; finer fractions come back to within the
// precision a date value of that size has.
TEST_F(DatesTest, AxisRoundTripGivesEveryValueBack)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<long long> ticks(-657435LL << 20, 2958466LL << 20); // years 100 .. 9999
    std::uniform_real_distribution<double> any(-700000.0, 10.0);
    int inexact = 0, farOff = 0;
    for (int i = 0; i < 200000; ++i) {
        double x = std::ldexp(double(ticks(random)), -20);
        inexact += DoubleFromDate(DateFromDouble(x)) != x;
        double y = i % 2 ? any(random) : any(random) / 1e5;
        // Two roundings, each within half an ulp of a value below 2 |y| + 2.
        double tolerance = 2 * std::ldexp(1.0, std::ilogb(2 * std::fabs(y) + 2) - 52);
        farOff += std::fabs(DoubleFromDate(DateFromDouble(y)) - y) > tolerance;
    }
    EXPECT_EQ(inexact, 0);
    EXPECT_EQ(farOff, 0);
    for (double x : {-0.5, -0.75, -1.0, -1234.5, -657434.25})
        EXPECT_EQ(DoubleFromDate(DateFromDouble(x)), x) << x;
}

TEST_F(DatesTest, DatesInWords)
{
    const COleDateTime date(2000, 1, 1, 9, 5, 0);
    COleDateTime invalid(2000, 1, 1, 0, 0, 0);
    invalid.SetStatus(COleDateTime::invalid);
    COleDateTime null = date;
    null.SetStatus(COleDateTime::null);

    Resources::SetLanguage(Resources::Polish);
    EXPECT_EQ(MakeStrDate(date, 40000), "1 stycznia 2000 r.");
    EXPECT_EQ(MakeStrDate(COleDateTime(1999, 9, 30, 0, 0, 0), 40000), "30 wrze\x9Cnia 1999 r.");
    EXPECT_EQ(MakeStrDateTime(date, 40000, 1), "1 stycznia 2000 r. o 9:05");
    EXPECT_EQ(MakeStrDateTime(date, 40000, 0), "1 stycznia 2000 r.   9:05");
    EXPECT_EQ(MakeStrDate(date, 0), "Saturday, January 1, 2000");
    EXPECT_EQ(GetMonthName(2, 40000), "marca");
    EXPECT_EQ(MakeStrDate(invalid, 40000), "");
    EXPECT_EQ(MakeStrDate(null, 40000), "");
    EXPECT_EQ(MakeStrDateTime(invalid, 40000, 1), "");

    Resources::SetLanguage(Resources::English);
    EXPECT_EQ(MakeStrDate(date, 40000), "Saturday, January 1, 2000");
    EXPECT_EQ(MakeStrDateTime(COleDateTime(2004, 3, 3, 14, 30, 0), 40000, 1), "Wednesday, March 3, 2004 at 14:30");
    EXPECT_EQ(MakeStrDate(date, 49999), "Saturday, January 1, 2000"); // a missing list
    EXPECT_EQ(GetMonthName(2, 40000), "March");
    EXPECT_EQ(GetMonthName(11, 0), "December");
    EXPECT_EQ(GetMonthName(12, 0), "");
    EXPECT_EQ(GetMonthName(-1, 40000), "");
}
