/*
 * Checks CString against literal inputs and results, from extraction, search and editing to
 * formatting, raw buffer access, conversion and loading from resources. Its texts are Windows-1250
 * bytes, one per letter, so lengths, positions and field widths count bytes and characters alike.
 * Where a test edits one string several times, each step starts from the result of the step
 * before, so their order matters. Two tests touch state of the whole process: one switches the
 * numeric locale and restores it, the other registers a resource table.
 */
#include "core/String.h"

#include "core/Resources.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Windows-1250 bytes of Polish words, as CString holds them.
const char* const kZolc = "\xBF\xF3\xB3\xE6"; // zolc (yellow), small letters with diacritics
const char* const kZOLC = "\xAF\xD3\xA3\xC6"; // the same in capitals
const char* const kGesla = "g\xEA\x9C" "la";  // gesla
// Cut before the d, which is a hex digit and would be taken into the \xF3 escape.
const char* const kLodz = "\xA3\xF3" "d\x9F";  // Lodz

} // namespace

TEST(CStringTest, ExtractionClampsToTheString)
{
    struct Case {
        int first, count;
        const char* mid;
    };
    const CString s("abcdef");
    // A negative start is moved to 0 without shortening the count, so {-3, 2} gives "ab". A start
    // at or after the length of 6 gives an empty text. With the count 2147483647, start plus count
    // does not fit an int, so the clamping must not rely on that sum.
    const Case cases[] = {
        {2, 2, "cd"}, {4, 100, "ef"}, {-3, 2, "ab"}, {10, 1, ""}, {6, 1, ""}, {0, -1, ""}, {1, 2147483647, "bcdef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Mid(c.first, c.count), c.mid) << c.first << "," << c.count;
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Mid(-1), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(-2), "");
    EXPECT_EQ(s.Right(99), "abcdef");
    // National letters are single bytes, so lengths and positions count characters.
    CString lodz(kLodz);
    EXPECT_EQ(lodz.GetLength(), 4);
    EXPECT_EQ(lodz.Left(2), CString("\xA3\xF3"));
    EXPECT_EQ(lodz.Right(1), CString("\x9F"));
}

TEST(CStringTest, FindSearchesBytesFromAPosition)
{
    CString s(kGesla);
    s += " ";
    s += kGesla; // "gęśla gęśla"
    // The positions in the text are g 0, \xEA 1, \x9C 2, l 3, a 4 and the space 5; the second word
    // starts at 6, which puts its \x9C at 8.
    EXPECT_EQ(s.Find('\x9C'), 2);
    EXPECT_EQ(s.Find('\x9C', 3), 8);
    EXPECT_EQ(s.Find('\x9C', 9), -1);
    // Unlike Mid, a search does not clamp its start: a negative position or one past the end finds
    // nothing.
    EXPECT_EQ(s.Find('g', -1), -1);
    EXPECT_EQ(s.Find('g', 99), -1);
    EXPECT_EQ(s.Find(kGesla, 1), 6);
    EXPECT_EQ(s.Find("la", 0), 3);
    EXPECT_EQ(s.Find("xyz"), -1);
    // An empty text is found right at the starting position, whereas an empty set of characters,
    // below, matches nothing.
    EXPECT_EQ(s.Find("", 4), 4);
    EXPECT_EQ(s.ReverseFind('\xEA'), 7);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("\x9C\xEA"), 1);
    EXPECT_EQ(s.FindOneOf(""), -1);
    // A byte above 0x7F is not a negative number to the search.
    EXPECT_EQ(CString("\xFF\x7F").Find('\xFF'), 0);
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
        int count;
    };
    // In "aaaa" the matches are at 0 and 2 and each becomes "a". The result "aa" is not searched
    // again, so the count is 2. A null replacement acts like an empty one.
    const Case cases[] = {
        {"a.b.c", ".", ",", "a,b,c", 2},
        {"aaaa", "aa", "a", "aa", 2},           // matches do not overlap
        {"abc", "", "x", "abc", 0},              // nothing to look for
        {"abc", "b", "", "ac", 1},
        {"abc", "b", nullptr, "ac", 1},
        {"\xA3\xF3" "d\x9F", "\xF3", "o", "\xA3od\x9F", 1},
        {"xyz", "q", "r", "xyz", 0},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
    CString s("a-b-c");
    EXPECT_EQ(s.Replace('-', '+'), 2);
    EXPECT_EQ(s, "a+b+c");
    // Replacing a character by itself counts as no replacement, although the string holds two of
    // them.
    EXPECT_EQ(s.Replace('+', '+'), 0);
    EXPECT_EQ(s.Remove('+'), 2);
    EXPECT_EQ(s, "abc");
    // Insert returns the new length and clamps the position: -5 puts x at the front, 99 puts yz at
    // the end.
    EXPECT_EQ(s.Insert(-5, 'x'), 4);
    EXPECT_EQ(s.Insert(99, "yz"), 6);
    EXPECT_EQ(s, "xabcyz");
    // Delete returns the length that is left. From "xabcyz" the first call takes just the two
    // characters that exist from index 4, the second treats -1 as 0 and takes the x, and the third
    // has a negative count and changes nothing.
    EXPECT_EQ(s.Delete(4, 99), 4);
    EXPECT_EQ(s.Delete(-1, 1), 3);
    EXPECT_EQ(s.Delete(1, -1), 3);
    EXPECT_EQ(s, "abc");
}

