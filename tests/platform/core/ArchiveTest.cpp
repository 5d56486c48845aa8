/*
 * Checks the archive in both directions against bytes written out by hand: primitives, counts,
 * strings and dates first, then object graphs, and at the end buffering over a real file. Small
 * serialisable classes supply the cases the object code must tell apart, such as a fixed schema, a
 * versionable one, shared references and deep nesting. StoreWith gives the bytes to compare,
 * LoadWith reads the expected bytes and not the stored ones, and LoadCause turns a thrown
 * exception into its cause. Classes and objects share one numbering from 1 in the order they are
 * met, which is what the tags in the expected bytes refer to.
 */
#include "ArchiveBytes.h"

#include "core/Archive.h"
#include "core/File.h"
#include "core/MemFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

// ---- test classes ----

// A plain schema: it reads only schema 1.
class CTestItem : public CObject {
    DECLARE_SERIAL(CTestItem)
public:
    LONG m_value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
};
// Registers the class under its name, which is how a loading archive finds it from the text in a
// class record. Without VERSIONABLE_SCHEMA the archive itself refuses any other schema number.
IMPLEMENT_SERIAL(CTestItem, CObject, 1)

class CTestSpecialItem : public CTestItem {
    // Has its own runtime class but inherits the field and Serialize, so its record differs from
    // an item's just in the class name.
    DECLARE_SERIAL(CTestSpecialItem)
};
IMPLEMENT_SERIAL(CTestSpecialItem, CTestItem, 1)

// Owns two items, and refers to one of them again and to nothing.
class CTestGroup : public CObject {
    DECLARE_SERIAL(CTestGroup)
public:
    // Deletes the two owned items only: m_again points to one of them and would be deleted twice.
    // The pointers start as null, so a group whose loading stopped halfway can be destroyed too.
    ~CTestGroup() override
    {
        delete m_first;
        delete m_second;
    }
    CTestItem* m_first = nullptr;
    CTestItem* m_second = nullptr;
    CTestItem* m_again = nullptr; // not owned
    CObject* m_none = nullptr;    // not owned
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The order decides which item gets a full record. m_first is written before m_again,
            // so m_again becomes a reference back to it.
            ar << m_first << m_second << m_again << m_none;
        } else {
            ar >> m_first >> m_second >> m_again >> m_none;
        }
    }
};
IMPLEMENT_SERIAL(CTestGroup, CObject, 1)

// A versionable schema: schema 2 added a second field; schema 1 lacks it.
class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    LONG m_a = 0;
    // The -1.0 is a value no archive here contains, so finding it after a load shows that schema 1
    // left the field alone.
    double m_b = -1.0;
    UINT m_schemaSeen = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_a << m_b;
            return;
        }
        // Kept in a member because the archive gives the schema once: a second call returns
        // UINT(-1).
        m_schemaSeen = ar.GetObjectSchema();
        switch (m_schemaSeen) {
        case 1: ar >> m_a; break;
        case 2: ar >> m_a >> m_b; break;
        // With a versionable schema the archive passes on whatever number it finds, so refusing
        // unknown ones is up to the class.
        default: AfxThrowArchiveException(CArchiveException::badSchema);
        }
    }
};
// The flag is not part of the number in the file: objects are stored with schema 2.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

// A chain of owned links, for nesting.
class CTestLink : public CObject {
    DECLARE_SERIAL(CTestLink)
public:
    // Each link deletes the next, so deleting the head frees the whole chain, one nested call per
    // link.
    ~CTestLink() override { delete m_next; }
    CTestLink* m_next = nullptr;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_next;
        else
            ar >> m_next;
    }
};
IMPLEMENT_SERIAL(CTestLink, CObject, 1)

// ---- primitives, counts, strings, dates ----

