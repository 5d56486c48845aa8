// The database records against archive bytes assembled by hand: the wire format shared with the
// patient-database program.
#include "ArchiveBytes.h"

#include "DtbChart.h"
#include "DtbCharts.h"
#include "DtbIspaPhase.h"
#include "DtbIspaTest.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbTest.h"
#include "DtbTestInfo.h"
#include "DtbTests.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// 1 January 1960 is day 21916, and 17 May comes 31 + 29 + 31 + 30 + 16 = 137 days later in that
// leap year, which gives 22053. As a written-out number it keeps the expected bytes independent of
// the date code.
constexpr double kBirth1960May17 = 22053.0; // days from 1899-12-30

// A null date as the records archive it: status 2, day count 0.
Bytes& NullDate(Bytes& b)
{
    // The day count is written although the status already says null, so a null date takes the
    // same twelve bytes as a valid one.
    return b.u32(2).f64(0.0);
}

// The caller must own the result: the tests give it to a unique_ptr or to a record that deletes
// its patient. m_dtDate stays as the constructor left it, which is the null date PatientFields
// writes. Values changed here must also change in PatientFields and ExpectPatient.
CDtbPatient* MakePatient()
{
    auto* p = new CDtbPatient;
    p->m_strLastName = "Kowalski";
    p->m_strFirstName = "Jan";
    p->m_dtBirthDate.SetDate(1960, 5, 17);
    p->m_wHeight = 180;
    p->m_dWeight = 82.5;
    p->m_dwSex = 0;
    p->m_strSource = "Lumtar";
    p->m_strComment = "Rest\r\n";
    p->m_dwValue1 = 1;
    p->m_dwValue2 = 2;
    p->m_dwValue3 = 3;
    p->m_strExtra = "x";
    return p;
}

// The patient of MakePatient after its class record.
Bytes PatientFields()
{
    Bytes b;
    // The first u32(0) is the valid status of the birth date and belongs to the day count after
    // it; the second one is the sex.
    b.str("Kowalski").str("Jan").u32(0).f64(kBirth1960May17).u16(180).f64(82.5).u32(0).str("Lumtar");
    // NullDate returns the buffer it was given, so the chain goes on in b. This date is m_dtDate,
    // which lies between the source and the comment.
    NullDate(b).str("Rest\r\n").u32(1).u32(2).u32(3).str("x");
    return b;
}

// On a null pointer ASSERT_NE leaves this helper and not the calling test. The doubles are
// compared exactly, because archiving copies their bits and rounds nothing.
void ExpectPatient(const CDtbPatient* p)
{
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strLastName, "Kowalski");
    EXPECT_EQ(p->m_strFirstName, "Jan");
    EXPECT_EQ(p->m_dtBirthDate.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(double(p->m_dtBirthDate), kBirth1960May17);
    EXPECT_EQ(p->m_wHeight, 180);
    EXPECT_EQ(p->m_dWeight, 82.5);
    EXPECT_EQ(p->m_dwSex, 0u);
    EXPECT_EQ(p->m_strSource, "Lumtar");
    EXPECT_EQ(p->m_dtDate.GetStatus(), COleDateTime::null);
    EXPECT_EQ(p->m_strComment, "Rest\r\n");
    EXPECT_EQ(p->m_dwValue1, 1u);
    EXPECT_EQ(p->m_dwValue2, 2u);
    EXPECT_EQ(p->m_dwValue3, 3u);
    EXPECT_EQ(p->m_strExtra, "x");
}

// Stores the record as one object reference and loads the golden bytes back as one of class T.
template <class T>
std::unique_ptr<T> RoundTrip(const CObject& record, const Bytes& golden)
{
    // This is an EXPECT because ASSERT needs a function returning void. The load below starts from
    // the golden bytes and not from the stored ones, so a mistake made alike in storing and
    // loading cannot cancel itself out.
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << &record; }), golden.data());
    T* loaded = nullptr;
    // The pointer type T selects the extraction operator, and with it the class the archive must
    // find. The new object belongs to the unique_ptr returned below.
    LoadWith(golden.data(), [&](CArchive& ar) { ar >> loaded; });
    return std::unique_ptr<T>(loaded);
}

} // namespace