TEST(CStringTest, TrimRemovesWhiteSpaceOrTheGivenCharacters)
{
    struct Case {
        const char* text;
        const char* set; // nullptr: white space
        const char* left;
        const char* right;
        const char* both;
    };
    // A set is a collection of characters, not a word: "xy" also removes "yx" at the end.
    // Characters inside the text are left alone.
    const Case cases[] = {
        {" \t\r\n x y \v\f", nullptr, "x y \v\f", " \t\r\n x y", "x y"},
        {"   ", nullptr, "", "", ""},
        {"", nullptr, "", "", ""},
        // The no-break space (0xA0) is a character of text, not white space.
        {"\xA0" "a\xA0", nullptr, "\xA0" "a\xA0", "\xA0" "a\xA0", "\xA0" "a\xA0"},
        {"--\xB9--", "-", "\xB9--", "--\xB9", "\xB9"},
        {"xy\xB3yx", "xy", "\xB3yx", "xy\xB3", "\xB3"},
    };
    for (const Case& c : cases) {
        // Trimming works in place, so each variant needs its own copy.
        CString left(c.text), right(c.text), both(c.text);
        if (c.set) {
            left.TrimLeft(c.set);
            right.TrimRight(c.set);
            both.Trim(c.set);
        } else {
            left.TrimLeft();
            right.TrimRight();
            both.Trim();
        }
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(right, c.right) << c.text;
        EXPECT_EQ(both, c.both) << c.text;
    }
    CString s("**a**");
    EXPECT_EQ(s.Trim('*'), "a");
}

TEST(CStringTest, CaseMappingCoversPolishAndHungarianLetters)
{
    CString s(kZolc);
    s += "-\xF5\xFB\xE1\xDF"; // "-őűáß"
    CString upper(s), lower(s);
    upper.MakeUpper();
    // The sharp s stays as it is in both directions, so lowering this result below gives back the
    // original string.
    EXPECT_EQ(upper, CString(kZOLC) + "-\xD5\xDB\xC1\xDF"); // sharp s has no capital
    lower = upper;
    lower.MakeLower();
    EXPECT_EQ(lower, s);
}

