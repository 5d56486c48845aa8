/*
 * Checks the list, resource and text helpers, mostly through tables of inputs and expected results
 * run in a loop whose failure output shows the case. The resource test switches the interface
 * language through a scope guard, so a test that ends early still leaves the language it found.
 * Non-ASCII text is written as Windows-1250 byte escapes, independent of the encoding of this
 * source.
 */
#include "utilities/StringList.h"
#include "utilities/Text.h"

#include "core/LastError.h"
#include "core/Resources.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Restores the interface language a test switched.
class LanguageGuard {
public:
    // The old language is read here, before the body switches it; the other way round the guard
    // would restore the new one.
    explicit LanguageGuard(Resources::Language language) : m_old(Resources::GetLanguage())
    {
        Resources::SetLanguage(language);
    }
    ~LanguageGuard() { Resources::SetLanguage(m_old); }

private:
    Resources::Language m_old;
};

} // namespace

TEST(StringList, ItemsAndCounts)
{
    struct Case {
        const char* list;
        int index;
        const char* item;
    };
    // Indexes start at zero. An index out of range and a null list both give an empty string, the
    // same result as an item that is really empty: "a\nb" at 2 and "\n\nc" at 1 look alike.
    const Case cases[] = {
        {"a\nb", 0, "a"},     {"a\nb", 1, "b"},    {"a\nb", 2, ""},  {"a\nb", -1, ""},
        {"", 0, ""},          {"a\n", 1, ""},      {"\n\nc", 2, "c"}, {"\n\nc", 1, ""},
        {"one", 0, "one"},    {nullptr, 0, ""},    {"x\ty\nz", 0, "x\ty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetListItem(c.list, c.index), c.item) << (c.list ? c.list : "(null)") << " #" << c.index;

    // Only tabs separate here, so the newline stays inside item 1, and the closing tab leaves an
    // empty item 2.
    EXPECT_EQ(GetListItemTab("a\tb\nc\t", 1), "b\nc");
    EXPECT_EQ(GetListItemTab("a\tb\nc\t", 2), "");
    EXPECT_EQ(GetListItemTab("a\tb", 3), "");

    struct CountCase {
        const char* list;
        int count;
    };
    // The count is the number of newlines plus one: three newlines give 4, while an empty or null
    // list still counts 1.
    const CountCase counts[] = {{"", 1}, {"a", 1}, {"a\n", 2}, {"a\nb", 2}, {"\n\n\n", 4}, {nullptr, 1}};
    for (const CountCase& c : counts)
        EXPECT_EQ(GetListItemsCount(c.list), c.count) << (c.list ? c.list : "(null)");
}

TEST(StringList, ResourcesComeInTheInterfaceLanguage)
{
    {
        LanguageGuard polish(Resources::Polish);
        EXPECT_EQ(LoadListItem(40000, 0), "stycznia");
        EXPECT_EQ(LoadListItem(40000, 8), "wrze\x9Cnia"); // Windows-1250 bytes
        // The literal is split because a hex escape takes every hex digit after it, and "d" is
        // one.
        EXPECT_EQ(LoadListItem(40000, 9), "pa\x9F" "dziernika");
        EXPECT_EQ(LoadListItem(40000, 11), "grudnia");
        EXPECT_EQ(LoadListItem(40000, 12), "");
        EXPECT_EQ(LoadListItem(40003, 1), "Arial CE");
        EXPECT_EQ(LoadListItem(40003, 3), "Courier New");
        EXPECT_EQ(LoadStringA(40102), "o");
    }
    for (Resources::Language language : {Resources::English, Resources::Hungarian}) {
        LanguageGuard guard(language);
        // Twelve tells a list of twelve empty names from a missing resource: the latter loads as
        // "", which would count 1.
        EXPECT_EQ(GetListItemsCount(LoadStringA(40000)), 12) << language;
        for (int month = 0; month < 12; ++month)
            EXPECT_EQ(LoadListItem(40000, month), "") << language;
        EXPECT_EQ(LoadListItem(40003, 2), "Times New Roman") << language;
        EXPECT_EQ(LoadListItem(40003, 3), "") << language;
    }
    LanguageGuard english(Resources::English);
    EXPECT_EQ(LoadStringA(40102), "at");
    EXPECT_EQ(LoadStringA(49999), "");
    EXPECT_EQ(LoadListItem(49999, 0), "");
}

TEST(Text, TrimStringBySides)
{
    struct Case {
        const char* text;
        int left, inner, right;
        const char* result;
    };
    // The inner flag turns each run of whitespace into one blank, at the ends too, so "  a  "
    // becomes " a "; only the left and right flags remove the ends entirely.
    const Case cases[] = {
        {" \t a  b \r\n", 1, 0, 0, "a  b \r\n"},
        {" \t a  b \r\n", 0, 0, 1, " \t a  b"},
        {" \t a  b \r\n", 1, 0, 1, "a  b"},
        {"a \t\tb\n\nc", 0, 1, 0, "a b c"},
        {"  a  ", 0, 1, 0, " a "},
        {" \t a \t b \n", 1, 1, 1, "a b"},
        {"   ", 1, 1, 1, ""},
        {"a b", 0, 0, 0, "a b"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        // The address shows that the string is trimmed in place and returned by reference, not
        // copied.
        EXPECT_EQ(&TrimString(s, c.left, c.inner, c.right), &s);
        EXPECT_EQ(s, c.result) << '"' << c.text << "\" " << c.left << c.inner << c.right;
    }
}

TEST(Text, NamesAreCasedAndChecked)
{
    struct ProperCase {
        const char* text;
        const char* result;
    };
    const ProperCase proper[] = {
        {"jan-maria  kowalski ", "Jan-Maria Kowalski"},
        {"  KOWALSKI ", "Kowalski"},
        {"\xB3" "\xF3" "d\x9F", "\xA3\xF3" "d\x9F"},                 // łódź -> Łódź
        {"\xBF\xF3\xB3w-\x9C" "wierk", "\xAF\xF3\xB3w-\x8C" "wierk"}, // żółw-świerk -> Żółw-Świerk
        {"", ""},
    };
    for (const ProperCase& c : proper) {
        CString s(c.text);
        EXPECT_EQ(ProperString(s), c.result) << c.text;
    }

    // Positions count from zero. The string itself changes, so the "B" of the first call is still
    // there in the next two, whose positions 3 and -1 lie outside the text and alter nothing.
    CString s("abc");
    EXPECT_EQ(MakeUpperLetter(s, 1), "aBc");
    EXPECT_EQ(MakeUpperLetter(s, 3), "aBc");
    EXPECT_EQ(MakeUpperLetter(s, -1), "aBc");

    struct ValidCase {
        const char* name;
        int valid;
    };
    // One hyphen passes and a second does not; digits and the empty name pass, while blanks,
    // apostrophes, full stops and tabs are refused.
    const ValidCase names[] = {
        {"Kowalski", 1},  {"Nowak-Kowalska", 1}, {"\xA3\xF3" "d\x9F", 1}, {"Anna2", 1},
        {"-", 1},         {"", 1},               {"A-B-C", 0},             {"Jan Kowalski", 0},
        {"O'Brien", 0},   {"Smith.", 0},         {"a\tb", 0},              {"\xA1", 0}, // a spacing accent
    };
    for (const ValidCase& c : names) {
        CString name(c.name);
        EXPECT_EQ(ValidPersonName(name), c.valid) << c.name;
    }

    EXPECT_EQ(GetCharCount("a\nb\n\n", '\n'), 3);
    EXPECT_EQ(GetCharCount("abc", 'x'), 0);
    EXPECT_EQ(GetCharCount(nullptr, 'x'), 0);
}

TEST(Text, ErrorMessagesNameTheCode)
{
    CString message = GetErrorMessage(ENOENT);
    EXPECT_EQ(message, CString(strerror(ENOENT)) + " (Error: 2)");

    // The last error is a system code: its text is that of the matching host error.
    SetLastError(ERROR_ACCESS_DENIED);
    // 0xFFFFFFFF asks for the last error. The number shown stays the system code 5, although the
    // text comes from EACCES, which has a different value on the host.
    EXPECT_EQ(GetErrorMessage(0xFFFFFFFF), CString(strerror(EACCES)) + " (Error: 5)");
}