TEST(DtbRecordsTest, PatientArchivesItsThirteenFieldsInOrder)
{
    std::unique_ptr<CDtbPatient> patient(MakePatient());
    Bytes golden;
    // The class record comes first: 0xFFFF, schema 2, name length 11 and the name. The fields
    // follow with no length or end mark of their own, so a field of the wrong width would shift
    // all those after it.
    golden.newClass(2, "CDtbPatient").append(PatientFields());
    ExpectPatient(RoundTrip<CDtbPatient>(*patient, golden).get());
}

// MakePatient relies on this for the date it does not set.
TEST(DtbRecordsTest, NewPatientHasNullDates)
{
    CDtbPatient patient;
    EXPECT_EQ(patient.m_dtBirthDate.GetStatus(), COleDateTime::null);
    EXPECT_EQ(patient.m_dtDate.GetStatus(), COleDateTime::null);
}

TEST(DtbRecordsTest, TestInfoStoresItsLastFieldsOutOfOrder)
{
    // Nearly every field gets a value of its own, so two fields swapped in the archive show up as
    // a difference in the bytes.
    CDtbTestInfo info;
    info.m_wTemperature = 22;
    info.m_wPressure = 1013;
    info.m_wHumidity = 45;
    // 1 January 2024 is day 45292, and 29 February is 59 days later: 45351, the count in the
    // golden bytes.
    info.m_dtDate.SetDate(2024, 2, 29);
    for (int i = 0; i < 9; ++i)
        info.m_dValues[i] = 1.5 + i;
    info.m_dwValues[0] = 70;
    info.m_dwValues[1] = 71;
    info.m_strTexts[0] = "A";
    info.m_strTexts[1] = "BC";
    for (int i = 0; i < 4; ++i)
        info.m_dMoreValues[i] = -0.25 * (i + 1);
    for (int i = 0; i < 4; ++i)
        info.m_wValues[i] = WORD(100 + i);
    info.m_fSpiroValue = 3.75f;
    info.m_wBicycle = 1;
    info.m_wGas = 7;
    info.m_dwValue = 0xA1B2C3D4;

    Bytes golden;
    golden.newClass(1, "CDtbTestInfo").u16(22).u16(1013).u16(45).u32(0).f64(45351.0);
    for (int i = 0; i < 9; ++i)
        golden.f64(1.5 + i);
    golden.u32(70).u32(71).str("A").str("BC");
    for (int i = 0; i < 4; ++i)
        golden.f64(-0.25 * (i + 1));
    for (int i = 0; i < 4; ++i)
        golden.u16(100 + i);
    // The single dword goes before the float, and gas before bicycle, although the members are set
    // above in another order. With gas 7 and bicycle 1, swapping the last two words would fail the
    // comparison.
    golden.u32(0xA1B2C3D4).f32(3.75f).u16(7).u16(1); // s, p, then r (gas), q (bicycle)

    auto loaded = RoundTrip<CDtbTestInfo>(info, golden);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_wTemperature, 22);
    EXPECT_EQ(loaded->m_wPressure, 1013);
    EXPECT_EQ(loaded->m_wHumidity, 45);
    EXPECT_EQ(double(loaded->m_dtDate), 45351.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(loaded->m_dValues[i], 1.5 + i);
    EXPECT_EQ(loaded->m_dwValues[1], 71u);
    EXPECT_EQ(loaded->m_strTexts[1], "BC");
    // The last of the four is -0.25 * 4 = -1.0; checking the end of an array also shows that the
    // elements before it had the right width.
    EXPECT_EQ(loaded->m_dMoreValues[3], -1.0);
    EXPECT_EQ(loaded->m_wValues[3], 103);
    EXPECT_EQ(loaded->m_fSpiroValue, 3.75f);
    EXPECT_EQ(loaded->m_dwValue, 0xA1B2C3D4u);
    EXPECT_EQ(loaded->m_wBicycle, 1);
    EXPECT_EQ(loaded->m_wGas, 7);
}

TEST(DtbRecordsTest, ParamIsNameThenValue)
{
    CDtbParam param("VO2max", 3.25);
    Bytes golden;
    // The schema is 0 here, unlike the patient's 2 and the test information's 1. The golden bytes
    // fix each class's number, so changing one in the code breaks this comparison.
    golden.newClass(0, "CDtbParam").str("VO2max").f64(3.25);
    auto loaded = RoundTrip<CDtbParam>(param, golden);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "VO2max");
    EXPECT_EQ(loaded->m_dValue, 3.25);
}

