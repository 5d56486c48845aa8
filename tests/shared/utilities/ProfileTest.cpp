/*
 * Loads and stores settings through the Serial functions and checks both the variable and what
 * remains in the settings store. A first argument of 1 loads and 0 stores. Each fixture test has
 * its own settings file in a temporary folder, and the helpers read entries back independently of
 * the functions under test. Profile values belong to the application's key and are written back
 * after a load, whereas common values have a fixed key and follow different rules. The last test
 * runs with no application object at all.
 */
#include "utilities/Profile.h"

#include "core/Registry.h"
#include "core/WinApp.h"
#include "support/TempDir.h"
#include "utilities/Dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kCommonKey = "Software\\KELM\\Common Settings";

class ProfileTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        // Closed here and again in TearDown, so no store left open carries over to another test's
        // file. In TearDown this also comes before the temporary folder goes.
        Registry::Close();
        m_app.SetRegistryKey("Kelm");
    }
    void TearDown() override
    {
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }

    std::optional<CString> StoredString(const char* entry)
    {
        // The default is a text that no test stores, so getting it back means the entry is
        // missing. An empty stored text still counts as present.
        CString missing("\x01missing");
        CString s = m_app.GetProfileString(kSection, entry, missing);
        return s == missing ? std::nullopt : std::optional<CString>(s);
    }
    std::optional<int> StoredInt(const char* entry)
    {
        // Asks twice with different defaults. A stored number answers both the same way, while a
        // missing one gives back two different values, so no number has to be reserved as a
        // marker.
        int a = int(m_app.GetProfileInt(kSection, entry, -12345)), b = int(m_app.GetProfileInt(kSection, entry, 54321));
        return a == b ? std::optional<int>(a) : std::nullopt;
    }
    // The common value: its type and number, or nullopt when missing.
    static std::optional<std::pair<DWORD, DWORD>> StoredCommon(const char* entry)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kCommonKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        // The buffer holds one DWORD; a longer value makes the query fail and is reported as
        // nullopt.
        DWORD type = 0, data = 0, size = sizeof data;
        LONG rc = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return std::nullopt;
        return std::make_pair(type, data);
    }
    static void SetCommon(const char* entry, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        // Opens the key if it exists and creates it otherwise, so tests may call this repeatedly.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, entry, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    TempDir m_dir;
    CWinApp m_app{"Vamber"};
};

} // namespace

TEST_F(ProfileTest, IntegersAreCreatedRepairedAndWrittenBack)
{
    struct Case {
        std::optional<int> stored; // before the load
        bool noRange;
        int loaded;
    };
    const Case cases[] = {
        {std::nullopt, false, 5}, // missing: the default, which is then stored
        {7, false, 7},
        {10, false, 10},          // the bounds are inclusive
        {1, false, 1},
        {11, false, 5},           // max + 1
        {11, true, 11},
        {0, false, 5},
        {-3, true, -3},
    };
    for (const Case& c : cases) {
        // Writing a null text deletes the entry, so no case sees what the one before it left
        // behind.
        m_app.WriteProfileString(kSection, "Speed", nullptr);
        if (c.stored)
            m_app.WriteProfileInt(kSection, "Speed", *c.stored);
        // None of the cases expects 99, so a load that failed to set the variable would show.
        int value = 99;
        SerialProfileInt(1, kSection, "Speed", value, 5, 1, 10, c.noRange);
        EXPECT_EQ(value, c.loaded) << c.stored.value_or(-999) << " noRange " << c.noRange;
        // The loaded value is also what is stored afterwards: a stored 11 with a maximum of 10 is
        // replaced by the default 5.
        EXPECT_EQ(StoredInt("Speed"), c.loaded) << c.stored.value_or(-999);
    }
    // A store writes the value as it is, out of range or not.
    int value = 250;
    SerialProfileInt(0, kSection, "Speed", value, 5, 1, 10, false);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(StoredInt("Speed"), 250);
}

TEST_F(ProfileTest, DoublesAreTextWithFifteenDigits)
{
    struct Case {
        std::optional<const char*> stored;
        bool noRange;
        double loaded;
        const char* written;
    };
    // Text that does not parse as a number, including one with a decimal comma, gives the default.
    // So does a value out of range, unless noRange is set. The last column is the text found after
    // the load, with the blanks around a number gone.
    const Case cases[] = {
        {std::nullopt, false, 0.25, "0.25"},
        {"1.5", false, 1.5, "1.5"},
        {" 2.75\t", false, 2.75, "2.75"},
        {"abc", false, 0.25, "0.25"},
        {"1,5", false, 0.25, "0.25"},
        {"3.0001", false, 0.25, "0.25"},   // above max
        {"3.0001", true, 3.0001, "3.0001"},
        {"0", false, 0.0, "0"},
        {"0.1", false, 0.1, "0.1"},
    };
    for (const Case& c : cases) {
        m_app.WriteProfileString(kSection, "Factor", c.stored.value_or(nullptr));
        double value = -1;
        SerialProfileDbl(1, kSection, "Factor", value, 0.25, 0.0, 3.0, c.noRange);
        EXPECT_EQ(value, c.loaded) << c.stored.value_or("(missing)");
        EXPECT_EQ(StoredString("Factor"), CString(c.written)) << c.stored.value_or("(missing)");
    }
    double value = 1.0 / 3.0;
    SerialProfileDbl(0, kSection, "Factor", value, 0.25, 0.0, 3.0, false);
    EXPECT_EQ(StoredString("Factor"), CString("0.333333333333333"));
}