TEST(CStringTest, ComparisonsAreByteWiseOrFoldCase)
{
    // The results are exactly -1, 0 and 1, not just any number of the right sign.
    EXPECT_EQ(CString("a").Compare("b"), -1);
    EXPECT_EQ(CString("b").Compare("a"), 1);
    EXPECT_EQ(CString("ab").Compare("ab"), 0);
    EXPECT_EQ(CString("ab").Compare("abc"), -1);
    // Bytes compare unsigned: every national letter sorts after ASCII.
    EXPECT_EQ(CString(kLodz).Compare("Z"), 1);
    EXPECT_LT(CString("Z"), CString(kLodz));
    EXPECT_EQ(CString(kZolc).CompareNoCase(kZOLC), 0);
    EXPECT_EQ(CString("Hello").CompareNoCase("hELLO"), 0);
    // The order follows the folded letters, a before b. By plain bytes it would be the reverse,
    // since 'B' is 0x42 and 'a' is 0x61.
    EXPECT_EQ(CString("apple").CompareNoCase("Banana"), -1);
    // Folding goes to the small letters, whose bytes decide the order: l-stroke (B3) before a-ogonek (B9).
    EXPECT_EQ(CString("\xB3").CompareNoCase("\xA5"), -1);
    EXPECT_EQ(CString("\xA3").CompareNoCase("\xB9"), -1);
    EXPECT_NE(CString(kZolc).Compare(kZOLC), 0);
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_TRUE("x" != CString("y"));
    // Ordering against C strings on either side, by bytes.
    EXPECT_TRUE(CString("abc") < "abd");
    EXPECT_TRUE("Z" < CString(kLodz));
    EXPECT_TRUE(CString(kLodz) >= kLodz);
    EXPECT_FALSE(CString(kLodz) <= "Z");
}

