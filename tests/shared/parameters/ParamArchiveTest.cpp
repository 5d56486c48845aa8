// Archives of the parameter records, assembled by hand from their layouts.
#include "shared/parameters/TolmarApp.h"

#include "core/File.h"
#include "parameters/Param.h"
#include "parameters/ParamArray.h"
#include "parameters/ParamMap.h"
#include "parameters/ParamPred.h"
#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"
#include "parameters/TestIds.h"
#include "parameters/TestInfo.h"
#include "platform/core/ArchiveBytes.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr double A = -1e-100; // the no-value marker

// Reads through a pointer, so the class record in the bytes decides which class is made, and T
// need only be that class or a base of it. The caller owns the result.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes)
{
    T* p = nullptr;
    LoadWith(bytes, [&](CArchive& ar) { ar >> p; });
    return std::unique_ptr<T>(p);
}

// The cause of the archive exception that loading a T from bytes throws, -1 for none.
template <class T>
int LoadObjectCause(const std::vector<BYTE>& bytes)
{
    // The loaded object is a temporary, freed at once; only the exception matters here.
    return ArchiveCause([&] { LoadObject<T>(bytes); });
}

// Stores through a pointer as well, which puts the class record (schema and class name) ahead of
// the fields. The expected bytes therefore start with newClass.
std::vector<BYTE> StoreObject(const CObject* p)
{
    return StoreWith([&](CArchive& ar) { ar << p; });
}

// The header of a CParam record of 'schema' as it is written: the fields the schema has.
Bytes ParamHeader(const char* className, unsigned schema, const char* testId, BYTE valid, LONG precision, DWORD status)
{
    // Each later schema appended one field: schema 1 ends after the test id, schema 3 has the
    // valid byte and the precision but no status. Arguments for fields the schema lacks are
    // ignored, so a caller may pass telling values for them.
    Bytes b;
    b.newClass(schema, className).str(testId);
    if (schema >= 2)
        b.u8(valid);
    if (schema >= 3)
        b.i32(precision);
    if (schema >= 4)
        b.u32(status);
    return b;
}

} // namespace

TEST(ParamTest, TheNoValueMarkerIsOneExactBitPattern)
{
    // The exact bits matter because an unbound record writes a missing value to the archive as
    // this very double; with another marker, old records would read back as holding values.
    EXPECT_EQ(std::bit_cast<uint64_t>(CParam::Absent()), 0xAB2BFF2EE48E0530ull);
    CParam p(3);
    EXPECT_EQ(std::bit_cast<uint64_t>(p.GetAt(1)), 0xAB2BFF2EE48E0530ull);
    // Same magnitude as the marker but positive, so it counts as a value.
    p.SetAt(0, 1e-100);
    p.SetAt(1, std::bit_cast<double>(0xAB2BFF2EE48E0531ull)); // the next double is a value
    EXPECT_TRUE(p.Has(0));
    EXPECT_TRUE(p.Has(1));
    EXPECT_FALSE(p.Has(2));
    // Indexes 3 and -1 lie outside the three values; Has answers false for them instead of
    // failing.
    EXPECT_FALSE(p.Has(3));
    EXPECT_FALSE(p.Has(-1));
}

TEST(ParamTest, PrecisionRoundingAndReset)
{
    CParam p(4);
    // Precision is capped at 15, so 20 is taken as 15.
    p.SetPrecision(20);
    EXPECT_EQ(p.GetPrecision(), 15);
    p.SetPrecision(1);
    p.SetAt(0, 1.25);
    p.SetAt(1, 2.3456);
    // -1 means the record's own precision, here 1, so 2.3456 becomes 2.3. SetAtRound below is
    // given its own precision instead: 9.876 at 2 places becomes 9.88. Rounding must leave a
    // missing value missing, not turn the tiny marker into 0.
    p.Round(-1);
    EXPECT_DOUBLE_EQ(p.GetAt(1), 2.3);
    EXPECT_TRUE(CParam::IsAbsent(p.GetAt(2)));
    p.SetAtRound(3, 9.876, 2);
    EXPECT_DOUBLE_EQ(p.GetAt(3), 9.88);

    p.SetNext(new CParam(2));
    p.GetNext()->SetAt(0, 5);
    // false clears this record alone; true goes on to the record chained behind it.
    p.Reset(false);
    EXPECT_FALSE(p.Has(1));
    EXPECT_TRUE(p.GetNext()->Has(0));
    p.Reset(true);
    EXPECT_FALSE(p.GetNext()->Has(0));
}

