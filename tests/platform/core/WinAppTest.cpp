/*
 * Checks how an application object registers itself and how its profile calls map sections and
 * entries to registry values. Every test gets its own settings file in a temporary directory, so
 * values do not leak between tests. Values are written and read back through CWinApp, and in
 * places read from the registry directly to pin down path, type and bytes.
 */
#include "core/WinApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The registry is closed on both sides of a test: before it, so that a store opened under another
// path is not reused, and after it, while the directory still exists.
class WinAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        Registry::Close();
    }
    void TearDown() override
    {
        Registry::Close();
        unsetenv("VAMBER_SETTINGS");
    }

    // The value as the registry holds it, read without the application.
    static LONG Stored(const char* keyPath, const char* name, DWORD& type, std::string& bytes)
    {
        HKEY key = nullptr;
        LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key);
        if (rc != ERROR_SUCCESS)
            return rc;
        DWORD size = 0;
        // The first query passes no buffer and yields type and size; the second fills a buffer of
        // exactly that size. For strings the size includes the terminating zero.
        rc = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
        if (rc == ERROR_SUCCESS) {
            bytes.assign(size, '\0');
            rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size);
        }
        RegCloseKey(key);
        return rc;
    }

    // As a member it is created before SetUp and destroyed after TearDown, so the file's directory
    // outlasts the open registry.
    TempDir m_dir;
};

} // namespace

TEST_F(WinAppTest, TheApplicationObjectIsFoundByName)
{
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app("Vamber");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_STREQ(AfxGetAppName(), "Vamber");
        // This is the name of the test executable, so renaming that target breaks this check and
        // the one on the unnamed application.
        EXPECT_STREQ(app.m_pszExeName, "platform_core_tests");
        EXPECT_EQ(app.m_pszRegistryKey, nullptr);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.Run(), 0);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    CWinApp unnamed;
    EXPECT_STREQ(unnamed.m_pszAppName, "platform_core_tests");
}

