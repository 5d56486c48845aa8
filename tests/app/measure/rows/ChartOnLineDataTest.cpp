/*
 * Checks the samples of the online chart and the archive format that holds them together with two
 * lists of index ranges. Expected bytes are written by hand, compared with what the chart stores,
 * and then loaded again. The older schema 1 ends after the samples, and a newer schema of either
 * the chart or a sample is refused.
 */
#include "measure/rows/ChartOnLineData.h"

#include "../LoadObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One online sample as an archived object: time first, then flow, volume, O2, CO2.
Bytes& SampleBody(Bytes& b, float base)
{
    // The value at index i is base + i in memory, so the time, index 4, is base + 4 although it is
    // stored first.
    return b.f32(base + 4).f32(base).f32(base + 1).f32(base + 2).f32(base + 3);
}

} // namespace

TEST(COnLineSampleTest, ValuesByIndex)
{
    COnLineSample sample;
    // Quarters are exact in a float, so the comparison with doubles needs no tolerance.
    for (int i = 0; i < 5; ++i)
        sample.SetValue(i, float(i + 1) / 4);
    EXPECT_EQ(sample.GetValue(COnLineSample::Flow), 0.25);
    EXPECT_EQ(sample.GetValue(COnLineSample::Time), 1.25);
    // An index outside 0 to 4 gives 0 instead of reading past the values.
    EXPECT_EQ(sample.GetValue(5), 0.0);
    EXPECT_EQ(sample.GetValue(-1), 0.0);
}

TEST(CChartOnLineDataTest, StoresSchemaTwo)
{
    CChartOnLineData chart;
    for (float base : {10.0f, 20.0f}) {
        // Created on the heap and not deleted by the test; the chart takes it over.
        auto* s = new COnLineSample;
        for (int i = 0; i < 4; ++i)
            s->SetValue(i, base + float(i));
        s->SetValue(COnLineSample::Time, base + 4);
        chart.Add(s);
    }
    chart.m_breathRanges.Add({0, 1});
    chart.m_breathRanges.Add({-1, -1});

    Bytes expected;
    // Class and object indices share one count: chart class 1, chart 2, sample class 3. The second
    // sample therefore names its class as 0x8003.
    expected.newClass(2, "CChartOnLineData").u16(2).newClass(1, "COnLineSample");
    SampleBody(expected, 10).u16(0x8003);
    SampleBody(expected, 20);
    // Two breath ranges as pairs of 32-bit numbers behind their count, then the count 0 of the
    // other ranges.
    expected.u16(2).i32(0).i32(1).i32(-1).i32(-1).u16(0);
    // Storing through a pointer is what makes the archive write the class record before the
    // contents.
    CChartOnLineData* pChart = &chart;
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << pChart; }), expected.data());

    std::unique_ptr<CChartOnLineData> loaded = LoadObject<CChartOnLineData>(expected);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_EQ(loaded->GetSample(1)->GetValue(COnLineSample::Volume), 21.0);
    EXPECT_EQ(loaded->GetSample(1)->GetValue(COnLineSample::Time), 24.0);
    ASSERT_EQ(loaded->m_breathRanges.GetSize(), 2);
    EXPECT_EQ(loaded->m_breathRanges[1].first, -1);
    EXPECT_EQ(loaded->m_otherRanges.GetSize(), 0);

    // Only the samples go; the ranges stay until they are cleared themselves.
    loaded->DeleteAll();
    EXPECT_EQ(loaded->GetSize(), 0);
    EXPECT_EQ(loaded->m_breathRanges.GetSize(), 2);
}

TEST(CChartOnLineDataTest, SchemaOneHoldsOnlyTheSamples)
{
    Bytes b;
    b.newClass(1, "CChartOnLineData").u16(1).newClass(1, "COnLineSample");
    SampleBody(b, 1);
    std::unique_ptr<CChartOnLineData> loaded = LoadObject<CChartOnLineData>(b);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetSize(), 1);
    EXPECT_EQ(loaded->GetSample(0)->GetValue(COnLineSample::CO2), 4.0);
    EXPECT_EQ(loaded->m_breathRanges.GetSize(), 0);
    EXPECT_EQ(loaded->m_otherRanges.GetSize(), 0);
}

TEST(CChartOnLineDataTest, UnknownSchemasAreRefused)
{
    Bytes chart3;
    // The three counts are all 0, so nothing but the schema can cause the refusal.
    chart3.newClass(3, "CChartOnLineData").u16(0).u16(0).u16(0);
    EXPECT_EQ(LoadObjectCause<CChartOnLineData>(chart3), CArchiveException::badSchema);
    Bytes sample2;
    // The chart's own schema is valid here; the sample's is not.
    sample2.newClass(2, "CChartOnLineData").u16(1).newClass(2, "COnLineSample");
    SampleBody(sample2, 1).u16(0).u16(0);
    EXPECT_EQ(LoadObjectCause<CChartOnLineData>(sample2), CArchiveException::badSchema);
}