TEST(ParamTest, AnUnboundRecordStoresItsValuesFromTheLast)
{
    CParam p(3);
    p.SetAt(0, 1);
    p.SetAt(1, 2);
    p.SetAt(2, 3);
    p.SetPrecision(3);
    p.SetValidFlag(true);
    p.SetStatus(0x01020304);
    // An empty test id means there is no template to name the values, so they go by position: the
    // count 3, then 3, 2, 1 from the last index down to the first. A change of this order would
    // silently reverse the values of stored records.
    const Bytes expected = Bytes(ParamHeader("CParam", 4, "", 1, 3, 0x01020304)).u16(3).f64(3).f64(2).f64(1);
    EXPECT_EQ(StoreObject(&p), expected.data());

    auto back = LoadObject<CParam>(expected.data());
    ASSERT_EQ(back->GetSize(), 3);
    EXPECT_EQ(back->GetAt(0), 1);
    EXPECT_EQ(back->GetAt(2), 3);
    // The empty id in the archive comes back as a null pointer, not as an empty string.
    EXPECT_EQ(back->GetTestID(), nullptr);
    EXPECT_EQ(back->GetStatus(), 0x01020304u);
}

TEST(ParamTest, EverySchemaOfAnUnboundRecordReads)
{
    struct Case {
        unsigned schema;
        bool valid;
        int precision;
        UINT status;
    };
    // Fields a schema lacks take valid = true and precision 2.
    const Case cases[] = {{1, true, 2, 0}, {2, false, 2, 0}, {3, false, 7, 0}, {4, false, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // The header is always offered valid 0, precision 7 and status 9, none of which equals the
        // default for a missing field. Schema 2, for example, must give valid = false from the
        // bytes but precision 2 and status 0 from the defaults. The values 20, 10 land at indexes
        // 1 and 0.
        auto p = LoadObject<CParam>(Bytes(ParamHeader("CParam", c.schema, "", 0, 7, 9)).u16(2).f64(20).f64(10).data());
        EXPECT_EQ(p->IsValid(), c.valid);
        EXPECT_EQ(p->GetPrecision(), c.precision);
        EXPECT_EQ(p->GetStatus(), c.status);
        ASSERT_EQ(p->GetSize(), 2);
        EXPECT_EQ(p->GetAt(0), 10);
        EXPECT_EQ(p->GetAt(1), 20);
    }
    // 0 and 5 are the nearest numbers outside the readable range of 1 to 4.
    for (unsigned schema : {0u, 5u}) {
        EXPECT_EQ(LoadObjectCause<CParam>(ParamHeader("CParam", schema, "", 1, 2, 0).u16(0).data()),
                  CArchiveException::badSchema)
            << schema;
    }
}

TEST_F(TolmarAppTest, ABoundRecordTravelsByKeys)
{
    // A bound record takes its size and keys from the template of its test, so the application
    // with its templates must exist before anything is loaded.
    Start(1);
    // Keys that are not in the template are dropped; template parameters without a key are absent.
    const Bytes bytes = Bytes(ParamHeader("CParam", 4, "MVV", 1, 2, 0))
                            .u16(3)
                            .str("BR")
                            .f64(81.5)
                            .str("Nothing")
                            .f64(5)
                            .str("MV")
                            .f64(100);
    auto p = LoadObject<CParam>(bytes.data());
    // The size is that of the MVV template, not the stored count of 3. MV goes to index 0 and BR
    // to index 3 whatever their order in the archive. The value after the unknown key must still
    // be consumed, or the next key would be read from the wrong place.
    ASSERT_EQ(p->GetSize(), 4);
    EXPECT_STREQ(p->GetTestID(), "MVV");
    EXPECT_EQ(p->GetAt(0), 100);
    EXPECT_FALSE(p->Has(1));
    EXPECT_FALSE(p->Has(2));
    EXPECT_EQ(p->GetAt(3), 81.5);

    // Stored again, only the present values go, each under its key.
    auto again = LoadObject<CParam>(StoreObject(p.get()));
    EXPECT_EQ(again->GetAt(0), 100);
    EXPECT_EQ(again->GetAt(3), 81.5);
    EXPECT_FALSE(again->Has(1));

    // With no value present the count is 0, yet the record loads with all ten Spiro parameters,
    // each missing. A new bound record has valid flag, precision and status 0.
    CParam empty(TID_SPIRO);
    EXPECT_EQ(StoreObject(&empty), Bytes(ParamHeader("CParam", 4, "Spiro", 0, 0, 0)).u16(0).data());
    auto emptyBack = LoadObject<CParam>(StoreObject(&empty));
    EXPECT_EQ(emptyBack->GetSize(), 10);
    EXPECT_FALSE(emptyBack->Has(0));
}

TEST_F(TolmarAppTest, ABoundRecordReadsEveryOlderSchema)
{
    Start(1);
    for (unsigned schema : {1u, 2u, 3u}) {
        SCOPED_TRACE(schema);
        // The header offers valid 0 and precision 4. Schema 1 holds neither, so the record is
        // valid with precision 2; schema 2 gives invalid and 2; schema 3 gives invalid and 4.
        auto p = LoadObject<CParam>(Bytes(ParamHeader("CParam", schema, "MVV", 0, 4, 0)).u16(1).str("MVV").f64(120).data());
        EXPECT_EQ(p->GetAt(1), 120);
        EXPECT_EQ(p->IsValid(), schema == 1);
        EXPECT_EQ(p->GetPrecision(), schema == 3 ? 4 : 2);
    }
}

TEST_F(TolmarAppTest, ATestIdWithoutATemplateIsABadIndex)
{
    Start(1);
    // NFV is a test of the second kind, so an application of kind 1 has no template for it. In an
    // array the test id follows the trials, hence the count of 0 before "Lumtar".
    EXPECT_EQ(LoadObjectCause<CParam>(ParamHeader("CParam", 4, "NFV", 1, 2, 0).u16(0).data()), CArchiveException::badIndex);
    EXPECT_EQ(LoadObjectCause<CParamArray>(Bytes().newClass(1, "CParamArray").u16(0).str("Lumtar").data()),
              CArchiveException::badIndex);
}

// Uses no fixture, so no application is running that could supply the FV template.
TEST(ParamTest, ABoundRecordWithoutAnApplicationIsNotSupported)
{
    bool notSupported = false;
    try {
        LoadObject<CParam>(ParamHeader("CParam", 4, "FV", 1, 2, 0).u16(0).data());
    } catch (CNotSupportedException* e) {
        // MFC exceptions are thrown as pointers, and the handler that ends one has to release it
        // with Delete.
        e->Delete();
        notSupported = true;
    }
    EXPECT_TRUE(notSupported);
}

TEST(ParamPredTest, ArchivesAsWrittenBeforeAndReadsBackWhatItWrites)
{
    CParamPred pred(2);
    pred.SetAt(0, 4.5);
    pred.SetAuthor(0, "ECCS");
    pred.SetStatus(7);
    pred.SetPrecision(2);
    // Schema 3 in the class record with the four header fields, as the records have always been.
    const Bytes expected = Bytes(ParamHeader("CParamPred", 3, "", 0, 2, 0)).u32(7).u16(2).f64(A).f64(4.5);
    EXPECT_EQ(StoreObject(&pred), expected.data());

    auto back = LoadObject<CParamPred>(expected.data());
    EXPECT_EQ(back->GetStatus(), 7u);
    ASSERT_EQ(back->GetSize(), 2);
    EXPECT_EQ(back->GetAt(0), 4.5);
    EXPECT_FALSE(back->Has(1));
    EXPECT_STREQ(back->GetAuthor(0), ""); // authors do not travel

    // Read where a CParam is expected, too.
    auto asParam = LoadObject<CParam>(expected.data());
    // The class named in the archive wins over the pointer type asked for.
    EXPECT_TRUE(asParam->IsKindOf(RUNTIME_CLASS(CParamPred)));
    EXPECT_EQ(asParam->GetStatus(), 7u);
}

TEST_F(TolmarAppTest, TrialsAndTestsArchiveAsCollections)
{
    Start(1);
    CParamMap map;
    // true makes the array if the test has none yet; false, as for Spiro below, only looks and
    // gives null.
    CParamArray* mvv = map.Get(TID_MVV, true);
    // A trial made by the array is already bound to the array's test, which is why its header
    // below carries "MVV".
    mvv->New()->SetAt(1, 150);
    mvv->GetParam(0)->SetValidFlag(true);
    EXPECT_EQ(map.Get(TID_SPIRO, false), nullptr);
    EXPECT_TRUE(map.Has("MVV"));

    // "MVV" occurs four times in four roles: the map's key, the trial's test id, the key of the
    // parameter at index 1, and the array's own id, which closes the array. The three counts of 1
    // are the map's tests, the array's trials and the trial's present values.
    const Bytes expected = Bytes()
                               .newClass(1, "CParamMap")
                               .u16(1)
                               .str("MVV")
                               .newClass(1, "CParamArray")
                               .u16(1)
                               .append(ParamHeader("CParam", 4, "MVV", 1, 0, 0))
                               .u16(1)
                               .str("MVV")
                               .f64(150)
                               .str("MVV");
    EXPECT_EQ(StoreObject(&map), expected.data());

    auto back = LoadObject<CParamMap>(expected.data());
    CParamArray* trials = back->Get(TID_MVV, false);
    ASSERT_NE(trials, nullptr);
    EXPECT_STREQ(trials->GetTestID(), "MVV");
    ASSERT_EQ(trials->GetSize(), 1);
    EXPECT_EQ(trials->GetParam(0)->GetAt(1), 150);

    // Once its only trial is invalid and removed, the test itself must disappear from the map
    // rather than stay as an empty array.
    trials->GetParam(0)->SetValidFlag(false);
    back->RemoveInvalid();
    EXPECT_FALSE(back->Has("MVV"));
}

TEST(SingleParamTest, AParameterFileIsTheMapsArchive)
{
    TempDir dir;
    const std::string path = dir.file("result.prm");
    const COleDateTime when(2024, 3, 5, 10, 20, 30);
    {
        // The map is serialized directly and not through a pointer, so the file opens with the
        // entry count and has no class record for the map. The i32 and f64 at the end are a
        // COleDateTime: its status, 0 for valid, then the date.
        const Bytes file = Bytes()
                               .u16(1)
                               .str("FEV1")
                               .newClass(1, "CSingleParam")
                               .str("FEV1")
                               .f64(3.25)
                               .i32(0)
                               .f64(DATE(when));
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before Read opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data().data()),
                                                    std::streamsize(file.size()));
        CSingleParamMap map;
        ASSERT_TRUE(map.Read(path.c_str()));
        EXPECT_TRUE(map.WasRead());
        CSingleParam* fev = map.GetBVParam("FEV1");
        ASSERT_NE(fev, nullptr);
        EXPECT_EQ(fev->GetParamValue(), 3.25);
        EXPECT_EQ(DATE(fev->GetParamTime()), DATE(when));

        CSingleParam vc("VC", 4.5, COleDateTime());
        // The map keeps its own copy: setting vc to 0 afterwards must not change the 4.5 it holds.
        map.SetBVParam(&vc);
        vc.SetParamValue(0);
        EXPECT_EQ(map.GetBVParam("VC")->GetParamValue(), 4.5);
        ASSERT_TRUE(map.Write(path.c_str()));
    }
    CSingleParamMap again;
    ASSERT_TRUE(again.Read(path.c_str()));
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetBVParam("VC")->GetParamValue(), 4.5);
    EXPECT_EQ(again.GetBVParam("FEV1")->GetParamValue(), 3.25);

    CSingleParamMap missing;
    // A missing file is an ordinary false, not an exception. WasRead still turns true, so it tells
    // that a read was tried, not that it succeeded.
    EXPECT_FALSE(missing.Read(dir.file("none.prm").c_str()));
    EXPECT_TRUE(missing.WasRead());
    EXPECT_FALSE(missing.Write(dir.file("no/such/folder.prm").c_str()));
}

