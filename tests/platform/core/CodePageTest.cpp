/*
 * Checks the conversions between Windows-1250 bytes, UTF-8 and UTF-16, and the case mapping and
 * letter test on single bytes. Expected values are written out from the code page chart or built
 * from pairs, so the tests do not lean on the converter's own tables. The letter table drives both
 * directions of both conversions, first letter by letter and then as one string. The remaining
 * tests cover the full byte range, characters that the code page lacks, and broken UTF-8, where
 * the count of question marks matters as much as their presence.
 */
#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Letter {
    const char* utf8;
    unsigned char cp1250;
    char16_t utf16;
};

// Polish and Hungarian letters with their Windows-1250 bytes and code points, from the code page chart.
constexpr Letter kLetters[] = {
    {"\u0105", 0xB9, 0x0105}, {"\u0107", 0xE6, 0x0107}, {"\u0119", 0xEA, 0x0119}, {"\u0142", 0xB3, 0x0142},
    {"\u0144", 0xF1, 0x0144}, {"\u00F3", 0xF3, 0x00F3}, {"\u015B", 0x9C, 0x015B}, {"\u017A", 0x9F, 0x017A},
    {"\u017C", 0xBF, 0x017C}, {"\u0104", 0xA5, 0x0104}, {"\u0106", 0xC6, 0x0106}, {"\u0118", 0xCA, 0x0118},
    {"\u0141", 0xA3, 0x0141}, {"\u0143", 0xD1, 0x0143}, {"\u00D3", 0xD3, 0x00D3}, {"\u015A", 0x8C, 0x015A},
    {"\u0179", 0x8F, 0x0179}, {"\u017B", 0xAF, 0x017B}, {"\u00E1", 0xE1, 0x00E1}, {"\u00E9", 0xE9, 0x00E9},
    {"\u00ED", 0xED, 0x00ED}, {"\u00F6", 0xF6, 0x00F6}, {"\u0151", 0xF5, 0x0151}, {"\u00FA", 0xFA, 0x00FA},
    {"\u00FC", 0xFC, 0x00FC}, {"\u0171", 0xFB, 0x0171}, {"\u00C1", 0xC1, 0x00C1}, {"\u00C9", 0xC9, 0x00C9},
    {"\u00CD", 0xCD, 0x00CD}, {"\u00D6", 0xD6, 0x00D6}, {"\u0150", 0xD5, 0x0150}, {"\u00DA", 0xDA, 0x00DA},
    {"\u00DC", 0xDC, 0x00DC}, {"\u0170", 0xDB, 0x0170},
};

// The cast is needed because bytes from 0x80 up do not fit a signed char; the count of 1 makes a
// string of just that byte, even for zero.
std::string Byte(unsigned char c) { return std::string(1, static_cast<char>(c)); }

} // namespace

TEST(CodePageTest, PolishAndHungarianLettersConvertBothWays)
{
    std::string all, allUtf8;
    std::u16string allUtf16;
    for (const Letter& l : kLetters) {
        SCOPED_TRACE(l.utf8);
        EXPECT_EQ(CodePage::FromUtf8(l.utf8), Byte(l.cp1250));
        EXPECT_EQ(CodePage::ToUtf8(Byte(l.cp1250)), l.utf8);
        EXPECT_EQ(CodePage::FromUtf16(std::u16string(1, l.utf16)), Byte(l.cp1250));
        EXPECT_EQ(CodePage::ToUtf16(Byte(l.cp1250)), std::u16string(1, l.utf16));
        all += Byte(l.cp1250);
        allUtf8 += l.utf8;
        allUtf16 += l.utf16;
    }
    // A whole word's worth of them in one string, mixed with ASCII.
    EXPECT_EQ(CodePage::ToUtf8("x" + all + "y"), "x" + allUtf8 + "y");
    EXPECT_EQ(CodePage::FromUtf8("x" + allUtf8 + "y"), "x" + all + "y");
    EXPECT_EQ(CodePage::ToUtf16(all), allUtf16);
    EXPECT_EQ(CodePage::FromUtf16(allUtf16), all);
}

