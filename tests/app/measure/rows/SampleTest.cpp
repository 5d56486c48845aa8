#include "measure/rows/Sample.h"

#include "../LoadObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The value index of each field (fields 0 to 47) as the record order lays it out: the pedal rate
// (field 40) moved behind the block of fields 41..46.
constexpr int kValueOfField[48] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    36, 37, 38, 39, 46, 40, 41, 42, 43, 44, 45, 47,
};

// The first schema whose archive sets each field (fields 0 to 47).
constexpr int kFirstSchemaOfField[48] = {
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4,
    4, 4, 4, 4, 6, 4, 4, 4, 4, 5, 5, 7,
};

int ValueOfField(int field) { return kValueOfField[field]; }
bool SchemaSetsField(int schema, int field) { return schema >= kFirstSchemaOfField[field]; }

// A sample archive of the schema holding count values 100, 101, ...
Bytes ValuesArchive(int schema, int count)
{
    Bytes b;
    b.newClass(unsigned(schema), "CSample").u16(unsigned(count));
    for (int v = 0; v < count; ++v)
        b.f64(100.0 + v);
    return b;
}

} // namespace

TEST(CSampleTest, RecordOrderMapsOntoTheFields)
{
    double record[48];
    for (int v = 0; v < 48; ++v)
        record[v] = 100.0 + v;
    CSample sample(record);
    for (int f = 0; f < 48; ++f) {
        EXPECT_EQ(sample.GetField(f), 100.0 + ValueOfField(f)) << f;
        EXPECT_EQ(CSample::ValueIndexOfField(f), ValueOfField(f)) << f;
    }
    ASSERT_EQ(sample.GetValues().GetSize(), 48);
    for (int v = 0; v < 48; ++v)
        EXPECT_EQ(sample.GetValues()[v], 100.0 + v);

    // The measured form changes both; the field alone leaves the stored breath as measured.
    sample.SetMeasured(CSample::PedalRate, 77.0);
    EXPECT_EQ(sample.GetField(40), 77.0);
    EXPECT_EQ(sample.GetValues()[46], 77.0);
    sample.SetField(CSample::SystolicPressure, 180.0);
    EXPECT_EQ(sample.GetField(41), 180.0);
    EXPECT_EQ(sample.GetValues()[40], 140.0);
}

TEST(CSampleTest, StoresTheValuesInSchemaSeven)
{
    double record[48];
    for (int v = 0; v < 48; ++v)
        record[v] = 100.0 + v;
    CSample sample(record);
    sample.SetField(CSample::HeartRate, 1.0); // not measured, so not stored
    CSample* pSample = &sample;
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << pSample; }), ValuesArchive(7, 48).data());
}

TEST(CSampleTest, LoadsEverySchemaFromThreeToSeven)
{
    for (int schema = 3; schema <= 7; ++schema) {
        SCOPED_TRACE(schema);
        // 48 values in every schema: the schema, not the count, decides which fields are read.
        std::unique_ptr<CSample> sample = LoadObject<CSample>(ValuesArchive(schema, 48));
        ASSERT_TRUE(sample);
        for (int f = 0; f < 48; ++f) {
            const double expected = SchemaSetsField(schema, f) ? 100.0 + ValueOfField(f) : 0.0;
            EXPECT_EQ(sample->GetField(f), expected) << "field " << f;
        }
        EXPECT_EQ(sample->GetValues().GetSize(), 48);
        EXPECT_EQ(sample->GetLegacyBytes().GetSize(), 0);
    }
}

TEST(CSampleTest, ShortValueArrayIsPaddedWithZeros)
{
    std::unique_ptr<CSample> sample = LoadObject<CSample>(ValuesArchive(3, 35));
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->GetValues().GetSize(), 48);
    EXPECT_EQ(sample->GetValues()[34], 134.0);
    EXPECT_EQ(sample->GetValues()[35], 0.0);
    EXPECT_EQ(sample->GetValues()[47], 0.0);
    EXPECT_EQ(sample->GetField(34), 134.0);
}

