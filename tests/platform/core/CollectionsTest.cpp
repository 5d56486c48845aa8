/*
 * Checks the MFC-style arrays, lists and maps twice over: as containers in memory, and as byte
 * streams written and read through CArchive. The archive tests spell out the expected bytes with
 * the Bytes builder, compare them with what StoreWith collects, and feed the same bytes to
 * LoadWith, so both directions are held to one format. LoadCause gives the cause of the archive
 * exception for input that must be refused. Ownership differs between containers: the plain object
 * collections leave their elements to the test, while the two owning classes delete theirs.
 */
#include "ArchiveBytes.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/Map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

// An element class for the object collections.
class CCollValue : public CObject {
    // Pairs with IMPLEMENT_SERIAL below; together they let an archive find the class by name and
    // create an object when loading, which is why a default constructor is needed.
    DECLARE_SERIAL(CCollValue)
public:
    CCollValue() = default;
    explicit CCollValue(double v) : m_v(v) {}
    double m_v = 0;
    // Storing and loading must handle the same fields in the same order, as the stream carries no
    // field names. Here that is one double of 8 bytes.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_v;
        else
            ar >> m_v;
    }
};
// The 1 is the schema number, which appears in the stream as the first argument of newClass(1,
// "CCollValue").
IMPLEMENT_SERIAL(CCollValue, CObject, 1)

// Owning object array, as the system's own arrays are.
class CCollOwningArray : public CObArray {
public:
    // Null elements are fine, as delete ignores them, but the same pointer held twice would be
    // deleted twice.
    ~CCollOwningArray() override
    {
        for (int i = 0; i < GetSize(); ++i)
            delete GetAt(i);
    }
};

// Deletes its values when destroyed, so they must come from new and no two keys may share one.
class CCollOwningMap : public CMapStringToOb {
public:
    ~CCollOwningMap() override
    {
        POSITION pos = GetStartPosition();
        while (pos) {
            CString key;
            CObject* value = nullptr;
            // Hands out the current entry and moves pos on; pos becomes null after the last entry,
            // which ends the loop.
            GetNextAssoc(pos, key, value);
            delete value;
        }
    }
};

// The cast is unchecked: p must be non-null and really point to a CCollValue.
double ValueOf(CObject* p)
{
    return static_cast<CCollValue*>(p)->m_v;
}

// ---- arrays ----