TEST(CArchiveTest, PrimitivesAreLittleEndianWithTheFrameworksWidths)
{
    // Negative numbers are in two's complement, low byte first: LONG -2 is FE FF FF FF and SHORT
    // -2 is FE FF. The ten values take 35 bytes, with no padding between them.
    const Bytes expected = Bytes()
                               .u8(0xAB)
                               .u16(0x1234)
                               .i32(-2)
                               .u32(0xDEADBEEF)
                               .f32(1.5f)
                               .f64(-1e-100)
                               .u8(1) // bool: one byte
                               .u8('x')
                               .u16(0xFFFE) // SHORT -2
                               .u64(0x0102030405060708ULL);
    auto bytes = StoreWith([](CArchive& ar) {
        // The casts select the overloads and with them the width of each value; a plain -2 would
        // be an int and not a SHORT.
        ar << BYTE(0xAB) << WORD(0x1234) << LONG(-2) << DWORD(0xDEADBEEF) << 1.5f << -1e-100 << true << 'x' << SHORT(-2)
           << ULONGLONG(0x0102030405060708ULL);
    });
    EXPECT_EQ(bytes, expected.data());

    LoadWith(expected.data(), [](CArchive& ar) {
        BYTE b;
        WORD w;
        LONG l;
        DWORD d;
        float f;
        double x;
        bool flag;
        char c;
        SHORT s;
        ULONGLONG q;
        ar >> b >> w >> l >> d >> f >> x >> flag >> c >> s >> q;
        EXPECT_EQ(b, 0xAB);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(d, 0xDEADBEEFu);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(x, -1e-100);
        EXPECT_TRUE(flag);
        EXPECT_EQ(c, 'x');
        EXPECT_EQ(s, -2);
        EXPECT_EQ(q, 0x0102030405060708ULL);
    });
}

