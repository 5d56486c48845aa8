/*
 * Checks the scaling and labelling of chart axes and the series that rows are split into. An axis
 * step is chosen from the range and a limit on ticks, is remembered, and then decides how labels
 * are written. Each added row gives a value to the series, and automatic scaling derives the
 * ranges from these, using the newest value while a test runs and the largest once its results are
 * shown. The application object carries that state, so the data tests switch it between calls.
 */
#include "measure/rows/ChartData.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/Record.h"

#include "../MeasureApp.h"

#include <gtest/gtest.h>

TEST(CChartParamInfoTest, AxisSteps)
{
    struct Case {
        int index;
        double min, max;
        int limit;
        double step;
        int ticks;
    };
    // The tick count is the range divided by the step, without its fraction: 1.5 / 0.2 = 7.5 gives
    // 7. A range need not start at 0: from 30 to 50 in steps of 5 gives 4. Indices 1 and 2 are
    // times in seconds, so their steps are round times such as 30 s or 15 minutes.
    const Case cases[] = {
        {14, 0, 1.5, 10, 0.2, 7},   // 0.01, 0.02, 0.05 and 0.1 give 150, 75, 30 and 15 ticks
        {1, 0, 180, 10, 30, 6},
        {1, 0, 3600, 10, 900, 4},   // 300 s would give 12
        {2, 0, 7200, 10, 900, 8},
        {4, 30, 50, 10, 5, 4},
        {19, 0, 100, 5, 50, 2},
        {18, 0, 0.25, 10, 0.05, 5},
        {5, 3, 3, 10, 0, 1},        // no range: step 0 with one tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CChartParamInfo info;
        info.m_byIndex = BYTE(c.index);
        info.m_dMin = c.min;
        info.m_dMax = c.max;
        // Starts at a value that no case expects, so a call that leaves it unset is noticed.
        int ticks = -1;
        EXPECT_DOUBLE_EQ(info.CalcAxisStep(c.limit, ticks), c.step);
        EXPECT_EQ(ticks, c.ticks);
        // The step is returned and also kept in the object, where FormatValue finds it.
        EXPECT_DOUBLE_EQ(info.m_dStep, c.step);
    }
}

TEST(CChartParamInfoTest, Labels)
{
    struct Case {
        int index;
        double value;
        double step;
        const char* text;
    };
    // The index selects the kind of label and the step its decimals. Index 1 shows hours only when
    // there are some: 125 s is 2:05, 3725 s is 1:02:05. Fractions of a second are dropped, so 59.9
    // is 0:59. The leading blank belongs to the expected text.
    const Case cases[] = {
        {1, 125, 30, " 2:05"},    {1, 3725, 900, " 1:02:05"}, {1, 59.9, 1, " 0:59"},  {1, 3599, 1, "59:59"},
        {2, 125, 30, " 0:02:05"}, {14, 0.25, 0.05, "0.25"},   {14, 0.4, 0.2, "0.4"},  {19, 50, 5, "50"},
        {19, 150, 50, "150"},     {7, 1.05, 0.01, "1.05"},    {4, 7.25, 0.5, "7.2"},
    };
    for (const Case& c : cases) {
        CChartParamInfo info;
        info.m_byIndex = BYTE(c.index);
        EXPECT_EQ(info.FormatValueStep(c.value, c.step), c.text) << c.index << " " << c.value;
        // FormatValue has no step argument, so the step is stored first; both ways must give the
        // same text.
        info.m_dStep = c.step;
        EXPECT_EQ(info.FormatValue(c.value), c.text);
    }
}

class ChartDataTest : public ::testing::Test {
protected:
    MeasureApp m_app;
};

