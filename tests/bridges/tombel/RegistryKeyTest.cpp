// The settings key wrapper: paths built level by level, strings and DWORDs of the right type only,
// and the growing buffer of a long string with its bound.
#include "RegistryKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The path of the key that the second test builds one level at a time and then opens in one step.
constexpr const char* kTestKey = "SOFTWARE\\Brask\\KeyTest";

TEST(RegistryKeyTest, AppendPathComponentJoinsWithOneBackslash)
{
    struct Case {
        const char* path;
        const char* part;
        const char* joined;
    };
    // Backslashes at the joint collapse to one, even two at the end of the path; a null part
    // leaves the path as it is, and an empty path still gets the separator.
    const Case cases[] = {
        {"SOFTWARE", "Brask", "SOFTWARE\\Brask"}, {"SOFTWARE\\\\", "Brask", "SOFTWARE\\Brask"},
        {"SOFTWARE", "\\Brask", "SOFTWARE\\Brask"}, {"SOFTWARE", nullptr, "SOFTWARE"},
        {"", "Brask", "\\Brask"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendPathComponent(c.path, c.part), CString(c.joined)) << c.path;
}

TEST(RegistryKeyTest, ValuesOfTheRightTypeOnly)
{
    // Clears what an earlier run may have left; otherwise the Created flag checked below would not
    // be set.
    RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
    CRegistryKey software, maker, key;
    ASSERT_TRUE(software.Open(HKEY_CURRENT_USER, "SOFTWARE", KEY_ALL_ACCESS));
    ASSERT_TRUE(software.CreateSubKey("Brask", maker));
    EXPECT_TRUE(maker.Flags() & CRegistryKey::Created);
    ASSERT_TRUE(maker.CreateSubKey("KeyTest", key));
    EXPECT_TRUE(key.SetString("Text", "C:\\Cardiax"));
    EXPECT_TRUE(key.SetDword("Number", 42));
    const std::string longText(5000, 'x');
    EXPECT_TRUE(key.SetString("Long", longText.c_str()));
    // Storing is not where the bound applies: SetString succeeds here, and the refusal comes when
    // QueryString reads the value back.
    const std::string tooLong(CRegistryKey::MaxStringBytes + 10, 'y');
    EXPECT_TRUE(key.SetString("TooLong", tooLong.c_str()));

    CRegistryKey read;
    EXPECT_FALSE(read.Open(nullptr, kTestKey));
    EXPECT_FALSE(read.Open(HKEY_CURRENT_USER, kTestKey, 0));
    ASSERT_TRUE(read.Open(HKEY_CURRENT_USER, kTestKey));
    // The start values show what a failed read does to its output: QueryString empties the text,
    // QueryDword leaves the number at 7.
    CString text = "old";
    DWORD number = 7;
    EXPECT_TRUE(read.QueryString("Text", text));
    EXPECT_EQ(text, CString("C:\\Cardiax"));
    EXPECT_TRUE(read.QueryDword("Number", number));
    EXPECT_EQ(number, 42u);
    EXPECT_FALSE(read.QueryString("Number", text));
    EXPECT_EQ(text, CString());
    number = 7;
    EXPECT_FALSE(read.QueryDword("Text", number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(read.QueryString("Long", text));
    EXPECT_EQ(text.GetLength(), 5000);
    EXPECT_FALSE(read.QueryString("TooLong", text));
    EXPECT_EQ(text, CString());
    EXPECT_FALSE(read.QueryString("Missing", text));
    RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
}

} // namespace