TEST(CArchiveTest, CountsUseAWordOrTheEscapeAndADword)
{
    struct Case {
        DWORD count;
        Bytes bytes;
    };
    // A word holds counts up to 0xFFFE. 0xFFFF is the escape, so the count 0xFFFF itself already
    // needs the dword after it. 0x12345 is stored as FF FF 45 23 01 00.
    const Case cases[] = {
        {0, Bytes().u16(0)},
        {1, Bytes().u16(1)},
        {0xFFFE, Bytes().u16(0xFFFE)},
        {0xFFFF, Bytes().u16(0xFFFF).u32(0xFFFF)},
        {0x12345, Bytes().u16(0xFFFF).u32(0x12345)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(StoreWith([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes.data());
        // The input holds as many bytes as the count says, as a real array would.
        Bytes input = Bytes().append(c.bytes).fill(0, c.count);
        LoadWith(input.data(), [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST(CArchiveTest, CountLargerThanTheInputIsEndOfFile)
{
    // The count says 5 and four bytes follow. ReadCount itself refuses, so a caller has no chance
    // to reserve memory for a count the input cannot fill.
    EXPECT_EQ(LoadCause(Bytes().u16(5).fill(0, 4).data(), [](CArchive& ar) { ar.ReadCount(); }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(Bytes().u16(0xFFFF).u32(0xFFFFFFF0u).fill(0, 10).data(), [](CArchive& ar) { ar.ReadCount(); }),
              CArchiveException::endOfFile);
}

// The letters repeat after 26, so in a long string a lost or shifted piece shows up, unless the
// shift is a multiple of 26.
std::string Alphabet(size_t length)
{
    std::string text(length, 'a');
    for (size_t i = 0; i < length; ++i)
        text[i] = char('a' + i % 26);
    return text;
}

// For input that should throw: the string read is dropped.
const auto ReadOneString = [](CArchive& ar) {
    CString s;
    ar >> s;
};

CString LoadedString(const Bytes& bytes)
{
    CString s;
    LoadWith(bytes.data(), [&](CArchive& ar) { ar >> s; });
    return s;
}

TEST(CArchiveTest, StringLengthPrefixesByLength)
{
    struct Case {
        std::string text;
        Bytes prefix;
    };
    // One byte holds lengths up to 254, since 0xFF is the escape to a word. The word holds up to
    // 0xFFFD, because 0xFFFE marks UTF-16 text and 0xFFFF is the escape to a dword; that is why
    // 0xFFFE already takes the dword form. The text with the NUL is built with an explicit length,
    // or it would end at the NUL.
    const Case cases[] = {
        {"", Bytes().u8(0)},
        {std::string("\xA3\xF3\x64\xBC\0z", 6), Bytes().u8(6)}, // code-page bytes of "Łódź", a NUL, "z"
        {Alphabet(254), Bytes().u8(254)},
        {Alphabet(255), Bytes().u8(0xFF).u16(255)},
        {Alphabet(0xFFFD), Bytes().u8(0xFF).u16(0xFFFD)},
        {Alphabet(0xFFFE), Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFE)},
        {Alphabet(0x10001), Bytes().u8(0xFF).u16(0xFFFF).u32(0x10001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const Bytes expected = Bytes().append(c.prefix).raw(c.text);
        EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << CString(c.text); }), expected.data());
        EXPECT_EQ(LoadedString(expected).str(), c.text);
    }
}

// The five characters of the short form become the bytes A3, F3, 'd', 9F and '?'. The expected
// literal is split before the d because d is a hex digit and would otherwise be read as part of
// the escape.
TEST(CArchiveTest, Utf16MarkedStringIsReadAsWindows1250)
{
    // 0xFF 0xFFFE marks UTF-16 text; its length follows in the usual form, in characters.
    const Bytes shortForm = Bytes().u8(0xFF).u16(0xFFFE).u8(5).u16(0x0141).u16(0x00F3).u16('d').u16(0x017A).u16(0x4E2D);
    // A character outside the code page becomes '?'.
    EXPECT_EQ(LoadedString(shortForm).str(), std::string("\xA3\xF3" "d\x9F?"));

    // The length after the marker may use its own escape: 0xFF and the word 300. It counts
    // characters, so 600 bytes follow.
    Bytes longForm = Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(300);
    for (char c : Alphabet(300))
        longForm.u16(BYTE(c));
    EXPECT_EQ(LoadedString(longForm).str(), Alphabet(300));

    // Half of the last character is missing.
    const Bytes cut = Bytes().u8(0xFF).u16(0xFFFE).u8(2).u16('a').u8('b');
    // Two characters need four bytes, and three are there.
    EXPECT_EQ(LoadCause(cut.data(), ReadOneString), CArchiveException::endOfFile);
}

TEST(CArchiveTest, StringLongerThanTheInputIsEndOfFile)
{
    // The length claims nearly 4 GB with three bytes present. It must be refused as a short input,
    // not tried as an allocation.
    const Bytes claims = Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFF0u).raw("abc");
    EXPECT_EQ(LoadCause(claims.data(), ReadOneString), CArchiveException::endOfFile);
}

TEST(CArchiveTest, DateTimeIsStatusThenDayCount)
{
    COleDateTime noon2000(36526.5); // 2000-01-01 12:00
    COleDateTime none;
    // The status alone makes the date null; the day count is still written, as 0.0.
    none.m_status = COleDateTime::null;
    const Bytes expected = Bytes().i32(0).f64(36526.5).i32(2).f64(0.0);
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << noon2000 << none; }), expected.data());

    // A status the framework never writes; "valid" days before year 100, after 9999, and NaN.
    const Bytes input = Bytes().append(expected).i32(7).f64(5.0).i32(0).f64(-2059334.09).i32(0).f64(3e6).i32(0).f64(std::nan(""));
    LoadWith(input.data(), [](CArchive& ar) {
        // Status 7 is no known one and loads as invalid. The three after it say valid, but their
        // day counts are checked too: 3e6 lies beyond 2958465, the last day of 9999. NaN compares
        // false with both limits, so a check that merely asks whether the value is too small or
        // too large would let it pass.
        COleDateTime a, b, c, early, late, notANumber;
        ar >> a >> b >> c >> early >> late >> notANumber;
        EXPECT_EQ(a.m_status, COleDateTime::valid);
        EXPECT_EQ(a.m_dt, 36526.5);
        EXPECT_EQ(b.m_status, COleDateTime::null);
        EXPECT_EQ(c.m_status, COleDateTime::invalid);
        EXPECT_EQ(early.m_status, COleDateTime::invalid);
        EXPECT_EQ(late.m_status, COleDateTime::invalid);
        EXPECT_EQ(notANumber.m_status, COleDateTime::invalid);
    });
}

TEST(CArchiveTest, WrongDirectionIsRefused)
{
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    // The cause names what the archive is, not what was tried: reading from a storing archive
    // gives writeOnly, and writing to a loading one gives readOnly.
    EXPECT_EQ(ArchiveCause([&] {
                  BYTE b;
                  storing >> b;
              }),
              CArchiveException::writeOnly);
    std::vector<BYTE> data{1, 2, 3, 4};
    CMemFile input(data.data(), UINT(data.size()));
    CArchive loading(&input, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] { loading << BYTE(1); }), CArchiveException::readOnly);
}

