/*
 * Checks the test data both in memory and as an archive. In memory, values go in through setters
 * and come back through getters that return whether the value is set and fill reference arguments.
 * TestDataSchema builds the bytes of a given schema: storing must produce those of schema 6, and
 * loading is tried from schemas 1 to 6, so one description of the format serves both directions.
 * Schemas 0 and 7, and a marker of an unknown schema inside valid data, must fail with badSchema.
 */
#include "measure/rows/TestData.h"

#include "../LoadObject.h"
#include "../MeasureBytes.h"
#include "parameters/SingleParam.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace MeasureBytes;

} // namespace

TEST(CTestDataTest, NewTestDataHasNothingSet)
{
    CTestData data;
    // Start values other than zero, so that a getter which cleared its outputs before returning
    // FALSE would show.
    int t = 7, p = 7, h = 7;
    double a = 7, b = 7;
    COleDateTime date(DATE(3.0));
    EXPECT_FALSE(data.GetAmbient(t, p, h, date));
    EXPECT_FALSE(data.GetSpiroCalib(a, date));
    EXPECT_FALSE(data.GetGasCalib(a, b, date));
    EXPECT_FALSE(data.GetStabilCalib(a, b, date));
    EXPECT_FALSE(data.GetStabilValue(a, date));
    EXPECT_FALSE(data.GetTestDate(date));
    // The outputs stay as they were.
    EXPECT_EQ(t, 7);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(date.m_dt, 3.0);
    EXPECT_EQ(data.GetMarkerCount(), 0);
    EXPECT_TRUE(data.GetFinishReason().IsEmpty());
}

TEST(CTestDataTest, SetValuesComeBack)
{
    CTestData data;
    // Braces are needed: with parentheses this line would declare a function taking a DATE named
    // TestDay.
    const COleDateTime day{DATE(TestDay)};
    data.SetAmbient(-12, 980, 60, day);
    data.SetSpiroCalib(1.05, day);
    data.SetGasCalib(0.97, 1.03, day);
    data.SetStabilCalib(20.9, 0.03, day);
    data.SetStabilValue(20.8, day);
    data.SetTestDate(day);

    int t = 0, p = 0, h = 0;
    double a = 0, b = 0;
    COleDateTime date;
    ASSERT_TRUE(data.GetAmbient(t, p, h, date));
    EXPECT_EQ(t, -12);
    EXPECT_EQ(p, 980);
    EXPECT_EQ(h, 60);
    EXPECT_EQ(date, day);
    ASSERT_TRUE(data.GetSpiroCalib(a, date));
    EXPECT_EQ(a, 1.05);
    ASSERT_TRUE(data.GetGasCalib(a, b, date));
    EXPECT_EQ(b, 1.03);
    ASSERT_TRUE(data.GetStabilCalib(a, b, date));
    EXPECT_EQ(a, 20.9);
    ASSERT_TRUE(data.GetStabilValue(a, date));
    EXPECT_EQ(a, 20.8);
    ASSERT_TRUE(data.GetTestDate(date));
    EXPECT_EQ(date.m_dt, TestDay);

    // Setting the unset date back reads as not set again.
    data.SetTestDate(CTestData::UnsetDate());
    EXPECT_FALSE(data.GetTestDate(date));
}

TEST(CTestDataTest, StoresSchemaSixWithASignedTemperature)
{
    CTestData data;
    // The values set from here on have to match those TestDataSchema(6) writes, or the byte
    // comparison below fails; a change to either needs the other.
    data.SetAmbient(-5, 1013, 45, COleDateTime(DATE(AmbientDay)));
    data.SetSpiroCalib(1.02, COleDateTime(DATE(SpiroDay)));
    data.SetGasCalib(0.98, 1.01, COleDateTime(DATE(GasDay)));
    data.SetTestDate(COleDateTime(DATE(TestDay)));
    data.SetStabilCalib(20.9, 0.1, COleDateTime(DATE(TestDay))); // not stored
    data.SetStabilValue(20.9, COleDateTime(DATE(TestDay)));      // not stored
    data.m_dwValveSystem = 3;                                    // not stored
    data.m_dwIndirectCalorimetry = 1;
    data.m_strFinishReason = "Fatigue";
    auto* marker = new CMarker;
    marker->m_strName = "Start";
    marker->m_strComment = "line 1\r\nline 2";
    marker->m_time = COleDateTime(DATE(0.5));
    EXPECT_EQ(data.AddMarker(marker), 0);
    CSingleParam fev1("FEV1", 3.5, COleDateTime(DATE(45356.0)));
    data.m_namedValues.SetBVParam(&fev1);
    data.m_textLines.Add(CString("first"));
    data.m_textLines.Add(CString("second"));

    CTestData* pData = &data;
    // Inserting a pointer makes the archive write the class and schema before the contents, as the
    // expected bytes have it.
    const std::vector<BYTE> stored = StoreWith([&](CArchive& ar) { ar << pData; });
    EXPECT_EQ(stored, TestDataSchema(6).data());

    // Loads the built bytes and not the stored ones, so a mistake shared by storing and loading
    // can't cancel out.
    std::unique_ptr<CTestData> loaded = LoadObject<CTestData>(TestDataSchema(6));
    ASSERT_TRUE(loaded);
    int t = 0, p = 0, h = 0;
    double a = 0, b = 0;
    COleDateTime date;
    ASSERT_TRUE(loaded->GetAmbient(t, p, h, date));
    EXPECT_EQ(t, -5);
    EXPECT_FALSE(loaded->GetStabilCalib(a, b, date));
    EXPECT_FALSE(loaded->GetStabilValue(a, date));
    EXPECT_EQ(loaded->m_dwValveSystem, 0u);
}