TEST(CArrayTest, EditingOperations)
{
    CDWordArray a;
    a.Add(1);
    a.Add(2);
    a.InsertAt(1, 9, 2); // 1 9 9 2
    a.SetAtGrow(6, 7);   // 1 9 9 2 0 0 7
    ASSERT_EQ(a.GetSize(), 7);
    // Growing to index 6 leaves a gap at 4 and 5, which must read as zero.
    EXPECT_EQ(a[4], 0u);
    a.RemoveAt(1, 2); // 1 2 0 0 7
    EXPECT_EQ(a.GetUpperBound(), 4);
    EXPECT_EQ(a.GetAt(4), 7u);

    CDWordArray b;
    b.Add(5);
    b.Append(a);
    EXPECT_EQ(b.GetSize(), 6);
    EXPECT_EQ(b[1], 1u);
    // Source and target overlap, so the elements must not be read after they have been shifted.
    // The result is 1 2 0 0 7 1 2 0 0 7, with the old first element now at index 5.
    a.InsertAt(0, &a); // an array inserted into itself
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[5], 1u);
    b.Copy(a);
    EXPECT_EQ(b.GetSize(), 10);

    // An index outside the array is refused, not read.
    bool refused = false;
    // The size is 10, so 10 is the first index past the end.
    try {
        a.GetAt(10);
    } catch (CNotSupportedException* e) {
        refused = true;
        // MFC exceptions are thrown by pointer, and the handler that ends them has to free them
        // through Delete.
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(CArrayTest, PlainArraysArchiveACountAndRawElements)
{
    CByteArray bytes;
    bytes.Add(1);
    bytes.Add(0xFF);
    CWordArray words;
    words.Add(0x1234);
    CDWordArray dwords;
    dwords.Add(0xA0B0C0D0);
    CArray<double, double> doubles; // as a breath's values are kept
    doubles.Add(1.5);
    doubles.Add(-1e-100);
    // Counts take 16 bits and elements follow at their own width without padding, so the byte
    // array takes 2 + 2 bytes and the array of doubles 2 + 16.
    const Bytes expected = Bytes()
                               .u16(2).u8(1).u8(0xFF)
                               .u16(1).u16(0x1234)
                               .u16(1).u32(0xA0B0C0D0)
                               .u16(2).f64(1.5).f64(-1e-100);
    EXPECT_EQ(StoreWith([&](CArchive& ar) {
                  bytes.Serialize(ar);
                  words.Serialize(ar);
                  dwords.Serialize(ar);
                  doubles.Serialize(ar);
              }),
              expected.data());

    // Nothing in the stream marks where one array ends, so they must be read with the same types
    // and in the same order as written.
    LoadWith(expected.data(), [](CArchive& ar) {
        CByteArray b;
        CWordArray w;
        CDWordArray d;
        CArray<double, double> x;
        b.Serialize(ar);
        w.Serialize(ar);
        d.Serialize(ar);
        x.Serialize(ar);
        ASSERT_EQ(b.GetSize(), 2);
        EXPECT_EQ(b[1], 0xFF);
        EXPECT_EQ(w[0], 0x1234);
        EXPECT_EQ(d[0], 0xA0B0C0D0u);
        ASSERT_EQ(x.GetSize(), 2);
        EXPECT_EQ(x[1], -1e-100);
    });
}

// A 16-bit count of 0xFFFF is an escape that announces a 32-bit count after it.
TEST(CArrayTest, CountOf0xFFFFAndMoreUsesTheLongForm)
{
    CByteArray big;
    big.SetSize(0x10000);
    big[0xFFFF] = 0x5A;
    auto bytes = StoreWith([&](CArchive& ar) { big.Serialize(ar); });
    // The header is 2 bytes of escape and 4 bytes of count, followed by 0x10000 elements of one
    // byte.
    ASSERT_EQ(bytes.size(), 6u + 0x10000);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 6), Bytes().u16(0xFFFF).u32(0x10000).data());
    EXPECT_EQ(bytes.back(), 0x5A);

    // The boundary case: 0xFFFF elements would fit 16 bits, but that value is taken by the escape,
    // so the long form is needed here too.
    Bytes exact = Bytes().u16(0xFFFF).u32(0xFFFF).fill(7, 0xFFFF);
    LoadWith(exact.data(), [](CArchive& ar) {
        CByteArray b;
        b.Serialize(ar);
        EXPECT_EQ(b.GetSize(), 0xFFFF);
    });
}

// Every case announces more elements than its bytes supply, such as three doubles with only two
// present. The huge counts must also end as end of file, and not as a failed attempt to allocate
// room for them.
TEST(CArrayTest, CountsThatTheInputCannotHoldAreEndOfFile)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(CArchive&)> load;
    };
    const Case cases[] = {
        {"doubles", Bytes().u16(3).f64(1).f64(2), [](CArchive& ar) { CArray<double, double> a; a.Serialize(ar); }},
        {"huge byte count", Bytes().u16(0xFFFF).u32(0x7FFFFFFF).raw("xyz"), [](CArchive& ar) { CByteArray a; a.Serialize(ar); }},
        {"objects", Bytes().u16(0xFFFF).u32(0x40000000).u16(0).u16(0), [](CArchive& ar) { CCollOwningArray a; a.Serialize(ar); }},
        {"strings", Bytes().u16(9).str("a").str("b"), [](CArchive& ar) { CStringArray a; a.Serialize(ar); }},
        {"map entries", Bytes().u16(2).str("k").f64(1.0), [](CArchive& ar) { CMap<CString, LPCTSTR, double, double> m; m.Serialize(ar); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadCause(c.bytes.data(), c.load), CArchiveException::endOfFile);
    }
}

