/*
 * Checks how Windows-style paths with drive letters are turned into host paths and back. The
 * environment variables decide where each drive's folder lies, so the tests set them through a
 * scoped helper before they call Paths. The tables cover separators, dots, letter case and the
 * change between Windows-1250 and UTF-8 names. The last test uses a real temporary folder, because
 * matching names without regard to case depends on what exists on disk.
 */
#include "core/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the scope instead of setting it.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied at once, since the pointer from getenv may not outlive the
        // setenv below.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    // Tells a variable that was unset from one that was set to an empty text, so each is put back
    // as it was.
    bool m_had = false;
};

} // namespace

TEST(PathsTest, DriveRootsFollowTheEnvironment)
{
    ScopedEnv data("XDG_DATA_HOME", "/data");
    {
        // The inner block ends this override before the next one for the same variable begins.
        ScopedEnv c("VAMBER_DRIVE_C", nullptr);
        EXPECT_EQ(Paths::DriveRoot('C'), "/data/vamber/drive_c");
        EXPECT_EQ(Paths::DriveRoot('c'), "/data/vamber/drive_c");
    }
    ScopedEnv c("VAMBER_DRIVE_C", "/install/c");
    EXPECT_EQ(Paths::DriveRoot('C'), "/install/c");
    EXPECT_EQ(Paths::DriveRoot('d'), "/data/vamber/drive_d");
    // Overrides the same variable a second time. Destructors run in reverse order, so "/data"
    // comes back first and then the value from before the test.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(Paths::DriveRoot('E'), "/home/u/.local/share/vamber/drive_e");
}

TEST(PathsTest, SystemPathsMapToHostPaths)
{
    ScopedEnv c("VAMBER_DRIVE_C", "/c");
    ScopedEnv data("XDG_DATA_HOME", "/data");
    // A closing backslash stays as a slash after a folder, but the bare root "C:\" gives "/c"
    // without one. In "C:\a\b\..\c" the ".." removes b, which leaves "/c/a/c".
    struct Case {
        const char* system;
        const char* host;
    } cases[] = {
        {"C:\\Kelm\\Test Results\\", "/c/Kelm/Test Results/"},
        {"c:\\kelm\\Phases", "/c/kelm/Phases"},
        {"C:", "/c"},
        {"C:\\", "/c"},
        {"C:Kelm", "/c/Kelm"},
        {"C:/Kelm/x.vmr", "/c/Kelm/x.vmr"},
        {"C:\\a\\.\\b\\\\c", "/c/a/b/c"},
        {"C:\\a\\b\\..\\c", "/c/a/c"},
        // ".." never climbs out of the drive's folder.
        {"C:\\Kelm\\..\\..\\..\\etc\\passwd", "/c/etc/passwd"},
        {"D:\\x", "/data/vamber/drive_d/x"},
        {"/tmp/host/file", "/tmp/host/file"},
        {"relative\\name.txt", "relative/name.txt"},
        // The city name Lodz spelt with its Polish letters in Windows-1250.
        {"C:\\\xA3\xF3\x64\x9F", "/c/\xC5\x81\xC3\xB3\x64\xC5\xBA"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(Paths::ToHost(t.system), t.host) << t.system;
}

TEST(PathsTest, HostPathsMapBackToDrives)
{
    ScopedEnv c("VAMBER_DRIVE_C", "/c");
    ScopedEnv data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(Paths::FromHost("/c/Kelm/Test Results/"), "C:\\Kelm\\Test Results\\");
    EXPECT_EQ(Paths::FromHost("/c"), "C:\\");
    EXPECT_EQ(Paths::FromHost("/data/vamber/drive_d/x"), "D:\\x");
    // A folder that merely starts with the drive's name is not inside it.
    EXPECT_EQ(Paths::FromHost("/cx/file"), "/cx/file");
    EXPECT_EQ(Paths::FromHost("/c/\xC5\x81\xC3\xB3\x64\xC5\xBA"), "C:\\\xA3\xF3\x64\x9F");
    // Going to the host and back must give the same text for a drive set by its own variable and
    // for one under the data folder.
    for (const char* p : {"C:\\Kelm\\Phases\\a.pht", "D:\\x\\y"})
        EXPECT_EQ(Paths::FromHost(Paths::ToHost(p)), p);
}

TEST(PathsTest, DriveNamesMatchExistingFilesIgnoringCase)
{
    TempDir drive;
    // Declared after the folder, so the variable is put back before the folder is removed.
    ScopedEnv c("VAMBER_DRIVE_C", drive.path().c_str());
    std::filesystem::create_directories(drive.path() + "/KELM/Test Results");
    std::filesystem::create_directories(drive.path() + "/\xC5\x81\xC3\xB3\x64\xC5\xBA");
    const std::string& root = drive.path();
    // Parts that exist take their spelling from the disk, and parts that do not keep the one
    // given: "Kelm" becomes "KELM", while "Phases\New" stays.
    struct Case {
        const char* system;
        std::string host;
    } cases[] = {
        {"C:\\KELM\\", root + "/KELM/"},
        {"c:\\kelm\\test results\\x.vmr", root + "/KELM/Test Results/x.vmr"},
        {"C:\\Kelm\\Phases\\New\\a.pht", root + "/KELM/Phases/New/a.pht"},
        // Polish capitals find the folder written in small letters, and the other way round.
        {"C:\\\xB3\xD3\x44\x8F\\f", root + "/\xC5\x81\xC3\xB3\x64\xC5\xBA/f"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(Paths::ToHost(t.system), t.host) << t.system;
    // An exact match wins over a case-insensitive one.
    std::filesystem::create_directories(drive.path() + "/kelm");
    // Both spellings now exist side by side, which needs a host file system that tells case apart.
    EXPECT_EQ(Paths::ToHost("C:\\kelm"), root + "/kelm");
    EXPECT_EQ(Paths::ToHost("C:\\KELM"), root + "/KELM");
}