TEST(CTestDataTest, LoadsEverySchemaWithTheDefaultsOfWhatItLacks)
{
    // Each flag tells whether an archive of that schema brings the group. Groups add up:
    // conditions from 2, markers from 3, named values from 4, calorimetry and text lines from 5,
    // finish reason from 6. An absent group must read as unset, zero or empty.
    struct Case {
        int schema;
        bool conditions;
        bool markers;
        bool namedValues;
        bool calorimetry;
        bool textLines;
        bool finishReason;
    };
    const Case cases[] = {
        {1, false, false, false, false, false, false}, {2, true, false, false, false, false, false},
        {3, true, true, false, false, false, false},   {4, true, true, true, false, false, false},
        {5, true, true, true, true, true, false},       {6, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        std::unique_ptr<CTestData> data = LoadObject<CTestData>(TestDataSchema(c.schema));
        ASSERT_TRUE(data);
        int t = 0, p = 0, h = 0;
        double o2 = 0, co2 = 0, spiro = 0;
        COleDateTime date;
        EXPECT_EQ(data->GetAmbient(t, p, h, date), c.conditions);
        EXPECT_EQ(data->GetSpiroCalib(spiro, date), c.conditions);
        EXPECT_EQ(data->GetGasCalib(o2, co2, date), c.conditions);
        EXPECT_EQ(data->GetTestDate(date), c.conditions);
        if (c.conditions) {
            EXPECT_EQ(t, c.schema == 6 ? -5 : 21);
            EXPECT_EQ(p, 1013);
            EXPECT_EQ(h, 45);
            EXPECT_EQ(spiro, 1.02);
            EXPECT_EQ(o2, 0.98);
            EXPECT_EQ(co2, 1.01);
            // The four getters share one date variable, and GetTestDate was the last to write it.
            // Moving that call up would compare another date here.
            EXPECT_EQ(date.m_dt, TestDay);
        }
        EXPECT_EQ(data->GetMarkerCount(), c.markers ? 1 : 0);
        if (c.markers) {
            EXPECT_EQ(data->GetMarker(0)->m_strName, "Start");
            EXPECT_EQ(data->GetMarker(0)->m_strComment, "line 1\r\nline 2");
            EXPECT_EQ(data->GetMarker(0)->m_time.m_dt, 0.5);
        }
        EXPECT_EQ(data->m_dwIndirectCalorimetry, c.calorimetry ? 1u : 0u);
        EXPECT_EQ(data->m_textLines.GetSize(), c.textLines ? 2 : 0);
        EXPECT_EQ(data->GetFinishReason(), c.finishReason ? "Fatigue" : "");
        EXPECT_EQ(data->m_namedValues.GetCount(), c.namedValues ? 1 : 0);
        if (c.namedValues) {
            ASSERT_NE(data->m_namedValues.GetBVParam("FEV1"), nullptr);
            EXPECT_EQ(data->m_namedValues.GetBVParam("FEV1")->GetParamValue(), 3.5);
        }
    }
}

TEST(CTestDataTest, UnknownSchemasAreRefused)
{
    Bytes data7;
    // The filler leaves bytes to read after the class, so the failure comes from the schema and
    // not from the end of the input.
    data7.newClass(7, "CTestData").fill(0, 200);
    EXPECT_EQ(LoadObjectCause<CTestData>(data7), CArchiveException::badSchema);
    Bytes data0;
    data0.newClass(0, "CTestData").fill(0, 200);
    EXPECT_EQ(LoadObjectCause<CTestData>(data0), CArchiveException::badSchema);

    Bytes marker2;
    // The outer schema 3 is valid and announces one marker, so loading gets as far as that marker,
    // whose own schema 2 is refused.
    marker2.newClass(3, "CTestData");
    Conditions(marker2, 0).u16(1).newClass(2, "CMarker").str("a").str("b");
    Date(marker2, 0);
    EXPECT_EQ(LoadObjectCause<CTestData>(marker2), CArchiveException::badSchema);
}

TEST(CTestDataTest, ReplaceMarkersTakesCopies)
{
    CTestData data;
    // This marker must go: a count of 2 and not 3 shows that the list replaces what was there.
    data.AddMarker(new CMarker);
    CMarker edited;
    edited.m_strName = "Edited";
    CObArray list;
    // The array holds one stack object twice. Keeping its pointers would tie the data to an object
    // it does not own, so each entry has to become a new marker.
    list.Add(&edited);
    list.Add(&edited);
    data.ReplaceMarkers(list);
    ASSERT_EQ(data.GetMarkerCount(), 2);
    EXPECT_NE(data.GetMarker(0), &edited);
    EXPECT_EQ(data.GetMarker(1)->m_strName, "Edited");
}
