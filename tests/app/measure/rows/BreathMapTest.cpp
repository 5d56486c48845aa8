/*
 * Checks which breaths a map accepts, how it averages and compares volumes, and which bytes it
 * stores and reads. The acceptance cases start from one good breath and the default criteria and
 * change what their name says, so the verdict can be traced to that change. The archive tests
 * build the expected bytes by hand, once for a map stored as a member and once as an object of its
 * own, since the class indices shift between the two. Damaged archives must end in a particular
 * exception cause.
 */
#include "measure/rows/BreathMap.h"
#include "measure/rows/NoValue.h"

#include "../LoadObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A breath that the default criteria accept: 2.5 L, O2 4 %, CO2 3.5 %, heart rate 120, from
// 0:01:00 to 0:01:03, frame kind 0.
CSample GoodBreath()
{
    // Fields not set below stay 0, among them the start hour, both ticks and the frame kind, and
    // the cases rely on that.
    double record[48] = {};
    record[CSample::VolumeLow] = 0;
    // The high byte counts 256 and 1024 counts are 10 L, so 1 * 256 + 0 counts are 2.5 L.
    record[CSample::VolumeHigh] = 1;
    record[CSample::HeartRate] = 120;
    // Gas readings are twentieths of a percent: 80 / 20 = 4 % O2 and 70 / 20 = 3.5 % CO2. The
    // default upper bound of 10 % therefore lies at 200 counts.
    record[CSample::O2] = 80;
    record[CSample::CO2] = 70;
    record[CSample::StartMinute] = 1;
    record[CSample::EndMinute] = 1;
    record[CSample::EndSecond] = 3;
    return CSample(record);
}

// Splits the counts over the two byte fields, for example 1025 into low 1 and high 4 (4 * 256 +
// 1).
void SetVolumeCounts(CSample& s, int counts)
{
    s.SetMeasured(CSample::VolumeLow, counts & 255);
    s.SetMeasured(CSample::VolumeHigh, counts >> 8);
}

// There is no end hour to set, only an end minute and second. A breath from 5:59:58 to minute 0,
// second 1 has to be understood as running into the next hour. Ticks are left as they are.
void SetTimes(CSample& s, int hour, int minute, int second, int endMinute, int endSecond)
{
    s.SetMeasured(CSample::StartHour, hour);
    s.SetMeasured(CSample::StartMinute, minute);
    s.SetMeasured(CSample::StartSecond, second);
    s.SetMeasured(CSample::EndMinute, endMinute);
    s.SetMeasured(CSample::EndSecond, endSecond);
}

} // namespace

