#include "core/String.h"

#include <gtest/gtest.h>

TEST(CStringTest, ExtractionClampsToTheString)
{
    CString s("abcdef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    EXPECT_EQ(s.Mid(4, 100), "ef");
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
}

TEST(CStringTest, FormatUsesTheCLocaleAndTakesCStrings)
{
    CString name("VO2");
    CString s;
    s.Format("%s=%.2f %d", name, 1.5, 7);
    EXPECT_EQ(s, "VO2=1.50 7");
}
