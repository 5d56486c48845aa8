/*
 * These tests hold the patient record to its rules: field validation and normalisation, age
 * calculation, names in different languages, the archive layout and reading a patient out of a
 * file. Most cases start from one acceptable record and change a single field, so that a failure
 * points at that field. The archive tests work on bytes put together by hand: a shared builder
 * writes the common part of a stored patient, each test appends its own ending, and a shared check
 * compares the loaded fields. The same bytes serve as the expected output when a record is stored,
 * so builder and check have to change together. The interface language is global to the program,
 * so a test that expects texts sets it first.
 */
#include "patient/PatientData.h"

#include "core/Exceptions.h"
#include "core/File.h"
#include "core/Resources.h"
#include "parameters/TestInfo.h"
#include "platform/core/ArchiveBytes.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

namespace {

// Passes validation under the full mask and is already in normal form, so Valid() gives 1 without
// a Validate() before it. The table tests depend on both. Sex, patient code and identifier keep
// the constructor's values.
CPatientData GoodPatient()
{
    CPatientData p;
    p.m_strLastName = "Kowalski";
    p.m_strFirstName = "Jan";
    p.m_dateOfBirth.SetDate(1960, 7, 5);
    p.m_nHeight = 180;
    p.m_dWeight = 80.5;
    return p;
}

// The archive creates the object while reading and hands back a raw pointer, which the caller owns
// from here on. A stored null object therefore comes back as an empty unique_ptr.
std::unique_ptr<CPatientData> LoadPatient(const Bytes& bytes)
{
    CPatientData* p = nullptr;
    LoadWith(bytes.data(), [&](CArchive& ar) { ar >> p; });
    return std::unique_ptr<CPatientData>(p);
}

// Items 1-7 of a stored patient: Kowalski Jan, code "K1", born 1960-07-05, 180 cm, 80.5 kg, female.
Bytes PatientBody(unsigned schema)
{
    // The order of these calls is the file layout. The i32(0) before the date is its status,
    // valid. The body stops after the identifier, so a caller must append the test information: a
    // null tag or an object for schemas 2 and 3, loose values for schema 1.
    return Bytes()
        .newClass(schema, "CPatientData")
        .i32(17)
        .str("Kowalski")
        .str("Jan")
        .str("K1")
        .i32(0)
        .f64(DATE(COleDateTime(1960, 7, 5, 0, 0, 0)))
        .u16(180)
        .f64(80.5)
        .i32(1)
        .str("ID-9");
}

// Mirrors the values in PatientBody one by one, including the patient code, which is read through
// its getter.
void ExpectBody(const CPatientData& p)
{
    EXPECT_EQ(p.m_lPatientID, 17);
    EXPECT_EQ(p.m_strLastName, "Kowalski");
    EXPECT_EQ(p.m_strFirstName, "Jan");
    EXPECT_EQ(p.GetPatientCode(), "K1");
    EXPECT_EQ(p.m_dateOfBirth, COleDateTime(1960, 7, 5, 0, 0, 0));
    EXPECT_EQ(p.m_nHeight, 180);
    EXPECT_EQ(p.m_dWeight, 80.5);
    EXPECT_TRUE(p.IsFemale());
    EXPECT_EQ(p.m_strIdentifier, "ID-9");
}

} // namespace

