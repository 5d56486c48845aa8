/*
 * Checks how measured breaths become table rows, by breath or averaged over intervals and phases,
 * and how the whole map is archived. A map keeps each breath as measured and in a working copy,
 * and builds its rows from the working copy whenever the interval or the loads change. Order
 * matters: phases are fitted to breaths already present, and a loaded map has no rows until they
 * are asked for. The tests change the application's state and settings, which decide how rows are
 * closed and which defaults old files receive.
 */
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/TimeBase.h"

#include "../LoadObject.h"
#include "../MeasureBytes.h"
#include "../MeasureApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace MeasureBytes;

// Breaths every 3 s from 1 s to 205 s.
void AddRegularBreaths(CFullBreathMap& map)
{
    // The last of the 69 breaths starts at 1 + 68 * 3 = 205 s, which is the measured time the
    // tests below count with.
    for (int t = 1; t <= 205; t += 3) {
        CSample s = Breath(t);
        map.AddSample(s);
    }
}

// Parameter 1 of a row is its time in seconds, so this list shows where each averaging window was
// closed.
std::vector<int> RowTimes(const CFullBreathMap& map)
{
    std::vector<int> times;
    for (int r = 0; r < map.GetSize(); ++r)
        times.push_back(int(map.GetParamValue(r, 1)));
    return times;
}

} // namespace

class FullBreathMapTest : public ::testing::Test {
protected:
    MeasureApp m_app;
};