TEST(SingleParamTest, ABrokenParameterFileIsRefusedAndLeavesTheValuesHeld)
{
    TempDir dir;
    const std::string path = dir.file("broken.prm");
    // A good first entry, then each way the second breaks the file.
    const auto file = [](const char* key, const char* name, double value, bool whole) {
        // The second entry refers to the class by tag 0x8001, the first class met in this archive,
        // since MFC writes a class name only once. With whole false the entry ends after its
        // value, without the time.
        Bytes b = Bytes().u16(2).str("FEV1").newClass(1, "CSingleParam").str("FEV1").f64(3.25).i32(0).f64(45356.0);
        b.str(key).u16(0x8001).str(name).f64(value);
        return whole ? b.i32(0).f64(45356.0) : b;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut short in its second value", file("FVC", "FVC", 4.5, false)},
        {"a value filed under another name", file("FVC", "MVV", 140.0, true)},
        {"a value that is no number", file("FVC", "FVC", std::nan(""), true)},
        {"an infinite value", file("FVC", "FVC", HUGE_VAL, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data().data()), std::streamsize(c.bytes.size()));
        CSingleParamMap map;
        CSingleParam held("VC", 4.0, COleDateTime());
        // An entry held before the read shows whether a failure touches the map.
        map.SetBVParam(&held);
        EXPECT_NE(ArchiveCause([&] { map.Read(path.c_str()); }), -1);
        // Reading is all or nothing: the count stays 1, so even the good FEV1 entry read before
        // the broken one must not arrive in the map.
        EXPECT_EQ(map.GetCount(), 1);
        ASSERT_NE(map.GetBVParam("VC"), nullptr);
        EXPECT_EQ(map.GetBVParam("VC")->GetParamValue(), 4.0);
    }
}