TEST(DtbRecordsTest, ParamsAreAnObjectArray)
{
    CDtbParams params;
    // The array takes over each element it is given and deletes it in its destructor, so the
    // elements must come from new.
    params.Add(new CDtbParam("HR", 120.0));
    params.Add(new CDtbParam("VE", 45.5));
    // Class and object numbers count together from 1: the array's class 1, the array 2, the
    // param class 3, so the second param names its class by 0x8003.
    Bytes golden;
    // The array is its element count as a word, then each element as a full object reference with
    // its own class record or class tag.
    golden.newClass(0, "CDtbParams").u16(2).newClass(0, "CDtbParam").str("HR").f64(120.0);
    golden.u16(0x8003).str("VE").f64(45.5);
    auto loaded = RoundTrip<CDtbParams>(params, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_EQ(loaded->GetParam(1)->m_strName, "VE");
    EXPECT_EQ(loaded->GetParam(1)->m_dValue, 45.5);
}

TEST(DtbRecordsTest, ChartIsAByteArrayOfFloatPairs)
{
    CDtbChart chart(2);
    chart.GetSample(0)[0] = 1.0f;
    chart.GetSample(0)[1] = 2.5f;
    chart.GetSample(1)[0] = -3.0f;
    chart.GetSample(1)[1] = 0.125f;
    Bytes golden;
    // The count is in bytes, not in samples: 2 samples of 2 floats of 4 bytes make 16.
    golden.newClass(0, "CDtbChart").u16(16).f32(1.0f).f32(2.5f).f32(-3.0f).f32(0.125f);
    auto loaded = RoundTrip<CDtbChart>(chart, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSampleCount(), 2);
    EXPECT_EQ(loaded->GetSample(1)[0], -3.0f);
    EXPECT_EQ(loaded->GetSample(1)[1], 0.125f);
}

TEST(DtbRecordsTest, ChartsHoldCharts)
{
    CDtbCharts charts;
    auto* chart = new CDtbChart(1);
    chart->GetSample(0)[0] = 4.0f;
    charts.Add(chart);
    // A null element is allowed and keeps its place: it counts towards the size and is stored as
    // the null tag 0.
    charts.Add(nullptr);
    Bytes golden;
    // The second float was not set above but is expected as 0, so a new chart must clear its
    // samples. The last word is the null element.
    golden.newClass(0, "CDtbCharts").u16(2).newClass(0, "CDtbChart").u16(8).f32(4.0f).f32(0.0f).u16(0);
    auto loaded = RoundTrip<CDtbCharts>(charts, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_EQ(loaded->GetChart(0)->GetSample(0)[0], 4.0f);
    EXPECT_EQ(loaded->GetChart(1), nullptr);
}

TEST(DtbRecordsTest, EmptyTestIsSevenNullReferences)
{
    CDtbTest test;
    Bytes golden;
    golden.newClass(0, "CDtbTest");
    for (int i = 0; i < 7; ++i)
        golden.u16(0);
    auto loaded = RoundTrip<CDtbTest>(test, golden);
    ASSERT_NE(loaded, nullptr);
    // The members have different pointer types, so they are cast to their common base to fit one
    // list.
    for (CObject* record : {static_cast<CObject*>(loaded->m_pPatient), static_cast<CObject*>(loaded->m_pParams1),
                            static_cast<CObject*>(loaded->m_pCharts), static_cast<CObject*>(loaded->m_pTestInfo),
                            static_cast<CObject*>(loaded->m_pParams2), static_cast<CObject*>(loaded->m_pParams3),
                            static_cast<CObject*>(loaded->m_pParams4)})
        EXPECT_EQ(record, nullptr);
}

TEST(DtbRecordsTest, TestHoldsItsRecordsInFieldOrder)
{
    CDtbTest test;
    test.m_pPatient = MakePatient();
    // Just the first and the sixth of the seven references are filled, so a member read from or
    // written to a neighbouring slot would be noticed.
    test.m_pParams3 = new CDtbParams;
    test.m_pParams3->Add(new CDtbParam("RQ", 0.85));
    Bytes golden;
    golden.newClass(0, "CDtbTest").newClass(2, "CDtbPatient").append(PatientFields());
    golden.u16(0).u16(0).u16(0).u16(0); // first params, charts, test information, second params
    // By now the numbers up to 4 are in use: test class 1, test 2, patient class 3, patient 4.
    // Neither the params class nor the param class has been named yet, so both need full class
    // records.
    golden.newClass(0, "CDtbParams").u16(1).newClass(0, "CDtbParam").str("RQ").f64(0.85);
    golden.u16(0); // fourth params
    auto loaded = RoundTrip<CDtbTest>(test, golden);
    ASSERT_NE(loaded, nullptr);
    ExpectPatient(loaded->m_pPatient);
    EXPECT_EQ(loaded->m_pParams2, nullptr);
    ASSERT_NE(loaded->m_pParams3, nullptr);
    EXPECT_EQ(loaded->m_pParams3->GetParam(0)->m_dValue, 0.85);
    EXPECT_EQ(loaded->m_pParams4, nullptr);
}

TEST(DtbRecordsTest, TestsHoldTests)
{
    CDtbTests tests;
    tests.Add(new CDtbTest);
    Bytes golden;
    golden.newClass(0, "CDtbTests").u16(1).newClass(0, "CDtbTest");
    for (int i = 0; i < 7; ++i)
        golden.u16(0);
    auto loaded = RoundTrip<CDtbTests>(tests, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 1);
    EXPECT_NE(loaded->GetTest(0), nullptr);
}

TEST(DtbRecordsTest, PhaseIsNameThreeDoublesFourLongs)
{
    // The negative value and the largest 32-bit value show that the four longs are signed and keep
    // their full width of four bytes.
    CDtbIspaPhase phase("Warm-up", 1.0, 2.0, 3.5, 10, -20, 30, 2147483647L);
    Bytes golden;
    golden.newClass(0, "CDtbIspaPhase").str("Warm-up").f64(1.0).f64(2.0).f64(3.5);
    golden.i32(10).i32(-20).i32(30).i32(2147483647);
    auto loaded = RoundTrip<CDtbIspaPhase>(phase, golden);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "Warm-up");
    EXPECT_EQ(loaded->m_dValues[2], 3.5);
    EXPECT_EQ(loaded->m_lValues[1], -20);
    EXPECT_EQ(loaded->m_lValues[3], 2147483647);
}

TEST(DtbRecordsTest, PhasedTestIsPhasesThenPatient)
{
    // The object is itself the array of phases. The array part is archived first, count and
    // elements, and the patient follows as one more reference outside the count.
    CDtbIspaTest ispa;
    ispa.Add(new CDtbIspaPhase("Load", 0.5, 0.0, 0.0, 1, 2, 3, 4));
    ispa.m_pPatient = MakePatient();
    Bytes golden;
    golden.newClass(0, "CDtbIspaTest").u16(1).newClass(0, "CDtbIspaPhase").str("Load").f64(0.5).f64(0.0).f64(0.0);
    golden.i32(1).i32(2).i32(3).i32(4).newClass(2, "CDtbPatient").append(PatientFields());
    auto loaded = RoundTrip<CDtbIspaTest>(ispa, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 1);
    EXPECT_EQ(loaded->GetPhase(0)->m_strName, "Load");
    EXPECT_EQ(loaded->GetTests(0), nullptr); // a phase is no set of tests
    ExpectPatient(loaded->m_pPatient);
}

TEST(DtbRecordsTest, PlainArrayTakesAnyDatabaseRecord)
{
    CDtbObArray array;
    array.Add(new CDtbParam("SpO2", 97.0));
    Bytes golden;
    golden.newClass(0, "CDtbObArray").u16(1).newClass(0, "CDtbParam").str("SpO2").f64(97.0);
    auto loaded = RoundTrip<CDtbObArray>(array, golden);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 1);
    // Elements of a plain array come back as base pointers, so the class is checked at run time.
    EXPECT_TRUE(loaded->GetAt(0)->IsKindOf(RUNTIME_CLASS(CDtbParam)));
}

