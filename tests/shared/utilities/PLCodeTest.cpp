#include "utilities/PLCode.h"

#include <gtest/gtest.h>

namespace {

// Rows of the named code pages, letters in the order ą ć ę ł ń ó ś ź ż, then the capitals.
constexpr UINT kMazovia = 2, kIbm852 = 3, kIso8859_2 = 10, kWindows1250 = 11;

} // namespace

// Codes taken from the code-page charts, a few letters per named code page.
TEST(PLCode, LettersMatchTheCodePageCharts)
{
    struct Case {
        const char* letter;
        BYTE windows1250, iso8859_2, ibm852, mazovia;
    };
    const Case cases[] = {
        {"a ogonek", 0xB9, 0xB1, 0xA5, 0x86},
        {"c acute", 0xE6, 0xE6, 0x86, 0x8D},
        {"l stroke", 0xB3, 0xB3, 0x88, 0x92},
        {"s acute", 0x9C, 0xB6, 0x98, 0x9E},
        {"z acute", 0x9F, 0xBC, 0xAB, 0xA6},
        {"z dot", 0xBF, 0xBF, 0xBE, 0xA7},
        {"A ogonek", 0xA5, 0xA1, 0xA4, 0x8F},
        {"L stroke", 0xA3, 0xA3, 0x9D, 0x9C},
        {"O acute", 0xD3, 0xD3, 0xE0, 0xA3},
        {"S acute", 0x8C, 0xA6, 0x97, 0x98},
        {"Z acute", 0x8F, 0xAC, 0x8D, 0xA0},
        {"Z dot", 0xAF, 0xAF, 0xBD, 0xA1},
    };
    const CPLCode code;
    for (const Case& c : cases) {
        EXPECT_EQ(code.Convert(kWindows1250, kIso8859_2, c.windows1250), c.iso8859_2) << c.letter;
        EXPECT_EQ(code.Convert(kWindows1250, kIbm852, c.windows1250), c.ibm852) << c.letter;
        EXPECT_EQ(code.Convert(kIbm852, kMazovia, c.ibm852), c.mazovia) << c.letter;
        EXPECT_EQ(code.Convert(kMazovia, kWindows1250, c.mazovia), c.windows1250) << c.letter;
        EXPECT_EQ(code.IsPLChar(kWindows1250, c.windows1250), 1) << c.letter;
        EXPECT_EQ(code.IsPLChar(kIbm852, c.ibm852), 1) << c.letter;
    }
}

TEST(PLCode, ConversionByPosition)
{
    const CPLCode code;
    EXPECT_EQ(code.Convert(11, 10, 0x9C), 0xB6); // ś from Windows-1250 to ISO 8859-2
    EXPECT_EQ(code.Convert(10, 11, 0x41), 0x41); // not a Polish letter: unchanged
    // Purely by position: row 0 lists the capitals first, so small ą becomes 'A' and Ą 'a'.
    EXPECT_EQ(code.Convert(11, 0, 0xB9), 0x41);
    EXPECT_EQ(code.Convert(11, 0, 0xA5), 0x61);
    // First match wins in a row with a repeated code (row 4 holds 0xA4 twice).
    EXPECT_EQ(code.Convert(4, 11, 0xA4), 0xB9);
    EXPECT_EQ(code.Convert(13, 11, 0x9C), 0x9C);
    EXPECT_EQ(code.Convert(11, 13, 0x9C), 0x9C);
    EXPECT_EQ(code.Convert(11, 12, 0xAF), 0xFB);

    EXPECT_EQ(code.IsPLChar(11, 0x41), 0);
    EXPECT_EQ(code.IsPLChar(11, 0x00), 0); // the row's terminating zero is no letter
    EXPECT_EQ(code.IsPLChar(13, 0x9C), 0);
    EXPECT_EQ(code.IsPLChar(0, 'z'), 1);
}