TEST(CSampleTest, LoadsTheByteFramesOfSchemasOneAndTwo)
{
    struct Case {
        int schema;
        int frameBytes;
        int padding;
    };
    for (const Case& c : {Case{1, 10, 21}, Case{2, 16, 5}}) {
        SCOPED_TRACE(c.schema);
        Bytes b;
        b.newClass(unsigned(c.schema), "CSample").u16(unsigned(c.frameBytes));
        for (int i = 0; i < c.frameBytes; ++i)
            b.u8(unsigned(200 + i));
        std::unique_ptr<CSample> sample = LoadObject<CSample>(b);
        ASSERT_TRUE(sample);
        ASSERT_EQ(sample->GetLegacyBytes().GetSize(), c.frameBytes + c.padding);
        EXPECT_EQ(sample->GetLegacyBytes()[c.frameBytes], 0);
        ASSERT_EQ(sample->GetValues().GetSize(), 48);
        for (int i = 0; i < 48; ++i) {
            const double byte = i < c.frameBytes ? 200.0 + i : 0.0;
            EXPECT_EQ(sample->GetValues()[i], byte) << i;
            // Only the frame's first 14 bytes are fields.
            EXPECT_EQ(sample->GetField(i), i <= 13 ? byte : 0.0) << i;
        }
    }
}

TEST(CSampleTest, SchemaOutsideOneToSevenIsBadSchema)
{
    for (unsigned schema : {0u, 8u, 0x7FFFu}) {
        SCOPED_TRACE(schema);
        EXPECT_EQ(LoadObjectCause<CSample>(ValuesArchive(int(schema), 48)),
                  CArchiveException::badSchema);
    }
}

TEST(CSampleTest, CountBeyondTheInputIsEndOfFile)
{
    Bytes b;
    b.newClass(7, "CSample").u16(48).f64(1.0);
    EXPECT_EQ(LoadObjectCause<CSample>(b),
              CArchiveException::endOfFile);
}

TEST(CSampleTest, AValueBeyondAnyMeasurementOrAClockOfNoTimeStampIsADamagedRecord)
{
    // The volume's high byte (value 2) of a damaged file: the volume would overflow its conversion.
    for (double value : {3.5e72, -1.5e9, HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(value);
        Bytes b;
        b.newClass(7, "CSample").u16(48);
        for (int v = 0; v < 48; ++v)
            b.f64(v == 2 ? value : 1.0);
        EXPECT_EQ(LoadObjectCause<CSample>(b), CArchiveException::genericException);
    }
    // A clock part (start hour, value 6; end ticks, value 12) that is no byte of a time stamp.
    for (int clockValue : {6, 12})
        for (double value : {256.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << clockValue << ": " << value);
            Bytes b;
            b.newClass(7, "CSample").u16(48);
            for (int v = 0; v < 48; ++v)
                b.f64(v == clockValue ? value : 1.0);
            EXPECT_EQ(LoadObjectCause<CSample>(b), CArchiveException::genericException);
        }
    // A frame's byte, a heart rate, NO_VALUE: breaths as they are.
    Bytes b;
    b.newClass(7, "CSample").u16(3).f64(255.0).f64(-1e-100).f64(1e9);
    EXPECT_NE(LoadObject<CSample>(b), nullptr);
}

TEST(CSampleTest, VolumeFromItsTwoBytes)
{
    CSample sample;
    sample.SetMeasured(CSample::VolumeLow, 0);
    sample.SetMeasured(CSample::VolumeHigh, 4);
    EXPECT_EQ(sample.GetVolumeCounts(), 1024.0);
    EXPECT_EQ(sample.GetVolume(), 10.0);
    // Only the low byte of the high field counts.
    sample.SetField(CSample::VolumeHigh, 256 + 4.7);
    EXPECT_EQ(sample.GetVolumeCounts(), 1024.0);
}

TEST(CSampleTest, ScaleVolumeKeepsSixteenBitsInFieldsAndValues)
{
    struct Case {
        int counts;
        double coefficient;
        int low, high;
    };
    const Case cases[] = {
        {60000, 1.1, 208, 1}, // 66000 wraps to 464
        {1025, 0.5, 0, 2},    // 512.5 truncated
        {1000, 1.0, 232, 3},
        {300, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        double record[48] = {};
        record[1] = c.counts & 255;
        record[2] = c.counts >> 8;
        CSample sample(record);
        sample.ScaleVolume(c.coefficient);
        EXPECT_EQ(sample.GetField(1), c.low);
        EXPECT_EQ(sample.GetField(2), c.high);
        EXPECT_EQ(sample.GetValues()[1], c.low);
        EXPECT_EQ(sample.GetValues()[2], c.high);
    }
}