TEST(CBreathMapTest, AcceptanceTable)
{
    struct Case {
        const char* name;
        std::function<void(CSample&)> breath;
        std::function<void(CBreathCriteria&)> criteria;
        BOOL gasAnalysis;
        BOOL accepted;
        double heartRate; // field and value after the test
    };
    // The generic parameter lets the same empty function stand for an unchanged breath and for
    // unchanged criteria.
    auto none = [](auto&) {};
    const Case cases[] = {
        {"good breath", none, none, TRUE, TRUE, 120},
        {"1024 counts is 10 L", [](CSample& s) { SetVolumeCounts(s, 1024); }, none, TRUE, TRUE, 120},
        {"1025 counts", [](CSample& s) { SetVolumeCounts(s, 1025); }, none, TRUE, FALSE, 120},
        {"volume below minimum", none, [](CBreathCriteria& c) { c.volume.min = 3; }, TRUE, FALSE, 120},
        {"volume pair off", none, [](CBreathCriteria& c) { c.volume = {NO_VALUE, 1}; }, TRUE, TRUE, 120},
        {"O2 above", [](CSample& s) { s.SetMeasured(CSample::O2, 201); }, none, TRUE, FALSE, 120},
        {"O2 at the bound", [](CSample& s) { s.SetMeasured(CSample::O2, 200); }, none, TRUE, TRUE, 120},
        {"O2 pair off by its minimum", [](CSample& s) { s.SetMeasured(CSample::O2, 201); },
         [](CBreathCriteria& c) { c.o2.min = NO_VALUE; }, TRUE, TRUE, 120},
        {"CO2 above", [](CSample& s) { s.SetMeasured(CSample::CO2, 201); }, none, TRUE, FALSE, 120},
        {"CO2 pair off by its maximum", [](CSample& s) { s.SetMeasured(CSample::CO2, 201); },
         [](CBreathCriteria& c) { c.co2.max = NO_VALUE; }, TRUE, TRUE, 120},
        {"gases not tested without gas analysis",
         [](CSample& s) {
             // 255 counts are 12.75 %, beyond the bound of 10 % for both gases, so the breath
             // passes only because the gas tests are skipped.
             s.SetMeasured(CSample::O2, 255);
             s.SetMeasured(CSample::CO2, 255);
         },
         none, FALSE, TRUE, 120},
        {"heart rate 300 is cleared, breath kept", [](CSample& s) { s.SetMeasured(CSample::HeartRate, 300); }, none,
         TRUE, TRUE, 0},
        {"heart rate pair off", [](CSample& s) { s.SetMeasured(CSample::HeartRate, 300); },
         [](CBreathCriteria& c) { c.heartRate.max = NO_VALUE; }, TRUE, TRUE, 300},
        {"rejected by volume before the heart rate is looked at",
         [](CSample& s) {
             // The 300 must survive: the volume of 2000 counts, about 19.5 L, ends the test before
             // the step that would clear the heart rate.
             s.SetMeasured(CSample::HeartRate, 300);
             SetVolumeCounts(s, 2000);
         },
         none, TRUE, FALSE, 300},
        {"breath across an hour", [](CSample& s) { SetTimes(s, 5, 59, 58, 0, 1); }, none, TRUE, TRUE, 120},
        {"breath across midnight of the unit's clock", [](CSample& s) { SetTimes(s, 23, 59, 58, 0, 1); }, none,
         TRUE, FALSE, 120},
        {"61 s breath", [](CSample& s) { SetTimes(s, 0, 1, 0, 2, 1); }, none, TRUE, FALSE, 120},
        {"a minute of 60 is no time", [](CSample& s) { SetTimes(s, 0, 60, 0, 60, 3); }, none, TRUE, FALSE, 120},
        {"a second of 61 is no time", [](CSample& s) { SetTimes(s, 0, 1, 58, 1, 61); }, none, TRUE, FALSE, 120},
        {"an hour of 24 is no time", [](CSample& s) { SetTimes(s, 24, 1, 0, 1, 3); }, none, TRUE, FALSE, 120},
        {"the last second of the day is one", [](CSample& s) { SetTimes(s, 23, 59, 50, 59, 59); }, none, TRUE, TRUE,
         120},
        {"duration is tested even with the marker in its bounds", none,
         [](CBreathCriteria& c) { c.duration = {NO_VALUE, NO_VALUE}; }, TRUE, FALSE, 120},
        {"ticks count in the duration",
         [](CSample& s) {
             // From 0:01:00 to 0:02:00 is exactly the default maximum of 60 s, so the single end
             // tick is what makes the breath too long.
             SetTimes(s, 0, 1, 0, 2, 0);
             s.SetMeasured(CSample::EndTicks, 1);
         },
         none, TRUE, FALSE, 120},
        {"frame kind 1 with kind 0 expected", [](CSample& s) { s.SetMeasured(CSample::FrameKind, 1); }, none, TRUE,
         FALSE, 120},
        {"frame kind taken as a byte", [](CSample& s) { s.SetMeasured(CSample::FrameKind, 257); },
         [](CBreathCriteria& c) { c.kind = 1; }, TRUE, TRUE, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBreathMap map;
        // Map, criteria and breath are new for each case, so a heart rate cleared in one case
        // cannot reach the next.
        CBreathCriteria criteria = CBreathCriteria::Default();
        c.criteria(criteria);
        map.SetCriteria(criteria);
        map.SetGasAnalysis(c.gasAnalysis);
        CSample sample = GoodBreath();
        c.breath(sample);
        // The test may change the breath it is given, so the heart rate is read afterwards, in the
        // current field as well as in the measured values.
        EXPECT_EQ(map.AcceptSample(sample), c.accepted);
        EXPECT_EQ(sample.GetField(CSample::HeartRate), c.heartRate);
        EXPECT_EQ(sample.GetValues()[CSample::HeartRate], c.heartRate);
    }
}

TEST(CBreathMapTest, DefaultCriteria)
{
    CBreathMap map;
    // Other values are set first, so that the reset has something to undo.
    map.SetCriteria({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, 5, 3});
    map.SetDefaultCriteria();
    const CBreathCriteria& c = map.GetCriteria();
    EXPECT_EQ(c.volume.min, 0);
    EXPECT_EQ(c.volume.max, 10);
    EXPECT_EQ(c.o2.max, 10);
    EXPECT_EQ(c.co2.max, 10);
    EXPECT_EQ(c.heartRate.max, 255);
    EXPECT_EQ(c.duration.max, 60);
    EXPECT_EQ(c.nReserved, -1);
    EXPECT_EQ(c.kind, 0);
}

TEST(CBreathMapTest, MeanVolumeOfTheLastBreathsAndNearness)
{
    CBreathMap map;
    // With no breaths the mean is 0 instead of a division by zero.
    EXPECT_EQ(map.GetMeanVolume(1), 0.0);
    for (int counts : {256, 512, 768, 1024}) { // 2.5, 5, 7.5, 10 L
        CSample s = GoodBreath();
        SetVolumeCounts(s, counts);
        // The map keeps its own copy, since the local breath ends with each pass of the loop.
        map.AddCopy(s);
    }
    ASSERT_EQ(map.GetSize(), 4);
    // The mean runs back from the newest breath: (7.5 + 10) / 2 = 8.75, and over all four 25 / 4 =
    // 6.25.
    EXPECT_EQ(map.GetMeanVolume(2), 8.75);
    EXPECT_EQ(map.GetMeanVolume(4), 6.25);
    // A count of 0, or one larger than the number of breaths held, gives 0 and not the mean of the
    // breaths there are.
    EXPECT_EQ(map.GetMeanVolume(0), 0.0);
    EXPECT_EQ(map.GetMeanVolume(5), 0.0);

    // The arguments are a volume, a tolerance in percent of that volume, and the index of the
    // breath. Breath 1 has exactly 5 L, while breath 0 with 2.5 L is far outside the 0.5 L
    // allowed.
    EXPECT_TRUE(map.IsVolumeNear(5.0, 10, 1));
    EXPECT_FALSE(map.IsVolumeNear(5.0, 10, 0));
    // 25 % of 2.0 L is 0.5 L and the bound counts as near; 24 % allows only 0.48 L.
    EXPECT_TRUE(map.IsVolumeNear(2.0, 25, 0)); // exactly 0.5 L off
    EXPECT_FALSE(map.IsVolumeNear(2.0, 24, 0));
    EXPECT_FALSE(map.IsVolumeNear(-2.5, 100, 0));

    // Later breaths move down by one, so the 5 L breath that was at index 1 is now at index 0.
    map.DeleteAt(0);
    EXPECT_EQ(map.GetSize(), 3);
    EXPECT_EQ(map.GetSample(0)->GetVolume(), 5.0);
    map.DeleteAll();
    EXPECT_EQ(map.GetSize(), 0);
}

namespace {

// Appends the body of one breath: the number of values, then 48 doubles that are all 0 except
// number 8, which tells the breaths apart. The bytes come in by value and go back as the result,
// so calls can be nested.
Bytes TwoBreathValues(Bytes b, int second)
{
    b.u16(48);
    for (int v = 0; v < 48; ++v)
        b.f64(v == 8 ? second : 0.0);
    return b;
}

// A map of two breaths as a member: count, the first breath with its class record (class 1,
// object 2), the second with a reference to the class, then the two words.
Bytes MapMember()
{
    Bytes b;
    // The array's count comes first, as a 16-bit word.
    b.u16(2);
    b = TwoBreathValues(b.newClass(7, "CSample"), 11);
    // In an MFC archive the bit 0x8000 marks a reference to a class already written. The low bits
    // are its index, here 1, so the schema and name are not repeated.
    b = TwoBreathValues(b.u16(0x8001), 22);
    b.u32(0).u32(0);
    return b;
}

} // namespace

TEST(CBreathMapTest, ArchiveOfTheBreathsAndTheTwoWords)
{
    CBreathMap map;
    for (int second : {11, 22}) {
        double record[48] = {};
        record[8] = second;
        map.AddCopy(CSample(record));
    }
    // Serialize is called directly, so no class record of the map precedes the count and the
    // breath class gets index 1.
    EXPECT_EQ(StoreWith([&](CArchive& ar) { map.Serialize(ar); }), MapMember().data());

    // As an object: the map's class record first (class 1, object 2), so the sample class is 3.
    Bytes object;
    object.newClass(1, "CBreathMap").u16(2);
    object = TwoBreathValues(object.newClass(7, "CSample"), 11);
    object = TwoBreathValues(object.u16(0x8003), 22);
    // Storing wrote zeros for these two words; on loading, 7 and 9 are accepted as well.
    object.u32(7).u32(9);
    std::unique_ptr<CBreathMap> loaded = LoadObject<CBreathMap>(object);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_EQ(loaded->GetSample(0)->GetField(8), 11.0);
    EXPECT_EQ(loaded->GetSample(1)->GetField(8), 22.0);
}

TEST(CBreathMapTest, RefusedArchives)
{
    // The map lives inside the function, so when reading throws, it is destroyed together with the
    // breaths it already holds.
    auto load = [](CArchive& ar) {
        CBreathMap map;
        map.Serialize(ar);
    };
    // Another class where a breath belongs.
    Bytes otherClass;
    // The record is well formed and names a class that can be created, so the refusal comes from
    // its not being a breath.
    otherClass.u16(1).newClass(1, "CMarker").str("a").str("b").u32(0).f64(0);
    EXPECT_EQ(LoadCause(otherClass.data(), load), CArchiveException::badClass);
    // A breath of an unknown schema abandons the map; the breath read before it is freed.
    Bytes badSchema;
    badSchema.u16(2);
    badSchema = TwoBreathValues(badSchema.newClass(7, "CSample"), 1);
    // The second breath brings its own class record with schema 8 instead of 7, after the first
    // one has been read in full.
    badSchema = TwoBreathValues(badSchema.newClass(8, "CSample"), 2);
    EXPECT_EQ(LoadCause(badSchema.data(), load), CArchiveException::badSchema);
    // The same breath twice would have two owners.
    Bytes twice;
    twice.u16(2);
    twice = TwoBreathValues(twice.newClass(7, "CSample"), 1);
    // Without the class bit, the word 2 refers to an object already read: index 1 is the class and
    // 2 the first breath.
    twice.u16(2).u32(0).u32(0);
    EXPECT_EQ(LoadCause(twice.data(), load), CArchiveException::badIndex);
    // A null breath.
    Bytes null;
    // The word 0 is the archive's null pointer; the map refuses it, so its users need not expect
    // an empty place among the breaths.
    null.u16(1).u16(0).u32(0).u32(0);
    EXPECT_EQ(LoadCause(null.data(), load), CArchiveException::genericException);
    // More breaths than bytes.
    Bytes many;
    // A 16-bit count of 0xFFFF announces a 32-bit count, here 0x10000000 breaths with no data
    // behind it. Loading must report the end of the file.
    many.u16(0xFFFF).u32(0x10000000);
    EXPECT_EQ(LoadCause(many.data(), load), CArchiveException::endOfFile);
}