// ---- objects ----

// The group as the framework writes it: class 1, group 2, item class 3, first item 4, second item 5.
Bytes GroupArchive()
{
    // The top bit of a tag marks a class, so 0x8003 is class 3 and 0x0004 is object 4. A class tag
    // is followed by the fields of a new object, an object tag by nothing. The whole graph takes
    // 45 bytes.
    return Bytes()
        .newClass(1, "CTestGroup")
        .newClass(1, "CTestItem")
        .i32(7)
        .u16(0x8003) // the item class again
        .i32(8)
        .u16(0x0004) // the first item again
        .u16(0x0000); // null
}

TEST(CArchiveTest, ObjectGraphWithClassTagsReferencesAndNull)
{
    CTestGroup group;
    group.m_first = new CTestItem;
    group.m_first->m_value = 7;
    group.m_second = new CTestItem;
    group.m_second->m_value = 8;
    // The same pointer twice: the archive must recognise the address and write a two-byte tag in
    // place of a second copy.
    group.m_again = group.m_first;
    auto bytes = StoreWith([&](CArchive& ar) { ar << &group; });
    EXPECT_EQ(bytes, GroupArchive().data());

    LoadWith(GroupArchive().data(), [](CArchive& ar) {
        CTestGroup* loaded = nullptr;
        ar >> loaded;
        // Takes ownership before the first ASSERT, which would leave the lambda and otherwise lose
        // the group.
        std::unique_ptr<CTestGroup> owner(loaded);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->m_first, nullptr);
        ASSERT_NE(loaded->m_second, nullptr);
        EXPECT_EQ(loaded->m_first->m_value, 7);
        EXPECT_EQ(loaded->m_second->m_value, 8);
        EXPECT_NE(loaded->m_first, loaded->m_second);
        EXPECT_EQ(loaded->m_again, loaded->m_first);
        EXPECT_EQ(loaded->m_none, nullptr);
        // Shows that loading used up all the bytes and did not stop early.
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
}

TEST(CArchiveTest, TruncatedObjectGraphAlwaysThrowsAndLeaksNothing)
{
    const std::vector<BYTE> whole = GroupArchive().data();
    // Tries each length from 0 to 44, so a cut falls inside every kind of tag, name and value in
    // the graph.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<BYTE> cut(whole.begin(), whole.begin() + long(n));
        int cause = LoadCause(cut, [](CArchive& ar) {
            CTestGroup* loaded = nullptr;
            ar >> loaded;
            // Reached only when nothing was thrown. After an exception loaded is still null, so
            // freeing a half-read group is left to the archive.
            delete loaded;
        });
        // A cut inside a class name leaves a name the registry does not know.
        EXPECT_TRUE(cause == CArchiveException::endOfFile || cause == CArchiveException::badClass) << cause;
    }
}

TEST(CArchiveTest, TruncatedFileOnDiskThrowsEndOfFile)
{
    TempDir dir;
    const std::vector<BYTE> whole = GroupArchive().data();
    const std::string path = dir.file("cut.bin");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Without the last three bytes, the null tag and half of the tag for m_again are missing.
        // The two items are complete by then, so the read fails late in the graph.
        f.Write(whole.data(), UINT(whole.size() - 3));
    }
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] {
                  CTestGroup* loaded = nullptr;
                  ar >> loaded;
                  delete loaded;
              }),
              CArchiveException::endOfFile);
}