TEST_F(FullBreathMapTest, IntervalsAndPhaseCuts)
{
    // Phases are given as durations, not as end times: {100, 100} puts cuts at 100 s and 200 s.
    struct Case {
        const char* name;
        int interval;
        std::vector<DWORD> phases;
        bool finished; // state bit: a test no longer recorded
        std::vector<int> times;
    };
    // A phase end closes the window early and the next one starts from there: after 90 comes 100,
    // then 130, 160 and 190, then the cut at 200 and the rest up to 205. Averaging over every
    // phase gives no rows while a test with phases is running.
    const Case cases[] = {
        // Once a window has closed, the rest of the breaths up to the newest close one more, shorter
        // window, whether or not the test is still recorded.
        {"live, 30 s", 30, {}, false, {30, 60, 90, 120, 150, 180, 205}},
        {"finished, 30 s: the last window closes at the newest breath", 30, {}, true,
         {30, 60, 90, 120, 150, 180, 205}},
        {"finished, 60 s", 60, {}, true, {60, 120, 180, 205}},
        {"every phase without phases", AVERAGE_EVERY_PHASE, {}, true, {205}},
        {"live, every phase", AVERAGE_EVERY_PHASE, {100, 100}, false, {}},
        {"live, 30 s cut at the phase end 100 s", 30, {100, 100}, false, {30, 60, 90, 100, 130, 160, 190, 200, 205}},
        {"finished, 30 s with phases", 30, {100, 100}, true, {30, 60, 90, 100, 130, 160, 190, 200, 205}},
        {"finished, every phase", AVERAGE_EVERY_PHASE, {100, 100}, true, {100, 200, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the rows are built, because the same breaths and phases can give different
        // rows in a running and in a finished test.
        m_app.app.m_nState = c.finished ? VS_RESULTS : 0;
        CFullBreathMap map;
        map.SetConditions(1014, 22, 70, 175);
        AddRegularBreaths(map);
        CDWordArray phases;
        for (DWORD d : c.phases)
            phases.Add(d);
        // The breaths must be in the map first: phases are fitted to the measured time, and an
        // empty map would keep none.
        map.SetPhaseTimes(phases);
        map.SetInterval(c.interval);
        EXPECT_EQ(RowTimes(map), c.times);
        EXPECT_EQ(map.GetInterval(), c.interval);
    }
    // Breath by breath a live test closes only complete windows.
    m_app.app.m_nState = 0;
    // The interval is set before the breaths here, so rows appear one by one as windows fill. The
    // window from 180 s is still open at 205 s and gives no row.
    CFullBreathMap live;
    live.SetInterval(30);
    AddRegularBreaths(live);
    EXPECT_EQ(RowTimes(live), (std::vector<int>{30, 60, 90, 120, 150, 180}));

    // With phases not considered the cuts vanish.
    CFullBreathMap map;
    AddRegularBreaths(map);
    CDWordArray phases;
    phases.Add(100);
    map.SetPhaseTimes(phases);
    // Must come before SetInterval, which builds the rows; otherwise the cut at 100 s would still
    // be in them.
    map.m_dwConsiderPhases = 0;
    map.SetInterval(30);
    EXPECT_EQ(RowTimes(map), (std::vector<int>{30, 60, 90, 120, 150, 180, 205}));
}

TEST_F(FullBreathMapTest, KBreathsAtIntervalZeroGiveKMinusTwoRows)
{
    CFullBreathMap map;
    AddRegularBreaths(map);
    EXPECT_EQ(map.GetSize(), 69 - 2);
    EXPECT_EQ(map.GetParamValue(0, 1), 4) << "the first breath only seeds the window";
    // Going to averaged rows and back must give the same 67 rows, built anew from the breaths that
    // the map keeps.
    map.SetInterval(30);
    map.SetInterval(0);
    EXPECT_EQ(map.GetSize(), 67);
}

TEST_F(FullBreathMapTest, TheLastRowAtOrBeforeATimeInALongTest)
{
    // Two hours of breaths every 2 s; every 50th starts in the same second as the one before.
    CFullBreathMap map;
    // The time stands still after every 50th breath: breaths 49 and 50, counted from 0, both start
    // at 98 s.
    for (int k = 0, t = 0; k < 3600; ++k) {
        CSample s = Breath(t);
        map.AddSample(s);
        if (k % 50 != 49)
            t += 2;
    }
    const std::vector<int> times = RowTimes(map);
    ASSERT_GT(times.size(), 3000u);
    const int last = int(times.size()) - 1;
    // Finds the first of two equal neighbours, so the later row of that second is pair + 1.
    const int pair = int(std::adjacent_find(times.begin(), times.end()) - times.begin());
    // These checks make sure that the table's indices mean what its names say: a row exists before
    // the pair, and rows 1000 and 1001 have different times.
    ASSERT_GT(pair, 1);
    ASSERT_LT(pair, 100);
    ASSERT_NE(times[1000], times[1001]);
    struct Case {
        const char* name;
        double t;
        int row;
    };
    // The result is always a valid row. Times before the first row give row 0 and times after the
    // last give the last one.
    const Case cases[] = {
        {"before the first row", times[0] - 5.0, 0},
        {"at the first row", double(times[0]), 0},
        {"between the first two rows", times[0] + 1.0, 0},
        {"at the second row", double(times[1]), 1},
        {"at a row in the middle", double(times[1000]), 1000},
        {"a fraction after it", times[1000] + 0.5, 1000},
        {"a fraction before the next", times[1001] - 0.5, 1000},
        {"at two rows of one second: the later", double(times[size_t(pair)]), pair + 1},
        {"just before them", times[size_t(pair)] - 0.5, pair - 1},
        {"before the last row", times[size_t(last)] - 0.5, last - 1},
        {"at the last row", double(times[size_t(last)]), last},
        {"after the last row", times[size_t(last)] + 100.0, last},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.LastRowAtOrBefore(c.t), c.row) << c.name;

    // Every half second of the test: the row found lies at or before it and the next one after it.
    for (double t = times[0]; t <= times[size_t(last)] + 1; t += 0.5) {
        const int row = map.LastRowAtOrBefore(t);
        ASSERT_LE(times[size_t(row)], t) << t;
        if (row < last)
            ASSERT_GT(times[size_t(row) + 1], t) << t;
    }
}

TEST_F(FullBreathMapTest, PhaseTimesCoverTheMeasuredTime)
{
    struct Case {
        std::vector<DWORD> given;
        std::vector<DWORD> kept;
    };
    // The phases kept add up to the 205 s measured. A remainder becomes a further phase (205 - 200
    // = 5), an excess shortens the last one (100 + 200 becomes 100 + 105), and no phases at all
    // become a single one.
    const Case cases[] = {
        {{100, 100}, {100, 100, 5}},
        {{100, 200}, {100, 105}},
        {{300}, {205}},
        {{205}, {205}},
        {{}, {205}},
    };
    CFullBreathMap map;
    AddRegularBreaths(map);
    for (const Case& c : cases) {
        CDWordArray given;
        for (DWORD d : c.given)
            given.Add(d);
        // One map serves all the cases, so each call has to replace the phases of the one before.
        map.SetPhaseTimes(given);
        std::vector<DWORD> kept(map.GetPhaseTimes().GetData(), map.GetPhaseTimes().GetData() + map.GetPhaseTimes().GetSize());
        EXPECT_EQ(kept, c.kept);
    }
    CFullBreathMap empty;
    CDWordArray one;
    one.Add(100);
    empty.SetPhaseTimes(one);
    // Without breaths there is no measured time for a phase to cover.
    EXPECT_EQ(empty.GetPhaseTimes().GetSize(), 0);
}

TEST_F(FullBreathMapTest, RecordParamMapping)
{
    CRecord row;
    // Each value is its own number, so the result of a lookup shows which value it was taken from.
    for (int v = 1; v <= CRecord::ValueCount; ++v)
        row[v] = v;
    row.m_time.SetTime(0, 2, 5);
    // The row's time is 125 s; parameter 2 adds the test time, 3600 + 125 = 3725.
    CRecord::SetTestTime(3600);
    struct Case {
        int index;
        double value;
    };
    // Parameter numbers and value numbers differ: parameter 3 is value 1, while 22 and 23 are
    // values 3 and 2. Numbers outside the table, such as 54 and -1, give 0.
    const Case cases[] = {{0, 0}, {1, 125}, {2, 3725}, {3, 1}, {4, 4}, {21, 21}, {22, 3}, {23, 2}, {24, 22},
                          {36, 34}, {37, 51}, {53, 67}, {54, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(row.GetParamValue(c.index), c.value) << c.index;
    // The test time is common to all rows and would carry over into later tests.
    CRecord::SetTestTime(0);

    CRecord copy(row);
    EXPECT_EQ(copy[67], 67);
    EXPECT_EQ(copy.m_time, row.m_time);
    // A reset also leaves the second time valid, as a zero time and not an undefined one.
    copy.Reset();
    EXPECT_EQ(copy[1], 0);
    EXPECT_EQ(copy.GetParamValue(1), 0);
    EXPECT_EQ(copy.m_time2.GetStatus(), COleDateTime::valid);
}

TEST_F(FullBreathMapTest, ValuesKeptAsGiven)
{
    CFullBreathMap map;
    map.SetManualValues(140, 90, 12, 2, 1);
    // Only the 85 is taken over. A value of 0 or below means that nothing was entered and keeps
    // the earlier one, so 140, 12, 2 and 1 remain.
    map.SetManualValues(0, 85, -1, 0, 0);
    double sbp, dbp, borg, lct, ftg;
    map.GetManualValues(sbp, dbp, borg, lct, ftg);
    EXPECT_EQ(sbp, 140);
    EXPECT_EQ(dbp, 85);
    EXPECT_EQ(borg, 12);
    EXPECT_EQ(lct, 2);
    EXPECT_EQ(ftg, 1);
    map.SetCOValues(37, 7.4, 14.9);
    double t, ph, hb;
    map.GetCOValues(t, ph, hb);
    EXPECT_EQ(hb, 14.9);
    EXPECT_EQ(map.m_dStabilVolume, NO_VALUE);
    EXPECT_EQ(map.GetWindow().GetLength(), 8) << "the window length is the setting";
}

TEST_F(FullBreathMapTest, LoadsReplacedOnlyWhole)
{
    CFullBreathMap map;
    // Set before the breaths arrive, since each breath takes the load in force when it is added.
    map.SetErgometerState(50, 0, 0);
    for (int t = 1; t <= 13; t += 3) {
        CSample s = Breath(t);
        map.AddSample(s);
    }
    ASSERT_EQ(map.GetLoads().GetSize(), 5);
    CWordArray shorter;
    for (int i = 0; i < 4; ++i)
        shorter.Add(100);
    // Four loads for five breaths are refused as a whole; neither the list nor the rows change.
    map.SetLoads(shorter);
    EXPECT_EQ(map.GetLoad(0), 50);
    EXPECT_EQ((*map.GetRecord(0))[CRecord::WATT], 50);
    // The fifth load makes the list as long as the breaths, so it is accepted and the rows show
    // the new loads too.
    shorter.Add(200);
    map.SetLoads(shorter);
    EXPECT_EQ(map.GetLoad(4), 200);
    EXPECT_EQ((*map.GetRecord(0))[CRecord::WATT], 100);
    // -1 stands for no load at that index, which tells it from a real load of 0; after DeleteAll
    // it is the answer for index 0 as well.
    EXPECT_EQ(map.GetLoad(5), -1);
    map.DeleteAll();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.GetBreathCount(), 0);
    EXPECT_EQ(map.GetLoad(0), -1);
}

TEST_F(FullBreathMapTest, InterpolateAndRestoreBreath)
{
    CFullBreathMap map;
    // The outer volumes lie on either side of a carry: 255 is the bytes 255 and 0, 256 the bytes 0
    // and 1. The mean has to be taken from the whole counts: (255 + 256) / 2 = 255.5.
    const int counts[] = {255, 700, 256};
    for (int k = 0; k < 3; ++k) {
        CSample s = Breath(10 + 10 * k, counts[k], 100 + 20 * k);
        map.AddSample(s);
    }
    // The first and the last breath have a neighbour on one side only, so there is nothing to
    // interpolate between.
    map.InterpolateBreath(0);
    map.InterpolateBreath(2);
    EXPECT_EQ(map.GetWorkingMap().GetSample(0)->GetVolumeCounts(), 255) << "the first and last breath stay";
    map.InterpolateBreath(1);
    // Interpolating and restoring change this breath in place, so the reference is used for the
    // checks after both.
    const CSample& s = *map.GetWorkingMap().GetSample(1);
    EXPECT_EQ(s.GetVolumeCounts(), 255.5) << "the volume's mean, not the means of its bytes";
    EXPECT_EQ(s.GetField(CSample::HeartRate), 120);
    // Previous breath ends at 12 s, next starts at 30 s: thirds of 18 s.
    EXPECT_NEAR(s.GetStartSeconds(), 18, 1.0 / 255);
    EXPECT_NEAR(s.GetEndSeconds(), 24, 1.0 / 255);
    // GetField gives the current value and GetValues the measured one; restoring depends on the
    // measured one being left alone.
    EXPECT_EQ(s.GetValues()[CSample::VolumeLow], 700 & 255) << "the breath as measured stays";
    EXPECT_EQ(map.GetOriginalMap().GetSample(1)->GetVolumeCounts(), 700);
    map.RestoreBreath(1);
    EXPECT_EQ(s.GetVolumeCounts(), 700);
    EXPECT_EQ(s.GetStartSeconds(), 20);
    // The value comes first, then the breath's index. Unlike an interpolation, a heart rate set
    // this way also changes the original map.
    map.SetBreathHR(77, 1);
    EXPECT_EQ(map.GetOriginalMap().GetSample(1)->GetValues()[CSample::HeartRate], 77);
    EXPECT_EQ(s.GetField(CSample::HeartRate), 77);
}

// ---------------------------------------------------------------------------------------- archive

namespace {

// A map in the oldest format, which has one pressure and one weight but no temperature or height.
// The interval can be chosen to try values that must be refused.
Bytes Schema1(uint32_t interval = 0)
{
    Bytes b;
    b.newClass(1, "CFullBreathMap").u32(interval).u16(740).f64(80.0);
    // Three breaths. The 5 is the archive index of the breath class, after the outer class and
    // object (1 and 2) and the inner map's class and object (3 and 4).
    b = WorkingMap(b, 3, 5);
    return Loads(b, 3, 0);
}

} // namespace

TEST_F(FullBreathMapTest, LoadsSchema10AndStoresItBack)
{
    // A user setting of 8 + 124 = 132 characters that differs from the one in the file, so that
    // loading cannot overwrite it unnoticed.
    m_app.app.m_strTombelParams = "11111111" + CString('0', 124);
    std::unique_ptr<CFullBreathMap> map = LoadObject<CFullBreathMap>(FullBreathMapSchema10());
    ASSERT_TRUE(map);
    WORD pb;
    SHORT t, h;
    double w;
    map->GetConditions(pb, t, w, h);
    EXPECT_EQ(pb, 760);
    EXPECT_EQ(t, 21);
    EXPECT_EQ(w, 70.0);
    EXPECT_EQ(h, 170);
    EXPECT_EQ(map->GetInterval(), 30);
    EXPECT_EQ(map->m_dwComplete, 1u);
    EXPECT_EQ(map->m_nRebreathingPhase, 0);
    ASSERT_EQ(map->m_rebreathingPhases.GetSize(), 1);
    EXPECT_EQ(map->m_rebreathingPhases[0].last, 9);
    EXPECT_EQ(map->GetLoad(5), 50);

    // Read without rows (its phases come later in the file) until its reader builds them.
    EXPECT_EQ(map->GetSize(), 0);
    // The threshold rows are copies of built rows, so they too are empty until the rebuild.
    EXPECT_EQ(map->GetATRecord()[CRecord::WATT], 0);
    map->RebuildAllRows();
    ASSERT_GT(map->GetSize(), 0);

    // Breath 5 (index 4) is interpolated again from breaths 4 and 6 as stored.
    const CSample& removed = *map->GetWorkingMap().GetSample(4);
    // Its neighbours have 103 and 105, giving 104, while the original map still holds the 90 that
    // was measured.
    EXPECT_EQ(removed.GetField(CSample::HeartRate), (103 + 105) / 2.0);
    EXPECT_EQ(removed.GetVolumeCounts(), 240);
    EXPECT_EQ(map->GetOriginalMap().GetSample(4)->GetField(CSample::HeartRate), 90);

    // The file's ECG selection stays with the test; the user's setting is untouched.
    EXPECT_EQ(map->GetEcgSelection(), CString(Selection().c_str()));
    EXPECT_EQ(m_app.app.m_strTombelParams, "11111111" + CString('0', 124));
    ASSERT_EQ(m_app.app.m_baEcgSelected.GetSize(), 1);
    EXPECT_EQ(m_app.app.m_baEcgSelected[0], 1);

    // Threshold rows: copies of the per-breath rows at their indices.
    CRecord at(map->GetATRecord());
    // The thresholds are copied while the map is at 30 s, then compared at interval 0, because
    // their indices count per-breath rows and not averaged ones.
    CRecord aet(map->GetAeTRecord());
    map->SetInterval(0);
    ASSERT_GT(map->GetSize(), 2);
    for (int v = 1; v <= CRecord::ValueCount; ++v) {
        EXPECT_EQ(at[v], (*map->GetRecord(1))[v]) << v;
        EXPECT_EQ(aet[v], (*map->GetRecord(2))[v]) << v;
        // This map has no row for that threshold, so every value of it is 0.
        EXPECT_EQ(map->GetRCPRecord()[v], 0) << v;
    }
    EXPECT_EQ(at[CRecord::WATT], 50);
    EXPECT_EQ(at.m_time, map->GetRecord(1)->m_time);
    // The interval is part of the file, so it has to be 30 again before the bytes are compared.
    map->SetInterval(30);

    // Stored again: the same bytes (the breaths as measured); in memory breath 5 stays interpolated.
    CFullBreathMap* stored = map.get();
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << stored; }), FullBreathMapSchema10().data());
    // Storing must not leave the measured breath in the working map: 240 is the interpolated
    // volume.
    EXPECT_EQ(map->GetWorkingMap().GetSample(4)->GetVolumeCounts(), 240);
    EXPECT_EQ(map->GetInterval(), 30);
}