TEST(PatientData, ValidateTable)
{
    // The mask selects the fields to check, and the expected value is the combination of bits for
    // the fields that fail.
    struct Case {
        const char* what;
        void (*change)(CPatientData&);
        int mask;
        int expected;
    };
    // Heights 29 and 251 fail while 30 passes; weight 0.9 fails and 200 still passes. Mask 0xFD is
    // 0xFF without the bit 0x02, so the bad first name goes unreported there. NaN compares false
    // with both limits, so a check written as "too small or too large" would let it through. The
    // last row shows that failures are added up instead of stopping at the first one.
    const Case cases[] = {
        {"good record", [](CPatientData&) {}, 0xFF, 0},
        {"blank in last name", [](CPatientData& p) { p.m_strLastName = "Ko walski"; }, 0xFF, CPatientData::LastName},
        {"sign in first name", [](CPatientData& p) { p.m_strFirstName = "Jan!"; }, 0xFF, CPatientData::FirstName},
        {"first name not asked", [](CPatientData& p) { p.m_strFirstName = "Jan!"; }, 0xFD, 0},
        {"null birth date", [](CPatientData& p) { p.m_dateOfBirth.SetStatus(COleDateTime::null); }, 0xFF, CPatientData::BirthDate},
        {"height 29", [](CPatientData& p) { p.m_nHeight = 29; }, 0xFF, CPatientData::Height},
        {"height 30", [](CPatientData& p) { p.m_nHeight = 30; }, 0xFF, 0},
        {"height 251", [](CPatientData& p) { p.m_nHeight = 251; }, 0xFF, CPatientData::Height},
        {"weight 0.9", [](CPatientData& p) { p.m_dWeight = 0.9; }, 0xFF, CPatientData::Weight},
        {"weight 200", [](CPatientData& p) { p.m_dWeight = 200; }, 0xFF, 0},
        {"weight NaN", [](CPatientData& p) { p.m_dWeight = std::nan(""); }, 0xFF, CPatientData::Weight},
        {"several", [](CPatientData& p) { p.m_nHeight = 0; p.m_dWeight = 0; }, 0xFF, CPatientData::Height | CPatientData::Weight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPatientData p = GoodPatient();
        c.change(p);
        // Copied after the change, so the comparison below is with the bad record and not with the
        // good one.
        const CPatientData before(p);
        EXPECT_EQ(p.Validate(c.mask), c.expected);
        // Only failing cases are compared, because a successful validation may rewrite fields, as
        // the next test shows.
        if (c.expected != 0) {
            // A failed validation leaves the record alone.
            EXPECT_TRUE(p == before);
            EXPECT_EQ(p.m_nHeight, before.m_nHeight);
            // NaN is not equal to itself, so the NaN row needs the second half of this condition.
            EXPECT_TRUE(p.m_dWeight == before.m_dWeight || (std::isnan(p.m_dWeight) && std::isnan(before.m_dWeight)));
        }
    }
}

TEST(PatientData, ValidateNormalises)
{
    CPatientData fresh;
    fresh.m_nSex = 5;
    // Height, weight and birth date are not set here, yet mask 0 reports nothing. The sex is
    // corrected even so: 5 becomes 1.
    EXPECT_EQ(fresh.Validate(0), 0);
    EXPECT_EQ(fresh.m_nSex, 1);
    EXPECT_EQ(fresh.m_nHeight, 0) << "mask 0 touches only the sex";

    CPatientData lower = GoodPatient();
    lower.m_strLastName = "kowalski";
    // Valid() asks whether the record is already in its final form, while Validate() brings it
    // there. A lower-case name therefore fails the first, passes the second with no error bit, and
    // then passes the first as well.
    EXPECT_EQ(lower.Valid(), 0);
    EXPECT_EQ(lower.Validate(0xFF), 0);
    EXPECT_EQ(lower.m_strLastName, "Kowalski");
    EXPECT_EQ(lower.Valid(), 1);

    CPatientData longName = GoodPatient();
    // Excess length is cut, not reported: 31 letters and 40 digits both end up as 30 characters,
    // and Validate() still returns 0.
    longName.m_strLastName = CString('a', 31);
    longName.m_strIdentifier = CString('9', 40);
    EXPECT_EQ(longName.Valid(), 0);
    EXPECT_EQ(longName.Validate(0xFF), 0);
    EXPECT_EQ(longName.m_strLastName.GetLength(), 30);
    EXPECT_EQ(longName.m_strIdentifier.GetLength(), 30);
}

TEST(PatientData, ValidTable)
{
    EXPECT_EQ(CPatientData().Valid(), 0) << "a new record has no birth date, height or weight";
    EXPECT_EQ(GoodPatient().Valid(), 1);
    CPatientData heavy = GoodPatient();
    // One above 200, the largest weight that the validation table accepts.
    heavy.m_dWeight = 201;
    EXPECT_EQ(heavy.Valid(), 0);
    CPatientData spaced = GoodPatient();
    spaced.m_strFirstName = " Jan";
    EXPECT_EQ(spaced.Valid(), 0) << "the name is not yet in proper form";
}

TEST(PatientData, AgeAtDate)
{
    CPatientData p = GoodPatient(); // born 1960-07-05
    struct Case {
        COleDateTime date;
        int age;
    };
    // On 4 July 1990 the year difference is 30 but the birthday has not come, so the age is 29; a
    // day later it is 30. The time of day does not matter. The day before birth gives -1, the same
    // value as a missing date, so a caller can't tell these two apart.
    const Case cases[] = {
        {COleDateTime(1990, 7, 4, 12, 0, 0), 29},
        {COleDateTime(1990, 7, 5, 0, 0, 0), 30},
        {COleDateTime(1990, 6, 30, 0, 0, 0), 29},
        {COleDateTime(1990, 8, 1, 0, 0, 0), 30},
        {COleDateTime(1960, 7, 5, 0, 0, 0), 0},
        {COleDateTime(1960, 7, 4, 0, 0, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.GetAgeAtDate(c.date), c.age) << c.date.Format("%Y-%m-%d");
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    EXPECT_EQ(p.GetAgeAtDate(nullDate), -1);
    EXPECT_EQ(CPatientData().GetAgeAtDate(COleDateTime(1990, 1, 1, 0, 0, 0)), -1);

    // Without test information there is no test date, which also gives -1.
    EXPECT_EQ(p.GetAgeAtTest(), -1);
    auto* info = new CTestInfo;
    info->m_testDate = COleDateTime(2000, 7, 5, 0, 0, 0);
    // The record takes over the object, so the test does not delete it. The test date is the 40th
    // birthday.
    p.SetTestInfo(info);
    EXPECT_EQ(p.GetAgeAtTest(), 40);
}

TEST(PatientData, AgeWithinRange)
{
    CPatientData p = GoodPatient();
    // The age grows with the calendar, so the ranges below are built around it and not written as
    // fixed numbers.
    const int age = p.GetAge();
    // With an age of 0 the range 0..age - 1 would be reversed, and a reversed range throws.
    ASSERT_GT(age, 0);
    EXPECT_EQ(p.AgeWithinRange(0, age), 1);
    EXPECT_EQ(p.AgeWithinRange(age, age), 1);
    EXPECT_EQ(p.AgeWithinRange(0, age - 1), 0);
    EXPECT_EQ(p.AgeWithinRange(age + 1, age + 10), 0);
    // A negative lower bound and a reversed range are errors of the caller, answered with an
    // exception and not with 0.
    for (auto [min, max] : {std::pair{-1, 10}, std::pair{10, 5}}) {
        try {
            p.AgeWithinRange(min, max);
            ADD_FAILURE() << min << ".." << max << " did not throw";
        } catch (CNotSupportedException* e) {
            // The exception is thrown as a pointer in the MFC manner, so the handler has to
            // release it.
            e->Delete();
        }
    }
}

TEST(PatientData, AgeUnitTable)
{
    Resources::SetLanguage(Resources::Polish);
    // Polish takes "rok" for 1 alone, "lata" when the last digit is 2 to 4, and "lat" otherwise.
    // The numbers 12 to 14 are the exception and take "lat": 22 and 104 give "lata", but 12 and 14
    // do not, and 21 does not go back to "rok".
    const struct {
        int age;
        const char* unit;
    } cases[] = {{1, "rok"}, {2, "lata"}, {5, "lat"}, {12, "lat"}, {22, "lata"}, {21, "lat"}, {0, "lat"}, {14, "lat"}, {104, "lata"}};
    for (auto c : cases) {
        CString expected(c.unit);
        // The resource texts are UTF-8 in the script and Windows-1250 in the program; these are ASCII.
        EXPECT_EQ(CPatientData::GetAgeUnit(c.age), expected) << c.age;
    }
    Resources::SetLanguage(Resources::English);
    EXPECT_EQ(CPatientData::GetAgeUnit(1), "year");
    EXPECT_EQ(CPatientData::GetAgeUnit(3), "years");
}

TEST(PatientData, NamesAndSex)
{
    CPatientData p = GoodPatient();
    EXPECT_EQ(p.GetName(), "Jan Kowalski");
    // The order of the two names follows the current language; Hungarian puts the family name
    // first.
    Resources::SetLanguage(Resources::Hungarian);
    EXPECT_EQ(p.GetName(), "Kowalski Jan");
    Resources::SetLanguage(Resources::English);
    p.SetSex("F");
    EXPECT_EQ(p.GetSex(), "F");
    EXPECT_EQ(p.GetLongSex(), "Female");
    // The comparison is case-sensitive, and a text other than "F" counts as male here.
    p.SetSex("f");
    EXPECT_EQ(p.GetSex(), "M");
    EXPECT_EQ(p.GetLongSex(), "Male");
    p.SetFemale(7);
    EXPECT_TRUE(p.IsFemale());
}

TEST(PatientData, ArchiveSchemasByHand)
{
    const COleDateTime testDate(2004, 3, 3, 9, 5, 7);
    // Schemas 2 and 3 end with the test information as an object.
    for (unsigned schema : {2u, 3u}) {
        SCOPED_TRACE(schema);
        // The nested object carries its own class name and schema number, independent of the
        // patient's schema.
        Bytes b = PatientBody(schema).newClass(6, "CTestInfo").str("Torvi_Online").i32(0).f64(DATE(testDate)).str("").u16(0).u16(0);
        auto p = LoadPatient(b);
        ExpectBody(*p);
        ASSERT_NE(p->GetTestInfo(), nullptr);
        EXPECT_EQ(p->GetTestInfo()->m_strTestKind, "Torvi_Online");
        EXPECT_EQ(p->GetTestInfo()->m_testDate, testDate);
        // A zero tag is a null object in an archive, so the patient loads without test
        // information.
        EXPECT_TRUE(LoadPatient(PatientBody(schema).u16(0))->GetTestInfo() == nullptr);
    }
    // Schema 1 keeps the test date and kind loose.
    auto withTest = LoadPatient(PatientBody(1).i32(0).f64(DATE(testDate)).str("Spiro"));
    ExpectBody(*withTest);
    ASSERT_NE(withTest->GetTestInfo(), nullptr);
    EXPECT_EQ(withTest->GetTestInfo()->m_strTestKind, "Spiro");
    // A test kind alone is enough to create the test information; its date then stays null. When
    // the kind is empty too, as two lines below, no object is created.
    auto kindOnly = LoadPatient(PatientBody(1).i32(COleDateTime::null).f64(0).str("Spiro"));
    ASSERT_NE(kindOnly->GetTestInfo(), nullptr);
    EXPECT_EQ(kindOnly->GetTestInfo()->m_testDate.GetStatus(), COleDateTime::null);
    EXPECT_EQ(LoadPatient(PatientBody(1).i32(COleDateTime::null).f64(0).str(""))->GetTestInfo(), nullptr);

    // 0 and 4 lie just outside the accepted schemas 1 to 3.
    for (unsigned schema : {0u, 4u})
        EXPECT_EQ(LoadCause(PatientBody(schema).u16(0).data(), [](CArchive& ar) { CPatientData* p = nullptr; ar >> p; delete p; }),
                  CArchiveException::badSchema)
            << schema;
    // The stream holds a well-formed object of another class, so the failure comes from the class
    // check and not from the data.
    EXPECT_EQ(LoadCause(Bytes().newClass(6, "CTestInfo").str("x").i32(0).f64(0).str("").u16(0).u16(0).data(),
                        [](CArchive& ar) { CPatientData* p = nullptr; ar >> p; delete p; }),
              CArchiveException::badClass);
}

TEST(PatientData, StoresTheLayoutAndCopiesDeep)
{
    CPatientData p = GoodPatient();
    p.m_lPatientID = 17;
    p.m_strFirstName = "Jan";
    // The patient code is kept in m_strMiddleName: "K1" set here has to appear where PatientBody
    // writes the code.
    p.m_strMiddleName = "K1";
    p.m_dateOfBirth = COleDateTime(1960, 7, 5, 0, 0, 0);
    p.m_nHeight = 180;
    p.m_dWeight = 80.5;
    p.SetFemale(1);
    p.m_strIdentifier = "ID-9";
    // Compares byte for byte. Records are written with schema 2, although 3 can be read as well.
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar.WriteObject(&p); }), PatientBody(2).u16(0).data());

    auto* info = new CTestInfo;
    info->m_strTestKind = "Torvi_Online";
    p.SetTestInfo(info);
    const auto stored = StoreWith([&](CArchive& ar) { ar.WriteObject(&p); });
    auto loaded = LoadPatient(Bytes().raw(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size())));
    ASSERT_NE(loaded->GetTestInfo(), nullptr);
    EXPECT_NE(loaded->GetTestInfo(), info);
    CPatientData copy(*loaded);
    EXPECT_NE(copy.GetTestInfo(), loaded->GetTestInfo());
    // The original goes first, so a copy that merely shared the pointer would now refer to a
    // deleted object.
    loaded.reset();
    EXPECT_EQ(copy.GetTestInfo()->m_strTestKind, "Torvi_Online");
    // Assigning a record without test information must also drop what the target held before.
    copy = GoodPatient();
    EXPECT_EQ(copy.GetTestInfo(), nullptr);
}