TEST(CArchiveTest, ObjectRecordsThatAreRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // In the cases with an item first, the class is number 1 and the item number 2. 0x8002 then
    // asks for a class but names the item, and 0x0001 asks for an object but names the class: the
    // number exists and its kind is wrong. The big tag is 0x7FFF and a dword, whose top bit marks
    // a class.
    const Case cases[] = {
        {"plain schema differs", Bytes().newClass(2, "CTestItem").i32(1), CArchiveException::badSchema},
        {"unknown class", Bytes().newClass(1, "CNoSuchClass").i32(1), CArchiveException::badClass},
        {"class of another branch", Bytes().newClass(1, "CTestGroup"), CArchiveException::badClass},
        {"not serialisable", Bytes().newClass(0xFFFF, "CFile"), CArchiveException::badClass},
        {"name too long", Bytes().newClass(1, std::string(64, 'C')), CArchiveException::badClass},
        {"reference to nothing", Bytes().u16(0x0009), CArchiveException::badIndex},
        {"class tag 0", Bytes().u16(0x8000), CArchiveException::badIndex},
        {"class tag to an object", Bytes().newClass(1, "CTestItem").i32(1).u16(0x8002), CArchiveException::badIndex},
        {"object tag to a class", Bytes().newClass(1, "CTestItem").i32(1).u16(0x0001), CArchiveException::badIndex},
        {"big tag to nothing", Bytes().u16(0x7FFF).u32(0x00001000), CArchiveException::badIndex},
        {"big class tag to nothing", Bytes().u16(0x7FFF).u32(0x80001000), CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadCause(c.bytes.data(),
                            [](CArchive& ar) {
                                // Two reads: the second is where the cases that refer back are judged.
                                for (int i = 0; i < 2; ++i) {
                                    // In all but the two cases that refer back, this first read
                                    // already throws.
                                    CTestItem* item = nullptr;
                                    ar >> item;
                                    delete item;
                                }
                            }),
                  c.cause);
    }
}

TEST(CArchiveTest, DerivedClassIsAcceptedWhereItsBaseIsAsked)
{
    LoadWith(Bytes().newClass(1, "CTestSpecialItem").i32(42).data(), [](CArchive& ar) {
        CTestItem* item = nullptr;
        ar >> item;
        std::unique_ptr<CTestItem> owner(item);
        ASSERT_NE(item, nullptr);
        // The static type is the base, so the run-time check is needed to see that the derived
        // object was created and not a plain item.
        EXPECT_TRUE(item->IsKindOf(RUNTIME_CLASS(CTestSpecialItem)));
        EXPECT_EQ(item->m_value, 42);
    });
}

TEST(CArchiveTest, ReferenceToAnObjectOfAnotherClassIsBadClass)
{
    // A group, then a reference to it where an item is asked for.
    const Bytes bytes = Bytes().newClass(1, "CTestGroup").u16(0).u16(0).u16(0).u16(0).u16(0x0002);
    LoadWith(bytes.data(), [](CArchive& ar) {
        // A null class accepts anything, so the group, number 2, is loaded and known to the
        // archive. The four zero words are its members.
        CObject* group = ar.ReadObject(nullptr);
        std::unique_ptr<CObject> owner(group);
        // The number is valid and the object exists, hence badClass and not badIndex: a reference
        // is checked against the class asked for just like a new object.
        EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(RUNTIME_CLASS(CTestItem)); }), CArchiveException::badClass);
    });
}