TEST_F(ChartDataTest, DefaultsAndRecords)
{
    CChartData data;
    EXPECT_EQ(data.GetParamInfo(4).m_dMin, 30);
    EXPECT_EQ(data.GetParamInfo(4).m_dMax, 50);
    EXPECT_EQ(data.GetParamInfo(4).m_nGroup, 2);
    EXPECT_EQ(data.GetParamInfo(52).m_nGroup, 0);
    EXPECT_EQ(data.GetParamInfo(7).m_dDefaultMin, 0.5);
    EXPECT_EQ(data.GetParamInfo(0).GetAutoScaleMode(), 0);
    EXPECT_EQ(data.GetParamInfo(53).GetAutoScaleMode(), CChartParamInfo::GrowMaximum);
    EXPECT_EQ(data.GetParamInfo(28).m_dMin, 90);

    CRecord row;
    // 0:01:40 is 100 s, the value expected in series 1.
    row.m_time.SetTime(0, 1, 40);
    row[CRecord::EQO2] = 27;
    row[CRecord::FTG] = 3;
    // Series 2 adds the test time to the row's own: 36000 + 100 = 36100. The test time is shared
    // by all rows, so it is set back to 0 right after the row has been added; the value in the
    // series stays.
    CRecord::SetTestTime(36000);
    data.AddRecord(row);
    CRecord::SetTestTime(0);
    EXPECT_EQ(data.GetRecordCount(), 1);
    EXPECT_EQ(data.GetSeries(0).GetValueCount(), 0);
    EXPECT_EQ(data.GetSeries(1).GetLastValue(), 100);
    EXPECT_EQ(data.GetSeries(2).GetLastValue(), 36100);
    EXPECT_EQ(data.GetSeries(22).GetLastValue(), 27);
    EXPECT_EQ(data.GetSeries(53).GetLastValue(), 3);
    data.Reset();
    // After a reset the series are empty, and the last value of an empty series is 0.
    EXPECT_EQ(data.GetRecordCount(), 0);
    EXPECT_EQ(data.GetSeries(1).GetLastValue(), 0.0);
}

TEST_F(ChartDataTest, AutoScaleAndTheSharedGasAxis)
{
    CChartData data;
    data.AutoScale();
    EXPECT_EQ(data.GetParamInfo(4).m_dMax, 50) << "nothing before the first record";

    CRecord row;
    // The heart rate falls, so the newest value, 60, and the largest, 80, lead to different
    // ranges.
    for (double hr : {80.0, 60.0}) {
        row[CRecord::HR] = hr;
        row[CRecord::VO2] = 2.0;
        row[CRecord::RER] = NO_VALUE;
        data.AddRecord(row);
    }
    data.AutoScale();
    // The maximum is the value plus a tenth: 60 * 1.1 = 66, and 2.0 * 1.1 = 2.2 for the gas axis.
    EXPECT_DOUBLE_EQ(data.GetParamInfo(4).m_dMax, 66) << "the newest value of a running test";
    EXPECT_DOUBLE_EQ(data.GetParamInfo(14).m_dMax, 2.2);
    EXPECT_DOUBLE_EQ(data.GetParamInfo(15).m_dMax, 2.2) << "VCO2 shares the VO2 axis";
    EXPECT_EQ(data.GetParamInfo(7).m_dMax, 0.6) << "no value does not rescale";

    // From here the largest value counts: 80 * 1.1 = 88.
    m_app.app.m_nState = VS_RESULTS;
    data.AutoScale();
    EXPECT_DOUBLE_EQ(data.GetParamInfo(4).m_dMax, 88) << "the largest value of a finished test";

    // Sharing works both ways: a range set for index 15 also appears at 14.
    data.SetParamRange(0.5, 3, 15);
    EXPECT_EQ(data.GetParamInfo(14).m_dMax, 3);
    EXPECT_EQ(data.GetParamInfo(14).m_dMin, 0.5);
    data.GetParamInfo(4).SetAutoScaleMode(CChartParamInfo::ShrinkMinimum);
    row[CRecord::HR] = 20;
    data.AddRecord(row);
    data.AutoScale();
    EXPECT_DOUBLE_EQ(data.GetParamInfo(4).m_dMin, 30) << "the largest value 88 does not shrink the minimum";
    m_app.app.m_nState = 0;
    data.AutoScale();
    // With the test running again, the newest value 20 counts and the minimum goes a tenth below
    // it: 20 * 0.9 = 18.
    EXPECT_DOUBLE_EQ(data.GetParamInfo(4).m_dMin, 18);

    data.RestoreDefaultRanges();
    EXPECT_EQ(data.GetParamInfo(4).m_dMin, 30);
    EXPECT_EQ(data.GetParamInfo(14).m_dMax, 1.5);
    // The references copy the ranges, so they are rebuilt after the defaults are back; there is
    // one for each index from 0 to 53.
    EXPECT_TRUE(data.RebuildAxisRefs());
    ASSERT_EQ(data.GetAxisRefs().GetSize(), 54);
    const auto* ref = static_cast<const CChartAxisRef*>(data.GetAxisRefs()[4]);
    EXPECT_EQ(ref->m_nIndex, 4);
    EXPECT_EQ(ref->m_dMax, 50);
}