TEST(CodePageTest, EveryByteSurvivesTheRoundTrips)
{
    // Holds all 256 values, starting with NUL, so a conversion that stopped at a terminator would
    // lose everything.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    std::string utf8 = CodePage::ToUtf8(bytes);
    std::u16string utf16 = CodePage::ToUtf16(bytes);
    EXPECT_EQ(CodePage::FromUtf8(utf8), bytes);
    EXPECT_EQ(CodePage::FromUtf16(utf16), bytes);
    // An ASSERT, because the checks below index up to 255.
    ASSERT_EQ(utf16.size(), 256u);
    // Spot checks against the chart: the euro sign, the em dash, the dot above and the five
    // undefined bytes, which pass as the C1 controls of the same number.
    EXPECT_EQ(utf16[0x80], u'\u20AC');
    EXPECT_EQ(utf16[0x97], u'\u2014');
    EXPECT_EQ(utf16[0xFF], u'\u02D9');
    for (int undefined : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(utf16[undefined], char16_t(undefined));
    // No two bytes share a code point.
    for (int i = 0; i < 256; ++i)
        for (int j = i + 1; j < 256; ++j)
            ASSERT_NE(utf16[i], utf16[j]) << i << " " << j;
}

TEST(CodePageTest, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Byte 0xE0 exists in the code page but is a different letter, so passing low code points
    // straight through as bytes would be wrong here.
    EXPECT_EQ(CodePage::FromUtf8("a\u00E0b"), "a?b");           // a with grave: Latin-1, not Central European
    EXPECT_EQ(CodePage::FromUtf8("\u4E2D\U0001F600"), "??");    // CJK and an emoji, one '?' each
    EXPECT_EQ(CodePage::FromUtf16(u"\u00E0\U0001F600z"), "??z"); // a surrogate pair is one character
    // An unpaired surrogate costs one question mark and must not swallow the unit after it: the
    // 'a' survives.
    EXPECT_EQ(CodePage::FromUtf16(std::u16string{0xD800, u'a'}), "?a");  // lone high surrogate
    EXPECT_EQ(CodePage::FromUtf16(std::u16string{0xDC00, u'a'}), "?a");  // lone low surrogate
    EXPECT_EQ(CodePage::FromUnicode(0x20AC), '\x80');
    EXPECT_EQ(CodePage::FromUnicode(0x0300), '?');
}

TEST(CodePageTest, MalformedUtf8BecomesOneQuestionMarkPerBadSequence)
{
    // The expected text is in code page bytes, not UTF-8.
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;
    };
    // A bad sequence runs as far as its bytes could still begin a valid character. E2 82 could, so
    // it gives one mark, and the z after it is kept. After E0 a byte of 80 is already impossible,
    // so E0 80 AF falls apart into three. The same rule splits ED A0 80 and F4 90 80 80 into
    // single bytes. The NUL case passes a length, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"lone continuation bytes", "a\x80\xBFz", "a??z"},
        {"lead byte without its continuation", "a\xC5z", "a?z"},
        {"truncated three-byte sequence at the end", "a\xE2\x82", "a?"},
        {"truncated sequence followed by a letter", "\xE2\x82z\xC4\x85", "?z\xB9"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead bytes", "\xF5\xFE\xFF", "???"},
        {"valid four-byte character", "\xF0\x9F\x98\x80", "?"},
        {"embedded NUL passes", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage::FromUtf8(c.utf8), c.expected) << c.name;
}

TEST(CodePageTest, CaseMappingFollowsTheChart)
{
    // Upper/lower pairs of the code page's letters above 0x7F.
    const unsigned char pairs[][2] = {
        {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA3, 0xB3}, {0xA5, 0xB9},
        {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE}, {0xC0, 0xE0}, {0xC1, 0xE1}, {0xC2, 0xE2}, {0xC3, 0xE3},
        {0xC4, 0xE4}, {0xC5, 0xE5}, {0xC6, 0xE6}, {0xC7, 0xE7}, {0xC8, 0xE8}, {0xC9, 0xE9}, {0xCA, 0xEA},
        {0xCB, 0xEB}, {0xCC, 0xEC}, {0xCD, 0xED}, {0xCE, 0xEE}, {0xCF, 0xEF}, {0xD0, 0xF0}, {0xD1, 0xF1},
        {0xD2, 0xF2}, {0xD3, 0xF3}, {0xD4, 0xF4}, {0xD5, 0xF5}, {0xD6, 0xF6}, {0xD8, 0xF8}, {0xD9, 0xF9},
        {0xDA, 0xFA}, {0xDB, 0xFB}, {0xDC, 0xFC}, {0xDD, 0xFD}, {0xDE, 0xFE},
    };
    // Both tables start as the identity, so a byte that no later step touches is expected to map
    // to itself, as digits, signs and controls do.
    unsigned char upper[256], lower[256];
    for (int i = 0; i < 256; ++i)
        upper[i] = lower[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) {
        upper[c] = static_cast<unsigned char>(c - 32);
        lower[c - 32] = static_cast<unsigned char>(c);
    }
    // The distance between the cases is not constant above 0x7F: it is 0x20 for C0/E0, 0x10 for
    // A3/B3, 0x14 for A5/B9 and 2 for BC/BE. Hence a list of pairs and not an offset.
    for (auto& p : pairs) {
        upper[p[1]] = p[0];
        lower[p[0]] = p[1];
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(CodePage::ToUpper(static_cast<unsigned char>(i)), upper[i]) << std::hex << i;
        EXPECT_EQ(CodePage::ToLower(static_cast<unsigned char>(i)), lower[i]) << std::hex << i;
        // A byte whose two mappings differ is a letter. 0xDF (sharp s) and 0xB5 (micro sign) have
        // no capital in this code page and map to themselves, yet count as letters, so they are
        // named separately.
        bool letter = upper[i] != lower[i] || i == 0xDF || i == 0xB5;
        EXPECT_EQ(CodePage::IsAlpha(static_cast<unsigned char>(i)), letter) << std::hex << i;
    }
}