// ------------------------------------------------------------------------------ refused input

TEST(DtbRecordsTest, RefusesArchivesThatDoNotFit)
{
    // The fields are complete and correct, so the schema number alone can cause the refusal.
    Bytes patientSchema1;
    patientSchema1.newClass(1, "CDtbPatient").append(PatientFields());

    Bytes paramAsTestPatient;
    // The parameter stands in the patient's slot. Six null tags fill the remaining slots, so the
    // record has the right shape apart from the class of its first member.
    paramAsTestPatient.newClass(0, "CDtbTest").newClass(0, "CDtbParam").str("HR").f64(1.0);
    for (int i = 0; i < 6; ++i)
        paramAsTestPatient.u16(0);

    Bytes patientAsTest;
    patientAsTest.newClass(2, "CDtbPatient").append(PatientFields());

    Bytes chartInParams;
    chartInParams.newClass(0, "CDtbParams").u16(1).newClass(0, "CDtbChart").u16(0);

    // The second element refers back to the first (object number 4): it would have two owners.
    Bytes sharedElement;
    sharedElement.newClass(0, "CDtbParams").u16(2).newClass(0, "CDtbParam").str("HR").f64(1.0).u16(4);

    // Two billion elements announced in a few bytes: refused before anything is allocated.
    Bytes hugeCount;
    hugeCount.newClass(0, "CDtbParams").u16(0xFFFF).u32(0x7FFFFFFF).u16(0);

    Bytes testInfoSchema0;
    // One word follows where the fields need far more. Getting badSchema and not endOfFile means
    // the schema is judged before the fields are read.
    testInfoSchema0.newClass(0, "CDtbTestInfo").u16(0);

    // A plain array takes database records only: a framework array in it would own nothing.
    Bytes foreignInPlainArray;
    foreignInPlainArray.newClass(0, "CDtbObArray").u16(1).newClass(0, "CObArray").u16(1);
    foreignInPlainArray.newClass(0, "CDtbParam").str("HR").f64(1.0);

    // Each is read as a test where one is expected (the extraction operator), else as any record.
    struct Case {
        const char* what;
        // A reference to one of the buffers above, which live until the test ends.
        const Bytes& bytes;
        bool asTest;
        int cause;
    };
    const Case cases[] = {
        {"patient of schema 1", patientSchema1, false, CArchiveException::badSchema},
        {"test information of schema 0", testInfoSchema0, false, CArchiveException::badSchema},
        {"named value where a test keeps its patient", paramAsTestPatient, true, CArchiveException::badClass},
        {"patient where a test is read", patientAsTest, true, CArchiveException::badClass},
        {"chart among named values", chartInParams, false, CArchiveException::badClass},
        {"element referred to twice", sharedElement, false, CArchiveException::badIndex},
        {"count beyond the bytes", hugeCount, false, CArchiveException::endOfFile},
        {"framework array in a plain array", foreignInPlainArray, false, CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadCause(c.bytes.data(),
                            [&](CArchive& ar) {
                                if (c.asTest) {
                                    CDtbTest* test = nullptr;
                                    // The typed read checks the outermost class. A patient fails
                                    // there at once, while a test holding a parameter passes and
                                    // fails at its first member.
                                    ar >> test;
                                    delete test;
                                } else {
                                    // A null class accepts any record at the top, so a badClass
                                    // here has to come from the container checking its elements.
                                    // The delete frees the object should a read succeed against
                                    // expectation.
                                    delete ar.ReadObject(nullptr);
                                }
                            }),
                  c.cause);
    }
}