TEST_F(FullBreathMapTest, LoadsSchema1WithTheDefaultsOfItsTime)
{
    // Schema 1 holds no gas correction, so it comes from the application's settings and these must
    // be set before loading.
    m_app.app.m_dA_FeO2 = 0.5;
    m_app.app.m_dB_FetCO2 = 1.5;
    std::unique_ptr<CFullBreathMap> map = LoadObject<CFullBreathMap>(Schema1());
    ASSERT_TRUE(map);
    WORD pb;
    SHORT t, h;
    double w;
    map->GetConditions(pb, t, w, h);
    EXPECT_EQ(pb, 740);
    // Temperature and height are not in the file: 22 degrees and a height of 0 take their place.
    EXPECT_EQ(t, 22);
    EXPECT_EQ(w, 80.0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(map->m_dwConsiderPhases, 1u);
    EXPECT_EQ(map->m_dwAT + map->m_dwRCP + map->m_dwAeT, 0u);
    EXPECT_EQ(map->m_nATIndex, -1);
    // Without a selection in the file the test gets one of 132 zeros.
    EXPECT_EQ(map->GetEcgSelection(), CString('0', 132));
    EXPECT_EQ(m_app.app.m_baEcgSelected.GetSize(), 0);
    EXPECT_EQ(map->GetGasCorrection()[0], 0.5);
    EXPECT_EQ(map->GetGasCorrection()[7], 1.5);
    map->RebuildAllRows();
    // Interval 0 gives two rows fewer than breaths: 3 - 2 = 1.
    EXPECT_EQ(map->GetSize(), 1) << "three breaths at interval 0";
    EXPECT_EQ(map->GetOriginalMap().GetSize(), 3);
}

TEST_F(FullBreathMapTest, RefusedAndEmptiedOnLoad)
{
    Bytes unknown;
    // Schema 10 is loaded above, so 11 is the first one unknown. The fields behind it are
    // ordinary, which leaves the schema as the cause.
    unknown.newClass(11, "CFullBreathMap").u32(0).u16(760).u16(21).f64(70.0);
    EXPECT_EQ(LoadObjectCause<CFullBreathMap>(unknown), CArchiveException::badSchema);
    Bytes noMap;
    // The final 0 is a null pointer in place of the breath map.
    noMap.newClass(2, "CFullBreathMap").u32(0).u16(760).u16(21).f64(70.0).u16(0);
    EXPECT_EQ(LoadObjectCause<CFullBreathMap>(noMap), CArchiveException::genericException);
    // An averaging interval beyond every phase (a negative one as the file's unsigned number).
    for (uint32_t interval : {uint32_t(AVERAGE_EVERY_PHASE) + 1, 0xBAFFFF1Eu})
        EXPECT_EQ(LoadObjectCause<CFullBreathMap>(Schema1(interval)), CArchiveException::genericException) << interval;
    // The largest interval allowed still loads; -1 means that no exception was thrown.
    EXPECT_EQ(LoadObjectCause<CFullBreathMap>(Schema1(AVERAGE_EVERY_PHASE)), -1);
    // A removed breath that is none of the map's six.
    for (uint32_t removed : {7u, 0x80000000u})
        EXPECT_EQ(LoadObjectCause<CFullBreathMap>(FullBreathMapSchema10(5, removed)), CArchiveException::genericException)
            << removed;
    // Removed breaths are counted from 1, so 6 is the last of the six and valid, while 7 is one
    // too many. 0x80000000 would be negative as a signed number and is refused too.
    EXPECT_EQ(LoadObjectCause<CFullBreathMap>(FullBreathMapSchema10(5, 6)), -1);

    // Schema 5: the online chart data are emptied, not replaced under their readers.
    Bytes schema5;
    // Only the contents are written, with no class record, because Serialize is called directly on
    // an existing map.
    schema5.u32(0).u16(760).u16(21).f64(70.0);
    schema5 = WorkingMap(schema5, 3, 3);
    schema5.str(Selection()).u32(0).i32(-1).u16(0);
    schema5 = Loads(schema5, 3, 0);
    CFullBreathMap map;
    // The address is kept to show that loading goes on using the same object, to which others may
    // hold a pointer.
    CChartOnLineData* online = &map.GetChartOnLineData();
    // Something to remove: without this range an untouched list would look the same as an emptied
    // one.
    online->m_breathRanges.Add(COnLineRange{1, 2});
    LoadWith(schema5.data(), [&](CArchive& ar) {
        // The schema normally comes from the class record; here it has to be set by hand before
        // Serialize asks for it.
        ar.SetObjectSchema(5);
        map.Serialize(ar);
        // Nothing is left over, so the reader took exactly the fields of schema 5.
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
    EXPECT_EQ(&map.GetChartOnLineData(), online);
    EXPECT_EQ(online->m_breathRanges.GetSize(), 0);
    EXPECT_EQ(map.GetBreathCount(), 3);
}