TEST(CStringTest, TokenizeSkipsRunsOfSeparators)
{
    const CString s(",,a,b;;c,");
    std::vector<CString> tokens;
    std::vector<int> positions;
    int pos = 0;
    // The position tells when the tokens are used up: it turns to -1 in the call that finds none,
    // so the loop tests it and not the token.
    for (CString t = s.Tokenize(",;", pos); pos != -1; t = s.Tokenize(",;", pos)) {
        tokens.push_back(t);
        positions.push_back(pos);
    }
    EXPECT_EQ(tokens, (std::vector<CString>{"a", "b", "c"}));
    // Each position is just past the separator that ended the token: a is at 2 and its comma at 3,
    // so the search goes on at 4. The second semicolon, at 6, is skipped by the next call.
    EXPECT_EQ(positions, (std::vector<int>{4, 6, 9}));

    // Polish letters are no separators, and the last token runs to the end.
    const CString words(CString(kZolc) + " " + kLodz);
    pos = 0;
    EXPECT_EQ(words.Tokenize(" ", pos), kZolc);
    EXPECT_EQ(words.Tokenize(" ", pos), kLodz);
    // The token before ended with the string and was still valid; only this further call finds
    // nothing and sets -1.
    EXPECT_EQ(words.Tokenize(" ", pos), "");
    EXPECT_EQ(pos, -1);

    // Without separators the rest is one token; a negative position stays finished.
    pos = 2;
    EXPECT_EQ(CString("abcd").Tokenize("", pos), "cd");
    EXPECT_EQ(CString("abcd").Tokenize("", pos), "");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(CString("abcd").Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

// The user's locale (which Qt installs at start-up) must not turn the decimal point into a comma.
TEST(CStringTest, FormatIgnoresTheUsersNumericLocale)
{
    TempDir locales;
    // Builds the locale in the temporary directory, so the test does not depend on which locales
    // are installed.
    if (!RunProgram({"localedef", "-i", "pl_PL", "-f", "UTF-8", locales.file("pl_PL.UTF-8")}))
        GTEST_SKIP() << "localedef cannot build the Polish locale on this machine";
    // The C library looks for locales in LOCPATH, so it has to be set before setlocale is called.
    setenv("LOCPATH", locales.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pl_PL.UTF-8"), nullptr);
    char probe[16];
    // Formats by the C library and by CString under the same locale; the probe proves that a comma
    // would really have appeared.
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    CString s;
    s.Format("%.1f;%g", 2.5, 0.125);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_STREQ(probe, "2,5"); // the locale is in force for the C library
    EXPECT_EQ(s, "2.5;0.125");
}

TEST(CStringTest, FormatTable)
{
    // Holds the finished result, because calls with differing arguments do not fit into one table
    // of inputs.
    struct Case {
        CString result;
        const char* expected;
    };
    // Passes the arguments on with their own types, so %s is tried with a CString, a C string and
    // a std::string.
    auto format = [](const char* f, auto... args) {
        CString s;
        s.Format(f, args...);
        return s;
    };
    const Case cases[] = {
        {format("%s=%.2f %d", CString("VO2"), 1.5, 7), "VO2=1.50 7"},
        {format("%4.1f", 2.8), " 2.8"},
        {format("%d.", 12), "12."},
        {format("%02d:%02d", 9, 5), "09:05"},
        {format("%s %s", CString(kZolc), kLodz), "\xBF\xF3\xB3\xE6 \xA3\xF3" "d\x9F"},
        {format("%-5s|", CString("\xB9")), "\xB9    |"}, // width counts bytes, one per letter
        {format("%c%c", 't', 'D'), "tD"},
        {format("%%"), "%"},
        {format("%x", 255u), "ff"},
        {format("%ld", 1234567890123L), "1234567890123"},
        {format("%s", std::string("std")), "std"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);

    // Long results go past any fixed buffer.
    CString longText;
    // 600 bytes in all; the last one being y shows that the end was not cut off.
    longText.Format("%s%s", CString('x', 300), CString('y', 300));
    EXPECT_EQ(longText.GetLength(), 600);
    EXPECT_EQ(longText.Right(1), "y");

    CString appended("a");
    appended.AppendFormat("%d", 5);
    EXPECT_EQ(appended, "a5");
}

TEST(CStringTest, GetBufferAndReleaseBuffer)
{
    CString s("ab");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // Writing through the pointer does not update the length. Without an argument, ReleaseBuffer
    // takes it from the terminating zero that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);

    // Asking for 0 characters keeps the content: "hello" becomes "hallo", and releasing with 3
    // cuts it to "hal".
    p = s.GetBuffer(0);
    p[1] = 'a';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "hal");

    // The length becomes 4 with "hal" kept, so index 3 is a valid place for the last character.
    p = s.GetBufferSetLength(4);
    p[3] = '!';
    s.ReleaseBuffer(99); // never grows past the buffer
    EXPECT_EQ(s, "hal!");
}

TEST(CStringTest, ConvertsToAndFromTheHost)
{
    CString s(kZolc);
    EXPECT_EQ(s.ToUtf8(), "\u017C\u00F3\u0142\u0107");
    // The four bytes become four UTF-16 units, but eight bytes of UTF-8 in the check above.
    EXPECT_EQ(s.ToUtf16(), u"\u017C\u00F3\u0142\u0107");
    EXPECT_EQ(CString::FromUtf8("\u017C\u00F3\u0142\u0107"), s);
    EXPECT_EQ(CString::FromUtf16(u"\u017C\u00F3\u0142\u0107"), s);
}

TEST(CStringTest, LoadStringAndFormatFromAResource)
{
    // The entries and the table are static, so they remain valid after the test returns; nothing
    // here takes the table out again.
    static const Resources::StringEntry entries[] = {{65401, "%d breaths"}, {65402, "\xA3\xF3" "d\x9F"}};
    static const Resources::ResourceTable table{"CStringTest", Resources::ModuleKind::Library, Resources::English,
                                                entries, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                nullptr, 0, nullptr, 0};
    Resources::RegisterTable(table);
    CString s;
    EXPECT_TRUE(s.LoadString(65402));
    EXPECT_EQ(s, kLodz);
    // The unsigned argument is taken as the id of the pattern, so the text comes from entry 65401.
    s.Format(65401u, 12);
    EXPECT_EQ(s, "12 breaths");
    // This id is not among the entries; the failed load clears the text left by Format.
    EXPECT_FALSE(s.LoadString(65499));
    EXPECT_EQ(s, "");
}