TEST_F(WinAppTest, ProfileValuesRoundTripUnderTheRegistryKey)
{
    CWinApp app("Vamber");
    app.SetRegistryKey("Kelm");
    EXPECT_STREQ(app.m_pszRegistryKey, "Kelm");
    EXPECT_STREQ(app.m_pszProfileName, "Vamber");

    // Covers a negative number, a nested section and a section with a trailing backslash. All are
    // written before any is read, so entries that overwrote one another would show up.
    struct IntCase {
        const char* section;
        const char* entry;
        int value;
    } ints[] = {
        {"Weather conditions", "Temperature", -40},
        {"Connection", "BaudRate", 115200},
        {"Settings", "LoadSource", 0xFFFFFF},
        {"Test options\\Calibration - Gas", "Ambient Pressure Calib Gases", 987},
        {"Settings\\Views\\CViewChart\\", "ChartType", 2},
    };
    for (const IntCase& t : ints)
        ASSERT_TRUE(app.WriteProfileInt(t.section, t.entry, t.value)) << t.entry;
    for (const IntCase& t : ints)
        EXPECT_EQ(int(app.GetProfileInt(t.section, t.entry, 12345)), t.value) << t.entry;

    // Where the values live, and as what.
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(Stored("Software\\Kelm\\Vamber\\Weather conditions", "Temperature", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // -40 is 0xFFFFFFD8 as 32 bits, stored with the lowest byte first.
    EXPECT_EQ(bytes, std::string("\xD8\xFF\xFF\xFF", 4));
    // The trailing backslash of the section name is not part of the stored path.
    ASSERT_EQ(Stored("Software\\Kelm\\Vamber\\Settings\\Views\\CViewChart", "ChartType", type, bytes), ERROR_SUCCESS);

    // Bytes above 0x7F must come back unchanged. The character after \xF3 is escaped as well,
    // because a hex escape swallows every hex digit that follows it.
    const std::string national = "\xA3\xF3\x64\x9F, ul. \x8C\x77i\xEAtej Anny";
    ASSERT_TRUE(app.WriteProfileString("Print Config", "Inst name 1", national.c_str()));
    // The entry was written in another letter case and must still be found.
    EXPECT_EQ(app.GetProfileString("Print Config", "INST NAME 1", "x"), national.c_str());
    ASSERT_EQ(Stored("Software\\Kelm\\Vamber\\Print Config", "Inst name 1", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, national + '\0');
    // An empty string is a stored value, not a missing one, so reading it must not give the
    // default.
    ASSERT_TRUE(app.WriteProfileString("Print Config", "Inst name 2", ""));
    EXPECT_EQ(app.GetProfileString("Print Config", "Inst name 2", "default"), "");

    // Zeros at the start and in the middle show that the length governs the copy, not a
    // terminator.
    const BYTE blob[] = {0, 1, 0xFF, 0, 0x80};
    ASSERT_TRUE(app.WriteProfileBinary("Settings", "Placement", const_cast<LPBYTE>(blob), sizeof blob));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Placement", &data, &size));
    // The call hands over an array that the caller must free with delete[]; taking it at once
    // covers the early return of the next assertion.
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(data, blob, sizeof blob), 0);
}

TEST_F(WinAppTest, MissingOrMistypedValuesGiveTheDefault)
{
    CWinApp app("Vamber");
    app.SetRegistryKey("Kelm");
    EXPECT_EQ(int(app.GetProfileInt("Settings", "UILanguage", 2)), 2);
    EXPECT_EQ(app.GetProfileString("Settings", "PathName", "c:\\kelm\\Test results\\"), "c:\\kelm\\Test results\\");
    EXPECT_EQ(app.GetProfileString("Settings", "PathName"), "");

    // The text "1" is not converted to a number: a value of the wrong type counts as missing, so
    // the default 2 comes back. The integer stored under a string entry is treated alike.
    ASSERT_TRUE(app.WriteProfileString("Settings", "UILanguage", "1"));
    EXPECT_EQ(int(app.GetProfileInt("Settings", "UILanguage", 2)), 2);
    ASSERT_TRUE(app.WriteProfileInt("Settings", "PathName", 5));
    EXPECT_EQ(app.GetProfileString("Settings", "PathName", "def"), "def");

    // Both outputs start with non-empty values, to show that a failed call clears them and does
    // not just leave them alone. The pointer is never followed.
    LPBYTE data = reinterpret_cast<LPBYTE>(&app);
    UINT size = 99;
    EXPECT_FALSE(app.GetProfileBinary("Settings", "UILanguage", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Missing", &data, &size));
}

TEST_F(WinAppTest, NullArgumentsDeleteEntriesAndSections)
{
    CWinApp app("Vamber");
    app.SetRegistryKey("Kelm");
    ASSERT_TRUE(app.WriteProfileInt("Settings", "A", 1));
    ASSERT_TRUE(app.WriteProfileInt("Settings", "B", 2));
    ASSERT_TRUE(app.WriteProfileInt("Settings\\Advanced", "C", 3));

    // A null value deletes the one entry and leaves its neighbour B in place.
    ASSERT_TRUE(app.WriteProfileString("Settings", "A", nullptr));
    EXPECT_EQ(int(app.GetProfileInt("Settings", "A", -1)), -1);
    EXPECT_EQ(int(app.GetProfileInt("Settings", "B", -1)), 2);
    EXPECT_TRUE(app.WriteProfileString("Settings", "A", nullptr)); // already gone

    // A null entry deletes the whole section, nested sections included, which is why C is gone as
    // well.
    ASSERT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber\\Settings", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(int(app.GetProfileInt("Settings\\Advanced", "C", -1)), -1);
}

TEST_F(WinAppTest, TheKeysOfTheApplicationAndItsSections)
{
    CWinApp app("Vamber");
    app.SetRegistryKey("KELM");
    ASSERT_TRUE(app.WriteProfileInt("Settings", "X", 7));
    // Programs that name the maker's key in other letter cases share it.
    CWinApp other("Vamber");
    other.SetRegistryKey("Kelm");
    EXPECT_EQ(int(other.GetProfileInt("settings", "x", 0)), 7);

    // Both calls open a key that the caller has to close. A null section gives no key.
    HKEY appKey = app.GetAppRegistryKey();
    ASSERT_NE(appKey, nullptr);
    HKEY section = app.GetSectionKey("Settings");
    ASSERT_NE(section, nullptr);
    // size goes in as the room available in the buffer and comes back as the bytes stored.
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(section, "X", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegCloseKey(section), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(appKey), ERROR_SUCCESS);
    EXPECT_EQ(app.GetSectionKey(nullptr), nullptr);
}

TEST_F(WinAppTest, WithoutARegistryKeyTheProfileLivesUnderTheApplicationName)
{
    // SetRegistryKey is not called, so the path has one level less: the application's name stands
    // directly under Software.
    CWinApp app("Tombel");
    ASSERT_TRUE(app.WriteProfileInt("Window", "AlwaysOnTop", 1));
    ASSERT_TRUE(app.WriteProfileString("Window", "TombelPath", "C:\\Cardiax"));
    EXPECT_EQ(int(app.GetProfileInt("Window", "AlwaysOnTop", 0)), 1);
    EXPECT_EQ(app.GetProfileString("Window", "TombelPath"), "C:\\Cardiax");
    DWORD type = 0;
    std::string bytes;
    ASSERT_EQ(Stored("Software\\Tombel\\Window", "AlwaysOnTop", type, bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
}