class ExtractPatient : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::vector<BYTE>& bytes)
    {
        const std::string path = m_dir.file(name);
        // Binary mode keeps bytes with the value 10 from being expanded on Windows. The temporary
        // stream closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    TempDir m_dir;
};

TEST_F(ExtractPatient, GoodFileWithAndWithoutTestInfo)
{
    // The 100 extra bytes stand for further data behind the patient, which must not disturb the
    // reading.
    const Bytes withInfo = PatientBody(2).newClass(6, "CTestInfo").str("Torvi_Online").i32(0).f64(40000).str("").u16(0).u16(0).fill(0x55, 100);
    const std::string path = Write("test.vmr", withInfo.data());
    std::unique_ptr<CPatientData> p(ExtractPatientFromFile(path.c_str(), 0, 1, 1));
    ASSERT_NE(p, nullptr);
    ExpectBody(*p);
    EXPECT_NE(p->GetTestInfo(), nullptr);
    // With 0 as third argument the test information is left out of the result, although the file
    // has it. With 1 it is required: the file without it gives null below.
    p.reset(ExtractPatientFromFile(path.c_str(), 0, 0, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTestInfo(), nullptr);

    const std::string noInfo = Write("noinfo.vmr", PatientBody(2).u16(0).data());
    EXPECT_EQ(ExtractPatientFromFile(noInfo.c_str(), 0, 1, 2), nullptr);
    p.reset(ExtractPatientFromFile(noInfo.c_str(), 0, 0, 2));
    EXPECT_NE(p, nullptr);
}

TEST_F(ExtractPatient, TruncatedAndGarbageFilesGiveNull)
{
    // With showErrors each failure is also told; the boxes are answered here.
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    const std::vector<BYTE> full = PatientBody(2).u16(0).data();
    // Cuts the file at each length from 0 up to one byte short, so even a missing half of the
    // final null tag must be noticed.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::string path = Write("cut.vmr", std::vector<BYTE>(full.begin(), full.begin() + long(n)));
        EXPECT_EQ(ExtractPatientFromFile(path.c_str(), 1, 0, 2), nullptr) << n << " bytes";
    }
    // In the last entry 0xFF and then 0xFFFF announce ever wider length fields, and the length
    // itself claims 2147483647 characters that do not follow.
    const std::vector<std::vector<BYTE>> garbage = {
        Bytes().fill(0xFF, 64).data(),
        Bytes().u16(0xFFFF).u16(2).u16(0xFFFF).fill('A', 10).data(),   // a class name longer than the file
        Bytes().u16(0xFFFF).u16(2).u16(12).raw("CPatientDatX").data(), // an unknown class
        PatientBody(2).u16(0x8001).data(),                             // a reference to nothing read
        Bytes().newClass(2, "CPatientData").i32(1).u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF).data(), // huge string
    };
    for (size_t i = 0; i < garbage.size(); ++i) {
        const std::string path = Write("garbage.vmr", garbage[i]);
        EXPECT_EQ(ExtractPatientFromFile(path.c_str(), 0, 0, 2), nullptr) << i;
    }
    EXPECT_EQ(ExtractPatientFromFile(m_dir.file("missing.vmr").c_str(), 1, 0, 1), nullptr);
    EXPECT_EQ(ExtractPatientFromFile(nullptr, 0, 0, 1), nullptr);
}