TEST(DtbRecordsTest, PatientOfSchema1IsRefusedWhereverItIsRead)
{
    CDtbPatient* patient = nullptr;
    Bytes golden;
    golden.newClass(1, "CDtbPatient").append(PatientFields());
    // The test above reads this record with no class named; here the patient's own extraction
    // operator reads it. The exception comes before the assignment, so the pointer stays null and
    // there is nothing to delete.
    EXPECT_EQ(LoadCause(golden.data(), [&](CArchive& ar) { ar >> patient; }), CArchiveException::badSchema);
    EXPECT_EQ(patient, nullptr);
}

// ----------------------------------------------------------------------------- the accessors

namespace {

// Shared by all Counted types, so each check sets it to 0 before it creates its objects.
int g_deleted = 0;

template <class Record>
struct Counted : Record {
    // Runs when the owner deletes the object through a pointer to Record. The override compiles
    // only while Record's destructor is virtual, which such a delete needs.
    ~Counted() override { ++g_deleted; }
};

} // namespace

TEST(DtbRecordsTest, ArraysAndTestsDeleteWhatTheyOwn)
{
    g_deleted = 0;
    {
        // The inner block destroys the array before the count is checked. The null element between
        // the two others must not disturb the deletion.
        CDtbParams params;
        params.Add(new Counted<CDtbParam>);
        params.Add(nullptr);
        params.Add(new Counted<CDtbParam>);
    }
    EXPECT_EQ(g_deleted, 2);

    g_deleted = 0;
    {
        CDtbTest test;
        test.m_pPatient = new Counted<CDtbPatient>;
        // The containers are left empty, so the seven counted are the members themselves, one for
        // each pointer the test owns.
        test.m_pParams1 = new Counted<CDtbParams>;
        test.m_pCharts = new Counted<CDtbCharts>;
        test.m_pTestInfo = new Counted<CDtbTestInfo>;
        test.m_pParams2 = new Counted<CDtbParams>;
        test.m_pParams3 = new Counted<CDtbParams>;
        test.m_pParams4 = new Counted<CDtbParams>;
    }
    EXPECT_EQ(g_deleted, 7);

    g_deleted = 0;
    {
        CDtbIspaTest ispa;
        ispa.Add(new Counted<CDtbIspaPhase>);
        ispa.m_pPatient = new Counted<CDtbPatient>;
    }
    EXPECT_EQ(g_deleted, 2);
}