TEST(TestInfoTest, TypedValues)
{
    CTestInfo info;
    EXPECT_TRUE(info.SetValue(2, 5));
    EXPECT_TRUE(info.SetValue(2, 6)); // replaces
    EXPECT_FALSE(info.SetValue(101, 1.5));    // double range, but no name
    EXPECT_FALSE(info.SetValue(1, 1.5));      // named, but an integer
    EXPECT_FALSE(info.SetValue(1, CString("x")));
    int v = 0;
    EXPECT_TRUE(info.GetIntValue(2, v));
    EXPECT_EQ(v, 6);
    EXPECT_FALSE(info.GetIntValue(3, v));
    double d = 0;
    // The value exists but is an integer; the getter of the other type refuses it and does not
    // convert.
    EXPECT_FALSE(info.GetDoubleValue(2, d));
    ASSERT_EQ(info.GetTypedValues().GetSize(), 1);
    // Each typed value is kept as text, its name, a tab and the value. Setting number 2 twice
    // leaves a single entry with the later 6.
    EXPECT_EQ(info.GetTypedValues()[0], "SPIRO_PLOT\t6");

    info.SetNested(new CTestInfo);
    // A copy gets a nested record of its own, so the two never share one.
    CTestInfo copy(info);
    ASSERT_NE(copy.GetNested(), nullptr);
    EXPECT_NE(copy.GetNested(), info.GetNested());
}