TEST_F(ProfileTest, TextsLongerThanTheLimitGiveTheDefault)
{
    struct Case {
        std::optional<const char*> stored;
        const char* loaded;
    };
    // The limit is 5 characters: "COM12" just fits, while "COM123" is replaced by the default and
    // not cut short. A stored empty text is a value in its own right and does not bring the
    // default.
    const Case cases[] = {{std::nullopt, "COM1"}, {"COM12", "COM12"}, {"COM123", "COM1"}, {"", ""}};
    for (const Case& c : cases) {
        m_app.WriteProfileString(kSection, "Port", c.stored.value_or(nullptr));
        CString value("x");
        SerialProfileStr(1, kSection, "Port", value, "COM1", 5);
        EXPECT_EQ(value, c.loaded) << c.stored.value_or("(missing)");
        EXPECT_EQ(StoredString("Port"), CString(c.loaded));
    }
}

TEST_F(ProfileTest, DatesEqualToTheDefaultReadBackAsNoDate)
{
    // Nothing stored and an integral default: the default comes back, so the date is null.
    COleDateTime date(2001, 2, 3, 4, 5, 6);
    // With a null entry name the value is kept under "Date".
    SerialProfileDat(1, kSection, nullptr, date, 0.0, -1e6, 1e6, false);
    EXPECT_EQ(date.GetStatus(), COleDateTime::null);
    EXPECT_EQ(StoredString("Date"), CString("0"));

    // A date before 1899-12-30 is stored on the continuous axis and comes back as it was.
    COleDateTime old(1899, 12, 29, 6, 0, 0);
    ASSERT_EQ(old.m_dt, -1.25);
    SerialProfileDat(0, kSection, "Calibrated", old, 0.0, -1e6, 1e6, false);
    // In a date value the fraction is the time of day whatever the sign, so -1.25 is day -1 at
    // 6:00. On the axis that is -1 + 0.25 = -0.75.
    EXPECT_EQ(StoredString("Calibrated"), CString("-0.75"));
    COleDateTime loaded;
    SerialProfileDat(1, kSection, "Calibrated", loaded, 0.0, -1e6, 1e6, false);
    EXPECT_EQ(loaded.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(loaded.m_dt, -1.25);

    // Out of range on the axis gives the default, hence no date.
    COleDateTime late(2001, 2, 3, 0, 0, 0);
    SerialProfileDat(0, kSection, "Calibrated", late, 0.0, -1e6, 1e6, true);
    // The stored date is about 36925 on the axis, well above the maximum of 1000.
    SerialProfileDat(1, kSection, "Calibrated", late, 0.0, 0.0, 1000.0, false);
    EXPECT_EQ(late.GetStatus(), COleDateTime::null);
}

TEST_F(ProfileTest, CommonIntegersAreSharedUnderTheMakersKey)
{
    // A load of a missing value writes the variable's current value, not the default.
    int value = 7;
    SerialCommonInt(1, CS_EXPORT_PARAMS, value, 1, 0, 10, false);
    EXPECT_EQ(value, 7);
    // The constant passed above stands for this entry name.
    EXPECT_EQ(StoredCommon("WantExportedParams"), std::make_pair(REG_DWORD, DWORD(7)));

    // A load of an existing value reads it and writes nothing, even when it repairs it.
    DWORD stored = 20;
    SetCommon("Level", REG_DWORD, &stored, sizeof stored);
    value = 3;
    SerialCommonInt(1, "Level", value, 1, 0, 10, false);
    // 20 is above the maximum of 10, so the variable gets the default 1, yet the store keeps 20.
    // SerialProfileInt would have written the repaired value back.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(StoredCommon("Level"), std::make_pair(REG_DWORD, DWORD(20)));
    SerialCommonInt(1, "Level", value, 1, 0, 10, true);
    EXPECT_EQ(value, 20);

    // A value of another type is not taken.
    SetCommon("Text", REG_SZ, "12345678", 9);
    value = 4;
    SerialCommonInt(1, "Text", value, 1, 0, 10, false);
    // The variable keeps its 4; the default 1 is not used here.
    EXPECT_EQ(value, 4);

    value = 9;
    SerialCommonInt(0, "Level", value, 1, 0, 10, false);
    EXPECT_EQ(StoredCommon("Level"), std::make_pair(REG_DWORD, DWORD(9)));
    // The common key does not depend on the application's own key.
    EXPECT_FALSE(StoredInt("Level").has_value());
}

TEST(ProfileWithoutApplication, NothingHappens)
{
    // The fixture, which owns the application object, is not used here, so none exists. The load
    // then returns without touching the variable, not even to set the default 5.
    ASSERT_EQ(AfxGetApp(), nullptr);
    int value = 3;
    SerialProfileInt(1, "S", "E", value, 5, 0, 10, false);
    EXPECT_EQ(value, 3);
}