TEST(CArrayTest, ObjectArrayArchivesEachObjectWithItsClass)
{
    CCollOwningArray a;
    a.Add(new CCollValue(1.5));
    a.Add(nullptr);
    a.Add(new CCollValue(2.0));
    // The first object brings its class record, and the archive numbers the class 1 and the object
    // 2. A null pointer is a plain 0. The third element needs no new record: 0x8001 is the class
    // flag 0x8000 with class number 1, followed by its data.
    const Bytes expected = Bytes()
                               .u16(3)
                               .newClass(1, "CCollValue")
                               .f64(1.5)
                               .u16(0)
                               .u16(0x8001)
                               .f64(2.0);
    EXPECT_EQ(StoreWith([&](CArchive& ar) { a.Serialize(ar); }), expected.data());

    LoadWith(expected.data(), [](CArchive& ar) {
        CCollOwningArray loaded;
        loaded.Serialize(ar);
        ASSERT_EQ(loaded.GetSize(), 3);
        EXPECT_EQ(ValueOf(loaded[0]), 1.5);
        EXPECT_EQ(loaded[1], nullptr);
        EXPECT_EQ(ValueOf(loaded[2]), 2.0);
    });

    // The same object twice in an owning array would be freed twice: refused.
    const Bytes twice = Bytes().u16(2).newClass(1, "CCollValue").f64(1.5).u16(0x0002);
    EXPECT_EQ(LoadCause(twice.data(), [](CArchive& ar) { CCollOwningArray a; a.Serialize(ar); }), CArchiveException::badIndex);
}

TEST(CArrayTest, ObjectArrayAsAnObjectOfItsOwn)
{
    // Written by pointer, the array is preceded by its own class record.
    CObArray empty;
    // The class record carries schema 0, unlike the 1 of CCollValue, and the 0 after it is the
    // element count of the empty array.
    const Bytes expected = Bytes().newClass(0, "CObArray").u16(0);
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar << &empty; }), expected.data());
    LoadWith(expected.data(), [](CArchive& ar) {
        CObArray* loaded = nullptr;
        ar >> loaded;
        // Loading through a pointer creates the array on the heap, and the caller has to free it.
        std::unique_ptr<CObArray> owner(loaded);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetSize(), 0);
    });
}

TEST(CArrayTest, StringArrayArchivesCountedStrings)
{
    CStringArray a;
    a.Add("TIP_N_NO_ERS\t1");
    a.Add(CString(std::string(300, 'z')));
    // A short string has a one-byte length. Length 300 does not fit, so 0xFF comes first and a
    // 16-bit length follows.
    const Bytes expected = Bytes().u16(2).str("TIP_N_NO_ERS\t1").u8(0xFF).u16(300).raw(std::string(300, 'z'));
    EXPECT_EQ(StoreWith([&](CArchive& ar) { a.Serialize(ar); }), expected.data());
    LoadWith(expected.data(), [](CArchive& ar) {
        CStringArray b;
        b.Serialize(ar);
        ASSERT_EQ(b.GetSize(), 2);
        EXPECT_EQ(b[0], "TIP_N_NO_ERS\t1");
        EXPECT_EQ(b[1].GetLength(), 300);
    });
}

// ---- lists ----