TEST(TestInfoTest, EverySchemaReads)
{
    const COleDateTime date(2023, 1, 2, 3, 4, 5);
    const COleDateTime other(2000, 1, 1, 0, 0, 0);
    auto head = [&](unsigned schema) { return Bytes().newClass(schema, "CTestInfo").str("Spiro").i32(0).f64(DATE(date)); };
    struct Case {
        unsigned schema;
        Bytes bytes;
        const char* text;
        bool nested;
        int values;
    };
    // Schemas 1 to 3 end in three words that no check below looks at. Schema 3 puts a second date
    // before the text, with a different value so that a mix-up would show in m_testDate. Schema 5
    // adds the nested record, and schema 6 the list of typed values after it; u16(0) is a null
    // nested pointer.
    const Case cases[] = {
        {1, head(1).u16(1).u16(2).u16(3), "", false, 0},
        {2, head(2).str("second").u16(1).u16(2).u16(3), "second", false, 0},
        {3, head(3).i32(0).f64(DATE(other)).str("second").u16(1).u16(2).u16(3), "second", false, 0},
        {4, head(4).str("second"), "second", false, 0},
        {5, head(5).str("second").u16(0x8001).str("FV").i32(2).f64(0).str("").u16(0), "second", true, 0},
        {6, head(6).str("second").u16(0).u16(1).str("SPIRO_PLOT\t1"), "second", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // Schema 5 nests a record of the class named just before (tag 0x8001), itself of schema 5.
        auto info = LoadObject<CTestInfo>(c.bytes.data());
        EXPECT_EQ(info->m_strTestKind, "Spiro");
        EXPECT_EQ(DATE(info->m_testDate), DATE(date));
        EXPECT_EQ(info->m_strText, c.text);
        EXPECT_EQ(info->GetNested() != nullptr, c.nested);
        EXPECT_EQ(info->GetTypedValues().GetSize(), c.values);
        if (c.nested)
            EXPECT_EQ(info->GetNested()->m_strTestKind, "FV");
    }
    EXPECT_EQ(LoadObjectCause<CTestInfo>(Bytes().newClass(7, "CTestInfo").str("").data()),
              CArchiveException::badSchema);
}

TEST(TestInfoTest, WritesSchemaSix)
{
    CTestInfo info;
    info.m_strTestKind = "FV";
    info.m_strText = "t";
    info.SetValue(1, 3);
    // The date was never set and is written with status 2, null. The null nested record still
    // takes its word, u16(0), before the count of typed values.
    const Bytes expected = Bytes()
                               .newClass(6, "CTestInfo")
                               .str("FV")
                               .i32(2)
                               .f64(0)
                               .str("t")
                               .u16(0)
                               .u16(1)
                               .str("TIP_N_NO_ERS\t3");
    EXPECT_EQ(StoreObject(&info), expected.data());
}
