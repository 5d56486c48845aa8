/*
 * Runs the folder and path helpers on Windows-style paths and checks the effect on the host's file
 * system. The fixture maps drive C to a temporary folder through an environment variable, so what
 * is created under "C:\\" can be looked up below that folder. The last test needs no drive, as it
 * compares the program's folder with the one the system reports.
 */
#include "utilities/Files.h"

#include "core/FileSystem.h"
#include "core/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override { setenv("VAMBER_DRIVE_C", m_drive.path().c_str(), 1); }
    void TearDown() override { unsetenv("VAMBER_DRIVE_C"); }

    bool HostDir(const std::string& relative) const
    {
        // False for a missing path as well as for a plain file.
        return std::filesystem::is_directory(m_drive.path() + "/" + relative);
    }
    bool HostExists(const std::string& relative) const
    {
        return std::filesystem::exists(m_drive.path() + "/" + relative);
    }

    TempDir m_drive;
};

} // namespace

TEST_F(FilesTest, CreateDirMakesOnlyComponentsEndingInABackslash)
{
    EXPECT_EQ(CreateDir("C:\\Kelm\\Results\\Kowalski"), 1);
    EXPECT_TRUE(HostDir("Kelm"));
    EXPECT_TRUE(HostDir("Kelm/Results"));
    EXPECT_FALSE(HostExists("Kelm/Results/Kowalski"));

    // Existing folders are passed over; a trailing backslash makes the last one too.
    EXPECT_EQ(CreateDir("C:\\Kelm\\Results\\Kowalski\\"), 1);
    EXPECT_TRUE(HostDir("Kelm/Results/Kowalski"));

    EXPECT_EQ(CreateDir("Kelm"), 1); // no backslash: nothing to create
    EXPECT_FALSE(HostExists("Kelm/Kelm"));
    EXPECT_EQ(CreateDir(nullptr), 0);
}

TEST_F(FilesTest, CreateDirStopsAtTheFirstFailure)
{
    // A plain file stands where the first folder should be, so the call fails there and goes no
    // deeper.
    std::ofstream(m_drive.path() + "/file") << "x";
    EXPECT_EQ(CreateDir("C:\\file\\below\\deeper\\"), 0);
    EXPECT_FALSE(HostExists("file/below"));
}

TEST_F(FilesTest, PathsExistWithOrWithoutOneTrailingBackslash)
{
    ASSERT_EQ(CreateDir("C:\\Data\\"), 1);
    std::ofstream(m_drive.path() + "/Data/test.vmb") << "x";
    struct Case {
        const char* path;
        int exists;
    };
    // The one trailing backslash is forgiven even after a file name. Extra backslashes inside a
    // path do not make a missing name exist.
    const Case cases[] = {{"C:\\Data", 1},       {"C:\\Data\\", 1},          {"C:\\Data\\test.vmb", 1},
                          {"C:\\Data\\test.vmb\\", 1}, {"C:\\Data\\\\\\x", 0}, {"C:\\Missing", 0},
                          {"C:\\Missing\\", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPathExist(c.path), c.exists) << c.path;
}

TEST(Files, APathIsTheFolderOfTheRunningProgram)
{
    CString folder = APath();
    // Has to hold before the checks below, which index the last character.
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_NE(folder[folder.GetLength() - 1], '/');
    EXPECT_NE(folder[folder.GetLength() - 1], '\\');
    std::string host = Paths::ToHost(folder);
    // Both sides are made canonical, so symbolic links and different spellings of the same folder
    // do not matter.
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").parent_path(), std::filesystem::canonical(host));
}