TEST(CListTest, PositionsWalkBothWays)
{
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    // The position stays valid while neighbours are inserted, so both inserts below can use it.
    POSITION c = list.AddTail("c");
    list.InsertBefore(c, "b2");
    list.InsertAfter(c, "d");
    std::vector<std::string> forward, backward;
    // GetNext returns the element at pos and then moves pos, which is null past the tail.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        forward.push_back(list.GetNext(pos).str());
    for (POSITION pos = list.GetTailPosition(); pos;)
        backward.push_back(list.GetPrev(pos).str());
    EXPECT_EQ(forward, (std::vector<std::string>{"a", "b", "b2", "c", "d"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"d", "c", "b2", "b", "a"}));

    EXPECT_EQ(list.Find("b2"), list.FindIndex(2));
    // The search begins after the given position, so starting from the head misses the head
    // itself.
    EXPECT_EQ(list.Find("a", list.GetHeadPosition()), nullptr);
    list.RemoveAt(list.Find("b2"));
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    // From a b b2 c d, three removals have taken b2, a and d, which leaves b and c.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), "b");
    EXPECT_EQ(list.GetTail(), "c");
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CListTest, ListsArchiveHeadFirst)
{
    CStringList strings;
    strings.AddTail("x");
    strings.AddTail("yz");
    CObList objects;
    // On the stack, which works only because CObList does not delete its elements.
    CCollValue one(1.0);
    objects.AddTail(&one);
    // The cast picks the overload that adds one object; a bare nullptr would also match the one
    // that appends a whole list.
    objects.AddTail(static_cast<CObject*>(nullptr));
    const Bytes expected = Bytes().u16(2).str("x").str("yz").u16(2).newClass(1, "CCollValue").f64(1.0).u16(0);
    EXPECT_EQ(StoreWith([&](CArchive& ar) {
                  strings.Serialize(ar);
                  objects.Serialize(ar);
              }),
              expected.data());

    LoadWith(expected.data(), [](CArchive& ar) {
        CStringList s;
        CObList o;
        s.Serialize(ar);
        o.Serialize(ar);
        EXPECT_EQ(s.GetHead(), "x");
        EXPECT_EQ(s.GetTail(), "yz");
        ASSERT_EQ(o.GetCount(), 2);
        // The loaded object is on the heap and the list will not free it, so the test takes it
        // over.
        std::unique_ptr<CObject> first(o.GetHead());
        EXPECT_EQ(ValueOf(first.get()), 1.0);
        EXPECT_EQ(o.GetTail(), nullptr);
    });
}

// ---- maps ----

TEST(CMapTest, LookupSetRemoveAndWalk)
{
    CMapStringToString map;
    map.SetAt("VO2", "ml/min");
    map.SetAt("HR", "1/min");
    // The index operator adds the missing key, while the second SetAt for HR replaces its value,
    // so the count ends at 3.
    map["RER"] = "";
    map.SetAt("HR", "bpm");
    EXPECT_EQ(map.GetCount(), 3);
    CString value;
    ASSERT_TRUE(map.Lookup("HR", value));
    EXPECT_EQ(value, "bpm");
    EXPECT_FALSE(map.Lookup("hr", value)) << "keys compare byte for byte";
    EXPECT_TRUE(map.RemoveKey("VO2"));
    EXPECT_FALSE(map.RemoveKey("VO2"));

    // The walk follows hash order, so the entries are gathered in a sorted map before they are
    // compared.
    std::map<std::string, std::string> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString k, v;
        map.GetNextAssoc(pos, k, v);
        seen[k.str()] = v.str();
    }
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"HR", "bpm"}, {"RER", ""}}));

    // Here the keys are the addresses themselves, not what they point to.
    CMapPtrToPtr pointers;
    int a = 0, b = 0;
    pointers.SetAt(&a, &b);
    void* found = nullptr;
    EXPECT_TRUE(pointers.Lookup(&a, found));
    EXPECT_EQ(found, &b);
}