TEST(DtbRecordsTest, ParamIndexIsTheFirstExactName)
{
    CDtbParams params;
    // The name VO2 occurs at 1 and at 3, and the lower index must win. A different case, a mere
    // prefix and a missing name all give -1.
    for (const char* name : {"HR", "VO2", "VE", "VO2"})
        params.Add(new CDtbParam(name, 0.0));
    EXPECT_EQ(params.GetParamIndex("VO2"), 1);
    EXPECT_EQ(params.GetParamIndex("VE"), 2);
    EXPECT_EQ(params.GetParamIndex("vo2"), -1);
    EXPECT_EQ(params.GetParamIndex("VO"), -1);
    EXPECT_EQ(params.GetParamIndex("RQ"), -1);
}

TEST(DtbRecordsTest, ChartCountsSamplesOfEightBytes)
{
    struct Case {
        int count;
        int bytes;
    };
    // A negative count is treated as 0. Three samples take 3 * 8 = 24 bytes.
    for (Case c : {Case{0, 0}, Case{-5, 0}, Case{1, 8}, Case{3, 24}}) {
        SCOPED_TRACE(c.count);
        CDtbChart made(c.count);
        EXPECT_EQ(made.GetSize(), c.bytes);
        // Starting from 7 samples, or 56 bytes, makes each case shrink a filled chart, where the
        // constructor starts from nothing.
        CDtbChart set(7);
        set.SetSampleCount(c.count);
        EXPECT_EQ(set.GetSize(), c.bytes);
        EXPECT_EQ(set.GetSampleCount(), c.bytes / 8);
    }
    EXPECT_EQ(CDtbChart::GetSampleSize(), 8);

    // A sample's floats lie at its own eight bytes.
    CDtbChart chart(3);
    chart.GetSample(2)[1] = 1.0f;
    const float one = 1.0f;
    // Sample 2 starts at byte 2 * 8 = 16, so its second float is at 20. Byte 16 belongs to its
    // first float and is still 0.
    EXPECT_EQ(std::memcmp(chart.GetData() + 20, &one, 4), 0);
    EXPECT_EQ(chart.GetData()[16], 0);
}

TEST(DtbRecordsTest, LoadingReplacesWhatATestHeld)
{
    Bytes golden;
    golden.newClass(0, "CDtbTest");
    for (int i = 0; i < 7; ++i)
        golden.u16(0);
    g_deleted = 0;
    CDtbTest test;
    test.m_pPatient = new Counted<CDtbPatient>;
    // The class record names the class as it is read; the object itself is this one.
    LoadWith(golden.data(), [&](CArchive& ar) {
        // Reading the class record first leaves the archive at the seven null tags, where
        // Serialize expects to start.
        ar.ReadClass(RUNTIME_CLASS(CDtbTest));
        test.Serialize(ar);
    });
    // The test object is still alive here, so the one deletion comes from loading and not from its
    // destructor.
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(test.m_pPatient, nullptr);
}