TEST(CArchiveTest, VersionableSchemaIsHandedToTheClass)
{
    // Written: the current schema 2.
    CTestVersioned v;
    v.m_a = 5;
    v.m_b = 1.5;
    // The schema is written without the versionable flag, as plain 2.
    const Bytes current = Bytes().newClass(2, "CTestVersioned").i32(5).f64(1.5);
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << &v; }), current.data());

    // An older schema 1 record, then a second object of the same class by class tag: the tag keeps schema 1.
    const Bytes older = Bytes().newClass(1, "CTestVersioned").i32(3).u16(0x8001).i32(4);
    LoadWith(older.data(), [](CArchive& ar) {
        // Two pointers, because the second object has no schema in its own bytes. The archive must
        // remember schema 1 with the class and hand it out again for the tag.
        CTestVersioned* a = nullptr;
        CTestVersioned* b = nullptr;
        ar >> a;
        std::unique_ptr<CTestVersioned> ownA(a);
        ar >> b;
        std::unique_ptr<CTestVersioned> ownB(b);
        EXPECT_EQ(a->m_schemaSeen, 1u);
        EXPECT_EQ(a->m_a, 3);
        EXPECT_EQ(a->m_b, -1.0);
        EXPECT_EQ(b->m_schemaSeen, 1u);
        EXPECT_EQ(b->m_a, 4);
        // Outside the loading of an object there is no schema to give, which UINT(-1) stands for.
        EXPECT_EQ(ar.GetObjectSchema(), UINT(-1));
    });

    // A schema the class does not know is its own badSchema.
    EXPECT_EQ(LoadCause(Bytes().newClass(9, "CTestVersioned").i32(3).data(),
                        [](CArchive& ar) {
                            CTestVersioned* x = nullptr;
                            ar >> x;
                            delete x;
                        }),
              CArchiveException::badSchema);
}

TEST(CArchiveTest, GetObjectSchemaIsReadOnce)
{
    LoadWith(Bytes().newClass(2, "CTestVersioned").data(), [](CArchive& ar) {
        // On a loading archive this reads the class record and keeps its schema for the next
        // GetObjectSchema, with no object involved.
        ar.SerializeClass(RUNTIME_CLASS(CTestVersioned));
        EXPECT_EQ(ar.GetObjectSchema(), 2u);
        EXPECT_EQ(ar.GetObjectSchema(), UINT(-1));
    });
}

TEST(CArchiveTest, ClassRecordsAloneWithSerializeClass)
{
    // The second record for the same class is the tag 0x8001, since the class already has number
    // 1.
    const Bytes expected = Bytes().newClass(1, "CTestItem").u16(0x8001);
    EXPECT_EQ(StoreWith([](CArchive& ar) {
                  ar.SerializeClass(RUNTIME_CLASS(CTestItem));
                  ar.SerializeClass(RUNTIME_CLASS(CTestItem));
              }),
              expected.data());
    LoadWith(expected.data(), [](CArchive& ar) {
        EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CTestItem)), RUNTIME_CLASS(CTestItem));
        // The class asked for is a base of the one recorded; the call accepts that and returns the
        // recorded class.
        EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject)), RUNTIME_CLASS(CTestItem));
    });
}

TEST(CArchiveTest, LargeIndexesUseTheBigTag)
{
    // 0x7FFE objects are numbered before anything is written (indexes 1..0x7FFE), so the item class
    // gets index 0x7FFF, the first item 0x8000 and the second 0x8001.
    const int mapped = 0x7FFE;
    // Created at its full size, because the archive knows the objects by address and a growing
    // vector would move them.
    std::vector<CTestItem> placeholders(mapped);
    CTestItem first, second;
    first.m_value = 1;
    second.m_value = 2;
    const Bytes expected = Bytes()
                               .newClass(1, "CTestItem")
                               .i32(1)
                               .u16(0x7FFF).u32(0x80007FFF) // the class again, by the big tag
                               .i32(2)
                               .u16(0x7FFF).u32(0x00008000) // the first item again
                               .u16(0x0005);                 // a small index still uses a word
    auto bytes = StoreWith([&](CArchive& ar) {
        for (CTestItem& p : placeholders)
            ar.MapObject(&p);
        // placeholders[4] was the fifth object mapped, so it has index 5.
        ar << &first << &second << &first << &placeholders[4];
    });
    EXPECT_EQ(bytes, expected.data());

    LoadWith(expected.data(), [&](CArchive& ar) {
        // The loading side must map the same number of objects in the same order, or the indexes
        // in the bytes would point elsewhere.
        for (CTestItem& p : placeholders)
            ar.MapObject(&p);
        CTestItem *a = nullptr, *b = nullptr, *again = nullptr, *placeholder = nullptr;
        ar >> a >> b >> again >> placeholder;
        // The other two pointers stay without an owner: again is the same object as a, and the
        // placeholder belongs to the vector.
        std::unique_ptr<CTestItem> ownA(a), ownB(b);
        EXPECT_EQ(a->m_value, 1);
        EXPECT_EQ(b->m_value, 2);
        EXPECT_EQ(again, a);
        EXPECT_EQ(placeholder, &placeholders[4]);
    });
}