TEST(CMapTest, WalkVisitsEveryEntryOfAFullTable)
{
    CMap<WORD, WORD, int, int> map;
    // 100 keys in 7 buckets put at least 15 in one of them, so the walk must follow chains within
    // a bucket as well as step between buckets.
    map.InitHashTable(7);
    for (int i = 0; i < 100; ++i)
        map.SetAt(WORD(i * 3), i);
    std::set<int> values;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        WORD key;
        int value;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(key, WORD(value * 3));
        values.insert(value);
    }
    // The set drops duplicates, so 100 distinct values prove that no entry was missed.
    EXPECT_EQ(values.size(), 100u);
}

// Each map holds one entry, which keeps the expected bytes independent of hash order. The class
// numbering runs through the whole archive: the second object map refers by 0x8001 to the class
// that the first one introduced.
TEST(CMapTest, MapsArchiveCountThenKeyAndValue)
{
    CMapStringToString strings;
    strings.SetAt("name", "Nowak");
    CCollOwningMap objects;
    objects.SetAt("VO2", new CCollValue(2.5));
    CMapWordToOb words;
    CCollValue w(4.0);
    words.SetAt(7, &w);
    const Bytes expected = Bytes()
                               .u16(1).str("name").str("Nowak")
                               .u16(1).str("VO2").newClass(1, "CCollValue").f64(2.5)
                               .u16(1).u16(7).u16(0x8001).f64(4.0);
    EXPECT_EQ(StoreWith([&](CArchive& ar) {
                  strings.Serialize(ar);
                  objects.Serialize(ar);
                  words.Serialize(ar);
              }),
              expected.data());

    LoadWith(expected.data(), [](CArchive& ar) {
        CMapStringToString s;
        CCollOwningMap o;
        CMapWordToOb wo;
        s.Serialize(ar);
        o.Serialize(ar);
        wo.Serialize(ar);
        CString text;
        EXPECT_TRUE(s.Lookup("name", text));
        EXPECT_EQ(text, "Nowak");
        CObject* value = nullptr;
        ASSERT_TRUE(o.Lookup("VO2", value));
        EXPECT_EQ(ValueOf(value), 2.5);
        ASSERT_TRUE(wo.Lookup(7, value));
        // CMapWordToOb does not delete its values, unlike the owning map above, so this one is
        // freed here.
        std::unique_ptr<CObject> owner(value);
        EXPECT_EQ(ValueOf(value), 4.0);
    });
}

TEST(CMapTest, NameToValueMapRoundTrip)
{
    // The form in which a bound parameter record keeps its values.
    CMap<CString, LPCTSTR, double, double> values;
    values.SetAt("FVC", 4.25);
    values.SetAt("FEV1", 3.5);
    values.SetAt("PEF", -1e-100);
    auto bytes = StoreWith([&](CArchive& ar) { values.Serialize(ar); });
    // The count takes 2 bytes, and each entry a length byte, the name and 8 bytes of double: 39 in
    // all. Only the size is compared, as the order of three entries depends on the hash.
    EXPECT_EQ(bytes.size(), 2u + (1 + 3 + 8) + (1 + 4 + 8) + (1 + 3 + 8));
    LoadWith(bytes, [](CArchive& ar) {
        CMap<CString, LPCTSTR, double, double> loaded;
        loaded.Serialize(ar);
        EXPECT_EQ(loaded.GetCount(), 3);
        double v = 0;
        EXPECT_TRUE(loaded.Lookup("FEV1", v));
        EXPECT_EQ(v, 3.5);
        EXPECT_TRUE(loaded.Lookup("PEF", v));
        EXPECT_EQ(v, -1e-100);
    });
}

TEST(CMapTest, KeyTwiceInAnObjectMapIsRefused)
{
    // Two different objects under one key: storing the second would overwrite the only pointer to
    // the first, and the owning map could no longer delete it.
    const Bytes twice = Bytes().u16(2).str("k").newClass(1, "CCollValue").f64(1).str("k").u16(0x8001).f64(2);
    EXPECT_EQ(LoadCause(twice.data(), [](CArchive& ar) { CCollOwningMap m; m.Serialize(ar); }), CArchiveException::genericException);
}