TEST(CArchiveTest, OwnedReadRefusesAReference)
{
    const Bytes bytes = Bytes().newClass(1, "CTestItem").i32(1).u16(0x0002).u16(0x0000);
    LoadWith(bytes.data(), [](CArchive& ar) {
        std::unique_ptr<CObject> item(ar.ReadOwnedObject(RUNTIME_CLASS(CTestItem)));
        ASSERT_NE(item, nullptr);
        // Reference 2 is the item already held by the pointer above; returning it would give it a
        // second owner.
        EXPECT_EQ(ArchiveCause([&] { ar.ReadOwnedObject(RUNTIME_CLASS(CTestItem)); }), CArchiveException::badIndex);
        // The refused tag has been consumed, so reading goes on with the null tag. Null is a valid
        // answer for an owned object.
        EXPECT_EQ(ar.ReadOwnedObject(RUNTIME_CLASS(CTestItem)), nullptr);
    });
}

TEST(CArchiveTest, OwnedObjectOfSeveralAcceptedClasses)
{
    // An object fits when its class is, or derives from, one in the list. The special item is
    // accepted here through its base, and keeps its own class.
    const CRuntimeClass* const groupOrItem[] = {RUNTIME_CLASS(CTestGroup), RUNTIME_CLASS(CTestItem)};
    const CRuntimeClass* const groupOrSpecial[] = {RUNTIME_CLASS(CTestGroup), RUNTIME_CLASS(CTestSpecialItem)};
    const Bytes special = Bytes().newClass(1, "CTestSpecialItem").i32(5);
    LoadWith(special.data(), [&](CArchive& ar) {
        std::unique_ptr<CObject> item(ar.ReadOwnedObject(groupOrItem, std::size(groupOrItem)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetRuntimeClass(), RUNTIME_CLASS(CTestSpecialItem));
        EXPECT_EQ(static_cast<CTestItem*>(item.get())->m_value, 5);
    });
    const Bytes null = Bytes().u16(0);
    LoadWith(null.data(), [&](CArchive& ar) { EXPECT_EQ(ar.ReadOwnedObject(groupOrSpecial, 2), nullptr); });
    // The item's value is missing: refusing the class comes before anything of it is read.
    const Bytes plainItem = Bytes().newClass(1, "CTestItem");
    // The plain item is the base of a listed class, not derived from it, so it does not fit.
    EXPECT_EQ(LoadCause(plainItem.data(), [&](CArchive& ar) { delete ar.ReadOwnedObject(groupOrSpecial, 2); }),
              CArchiveException::badClass);
}

TEST(CArchiveTest, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    Bytes deep = Bytes().newClass(1, "CTestLink");
    // Each tag opens another link inside the one before it, so two bytes of input cost one more
    // level of nested calls.
    for (int i = 0; i < 5000; ++i)
        deep.u16(0x8001);
    // The null tag makes the chain complete: 5001 links in well-formed bytes, so depth is the one
    // reason to refuse them.
    deep.u16(0);
    EXPECT_EQ(LoadCause(deep.data(),
                        [](CArchive& ar) {
                            CTestLink* head = nullptr;
                            ar >> head;
                            delete head;
                        }),
              CArchiveException::genericException);

    // Three links, to show that ordinary nesting still loads.
    Bytes shallow = Bytes().newClass(1, "CTestLink").u16(0x8001).u16(0x8001).u16(0);
    LoadWith(shallow.data(), [](CArchive& ar) {
        CTestLink* head = nullptr;
        ar >> head;
        std::unique_ptr<CTestLink> owner(head);
        ASSERT_NE(head->m_next, nullptr);
        ASSERT_NE(head->m_next->m_next, nullptr);
        EXPECT_EQ(head->m_next->m_next->m_next, nullptr);
    });
}

TEST(CArchiveTest, ObjectsOfAFailedReadAreGoneForLaterReferences)
{
    // A link whose child is cut short, then (as a second attempt would read) a reference to that link.
    const Bytes bytes = Bytes().newClass(1, "CTestLink").u16(0x8001).u16(0x7FFF).u32(0x80000001);
    LoadWith(bytes.data(), [](CArchive& ar) {
        // The big class tag is accepted for the small number 1 as well. It opens a third link, and
        // the input ends where that link's m_next should be.
        EXPECT_EQ(ArchiveCause([&] {
                      CTestLink* head = nullptr;
                      ar >> head;
                  }),
                  CArchiveException::endOfFile);
    });
    const Bytes retry = Bytes().newClass(1, "CTestLink").u16(0x8001).u16(0x8001).newClass(1, "CNoSuchClass").u16(0x0002);
    LoadWith(retry.data(), [](CArchive& ar) {
        // The outer link is number 2, and two more links open inside it before the unknown class
        // stops the read. The exception leaves the archive right after the unknown name, so the
        // next read starts at 0x0002.
        EXPECT_EQ(ArchiveCause([&] {
                      CTestLink* head = nullptr;
                      ar >> head;
                  }),
                  CArchiveException::badClass);
        // Number 2 was the outer link of the failed read. If its entry remained, this would return
        // a pointer to an object that is gone; badIndex shows that the entry was dropped.
        EXPECT_EQ(ArchiveCause([&] {
                      CTestLink* again = nullptr;
                      ar >> again;
                  }),
                  CArchiveException::badIndex);
    });
}

// ---- buffering over a real file ----

TEST(CArchiveTest, BufferBoundariesAndLargeBlocksOnAFile)
{
    TempDir dir;
    const std::string path = dir.file("big.bin");
    const std::string text(5000, 'q');
    std::vector<BYTE> block(10000);
    // Multiplying by 7 gives neighbouring bytes different values and repeats after 256, so a block
    // put together in the wrong order would usually differ.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = BYTE(i * 7);
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar.Write(block.data(), 4090); // the string's prefix straddles the end of the first buffer
        ar << CString(text) << 2.5;
        ar.Write(block.data(), UINT(block.size()));
        // Writes out what is still buffered. It must come before the length check and before the
        // direct write below, or the tail would land in front of buffered data.
        ar.Close();
        // The 3 is the string's prefix, 0xFF and the word 5000; the 8 is the double.
        EXPECT_EQ(f.GetLength(), 4090u + 3 + 5000 + 8 + 10000);
        // The file is still open: closing the archive does not close the file it was given.
        f.Write("tail", 4);
    }
    CFile f(path.c_str(), CFile::modeRead);
    {
        CArchive ar(&f, CArchive::load);
        std::vector<BYTE> head(4090), tail(10000);
        EXPECT_EQ(ar.Read(head.data(), 4090), 4090u);
        CString s;
        double d = 0;
        ar >> s >> d;
        EXPECT_EQ(s.str(), text);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(ar.Read(tail.data(), UINT(tail.size())), 10000u);
        EXPECT_EQ(tail, block);
        ar.Close();
    }
    // Closing the loading archive leaves the file right after what it read.
    char rest[8] = {};
    // Asks for eight bytes and gets the four that are left. The buffer starts zeroed, so the text
    // is terminated.
    EXPECT_EQ(f.Read(rest, sizeof rest), 4u);
    EXPECT_EQ(std::string(rest), "tail");
}

TEST(CArchiveTest, ReadReturnsShortAtTheEndWithoutThrowing)
{
    LoadWith(Bytes().raw("abc").data(), [](CArchive& ar) {
        char buf[8] = {};
        // Read reports how much it got and leaves the judgement to the caller, whereas the
        // extraction operators throw endOfFile.
        EXPECT_EQ(ar.Read(buf, 8), 3u);
        EXPECT_EQ(ar.Read(buf, 8), 0u);
    });
}
