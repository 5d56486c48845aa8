/*
 * Runs the Windows-style file functions, the atomic writer and the file search against a real
 * temporary folder that stands in for drive C:. Calls under test take backslash paths, while files
 * are prepared and results inspected through the host's own paths, so a mapping error cannot hide
 * on both sides. Where a refusal is expected, GetLastError is read straight after the failing
 * call, before another call can replace it. Other tests cover the modes and groups of new files, a
 * process that dies while writing, name cleaning, containment checks and wildcard matching.
 */
#include "core/AtomicFile.h"
#include "core/FileFind.h"
#include "core/FileSystem.h"
#include "core/LastError.h"
#include "core/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// content is there for the next call. An existing file is emptied first.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // The directory iterator promises no order, so the names are sorted before being compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Lists what a search returns, with the framework's loop.
std::vector<std::string> Search(const std::string& pattern)
{
    std::vector<std::string> names;
    CFileFind finder;
    BOOL more = finder.FindFile(pattern.c_str());
    while (more) {
        // FindFile only starts the search; FindNextFile loads an entry and tells whether another
        // follows. The name must therefore be read even when this returns FALSE, or the last match
        // would be lost.
        more = finder.FindNextFile();
        names.push_back(finder.GetFileName().str());
    }
    return names;
}

// Paths of the system inside the test's own drive C:.
class FileSystemTest : public testing::Test {
protected:
    // The variable points C: at this test's own folder. Each test gets a fresh fixture and so an
    // empty drive.
    void SetUp() override { setenv("VAMBER_DRIVE_C", m_drive.path().c_str(), 1); }
    void TearDown() override { unsetenv("VAMBER_DRIVE_C"); }
    std::string Host(const std::string& rest) const { return m_drive.path() + "/" + rest; }

    TempDir m_drive;
};

} // namespace

TEST_F(FileSystemTest, CreateDirectoryReportsWhyItFails)
{
    EXPECT_TRUE(CreateDirectory("C:\\Kelm"));
    EXPECT_TRUE(fs::is_directory(Host("Kelm")));
    EXPECT_FALSE(CreateDirectory("C:\\Kelm"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // CreateDirectory makes a single level, so a missing parent is an error of its own, distinct
    // from a folder that already exists.
    EXPECT_FALSE(CreateDirectory("C:\\Missing\\Child"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // CreateDirectories fills in every missing level and takes a trailing backslash. A folder that
    // is already there counts as success, but a file in the middle of the path does not.
    EXPECT_TRUE(FileSystem::CreateDirectories("C:\\Kelm\\Test Results\\Nowak Jan, 1970-01-02\\"));
    EXPECT_TRUE(fs::is_directory(Host("Kelm/Test Results/Nowak Jan, 1970-01-02")));
    EXPECT_TRUE(FileSystem::CreateDirectories("C:\\Kelm\\Test Results"));
    WriteText(Host("file"), "x");
    EXPECT_FALSE(FileSystem::CreateDirectories("C:\\file\\sub"));

    EXPECT_FALSE(RemoveDirectory("C:\\Kelm"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(RemoveDirectory("C:\\Kelm\\Test Results\\Nowak Jan, 1970-01-02"));
}

TEST_F(FileSystemTest, DeleteFileRemovesFilesOnly)
{
    fs::create_directory(Host("dir"));
    WriteText(Host("a.txt"), "a");
    // A folder is refused even when empty, and the check after it makes sure it survived.
    EXPECT_FALSE(DeleteFile("C:\\dir"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(Host("dir")));
    EXPECT_FALSE(DeleteFile("C:\\missing.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Names on a drive match ignoring case, as on the original file system.
    EXPECT_TRUE(DeleteFile("C:\\A.TXT"));
    EXPECT_FALSE(fs::exists(Host("a.txt")));
}

TEST_F(FileSystemTest, MoveAndCopyKeepOrReplaceTheTarget)
{
    WriteText(Host("from.txt"), "new");
    WriteText(Host("to.txt"), "old");
    EXPECT_FALSE(MoveFile("C:\\from.txt", "C:\\to.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadText(Host("to.txt")), "old");

    // TRUE means fail if the target exists. The error code differs from the one MoveFile gives for
    // the same situation.
    EXPECT_FALSE(CopyFile("C:\\from.txt", "C:\\to.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadText(Host("to.txt")), "old");
    EXPECT_TRUE(CopyFile("C:\\from.txt", "C:\\copy.txt", TRUE));
    EXPECT_EQ(ReadText(Host("copy.txt")), "new");
    // The copy is altered first, so finding "new" again proves that the second call really wrote
    // over it.
    WriteText(Host("copy.txt"), "changed");
    EXPECT_TRUE(CopyFile("C:\\from.txt", "C:\\copy.txt", FALSE));
    EXPECT_EQ(ReadText(Host("copy.txt")), "new");
    EXPECT_FALSE(CopyFile("C:\\missing.txt", "C:\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(MoveFileEx("C:\\from.txt", "C:\\to.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(Host("to.txt")), "new");
    EXPECT_FALSE(fs::exists(Host("from.txt")));
    EXPECT_TRUE(MoveFile("C:\\to.txt", "C:\\moved.txt"));
    // Nothing but the named files is left behind: no temporary copies.
    EXPECT_EQ(Names(m_drive.path()), (std::vector<std::string>{"copy.txt", "moved.txt"}));
}

TEST_F(FileSystemTest, AttributesTellFoldersFilesAndReadOnly)
{
    fs::create_directory(Host("dir"));
    WriteText(Host("file"), "x");
    WriteText(Host("locked"), "x");
    chmod(Host("locked").c_str(), 0444);
    WriteText(Host(".hidden"), "x");
    EXPECT_EQ(GetFileAttributes("C:\\dir") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    // Compared as a whole, not masked: a plain file reports just the normal attribute, and
    // read-only or hidden takes its place instead of joining it.
    EXPECT_EQ(GetFileAttributes("C:\\file"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("C:\\locked"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributes("C:\\.hidden"), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes("C:\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FileSystem::Exists("C:\\file"));
    EXPECT_FALSE(FileSystem::IsDirectory("C:\\file"));
    EXPECT_TRUE(FileSystem::IsDirectory("C:\\dir\\"));
}

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndKeepsTheMode)
{
    WriteText(Host("settings.txt"), "old content");
    // Mode 0640 is neither what a new private file gets (0600) nor what a new shared one gets
    // (0660), so finding it afterwards shows that it was taken over from the replaced file.
    chmod(Host("settings.txt").c_str(), 0640);
    std::string text = "new content";
    ASSERT_TRUE(FileSystem::WriteFileAtomic("C:\\settings.txt", text.data(), text.size()));
    EXPECT_EQ(ReadText(Host("settings.txt")), "new content");
    struct stat st {};
    stat(Host("settings.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    {
        // The destructor must drop the pending content: the target keeps its text, and the listing
        // below shows that no temporary file remains.
        CAtomicFile file;
        ASSERT_TRUE(file.Open("C:\\settings.txt"));
        ASSERT_TRUE(file.Write("abandoned", 9));
    } // never committed
    EXPECT_EQ(ReadText(Host("settings.txt")), "new content");
    EXPECT_EQ(Names(m_drive.path()), std::vector<std::string>{"settings.txt"});

    EXPECT_FALSE(FileSystem::WriteFileAtomic("C:\\no such folder\\x.txt", "x", 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// What the programs create holds personal data (tests, exports, safety copies, patient folders):
// it is its user's alone, whatever the umask, unless the folder is shared with its group on
// purpose, which its set-group-id bit says. There the group may read and write, and what is made
// belongs to the folder's group, whichever group the program runs in.
TEST_F(FileSystemTest, NewFilesAndFoldersAreTheUsersAloneUnlessTheFolderIsSharedWithItsGroup)
{
    // A group other than the program's own where this user may give one.
    gid_t shared = getegid();
    // Root may hand a folder to any group number; another user only to groups of its own. If there
    // is no second group, shared stays the program's group, and the group check then cannot tell
    // inheritance from the default.
    if (geteuid() == 0) {
        shared = 4242;
    } else {
        gid_t groups[64];
        const int n = getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != getegid())
                shared = groups[i];
    }
    struct Case {
        const char* folder;
        mode_t folderMode;
        gid_t group;
        mode_t files;
        mode_t folders;
    };
    // In the plain folder new entries are closed to everyone but the owner. In the shared one
    // files gain group access, and folders also carry the set-group-id bit on, so deeper levels
    // such as Lis Jan\2026 stay shared.
    const Case cases[] = {{"plain", 0755, getegid(), 0600, 0700}, {"shared", 02770, shared, 0660, 02770}};
    const mode_t umaskBefore = umask(0); // the loosest: nothing may come from it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directory(Host(c.folder));
        // A user id of -1 leaves the owner as it is. The mode is then set explicitly, because
        // creating the folder does not give it the set-group-id bit.
        ASSERT_EQ(chown(Host(c.folder).c_str(), uid_t(-1), c.group), 0);
        ASSERT_EQ(chmod(Host(c.folder).c_str(), c.folderMode), 0);
        const std::string base = std::string("C:\\") + c.folder;
        // Four ways of creating things are covered: a single folder, a chain of folders, the
        // one-call atomic write and an atomic file committed by hand.
        ASSERT_TRUE(CreateDirectory((base + "\\Nowak Anna").c_str()));
        ASSERT_TRUE(FileSystem::CreateDirectories((base + "\\Lis Jan\\2026").c_str()));
        ASSERT_TRUE(FileSystem::WriteFileAtomic((base + "\\Nowak Anna\\test.vmr").c_str(), "x", 1));
        CAtomicFile file;
        ASSERT_TRUE(file.Open((base + "\\Lis Jan\\2026\\export.txt").c_str()) && file.Write("x", 1) && file.Commit());

        const auto expect = [&](const std::string& name, mode_t mode) {
            struct stat st {};
            ASSERT_EQ(stat(Host(std::string(c.folder) + "/" + name).c_str(), &st), 0) << name;
            // The mask 07777 includes the set-group-id bit, which 0777 would hide. The ASSERT
            // above leaves only this lambda, so the remaining names are still checked.
            EXPECT_EQ(st.st_mode & 07777, mode) << name;
            EXPECT_EQ(st.st_gid, c.group) << name;
        };
        for (const char* folder : {"Nowak Anna", "Lis Jan", "Lis Jan/2026"})
            expect(folder, c.folders);
        for (const char* name : {"Nowak Anna/test.vmr", "Lis Jan/2026/export.txt"})
            expect(name, c.files);
    }
    umask(umaskBefore);
}

TEST_F(FileSystemTest, ACrashWhileWritingLeavesTheOldFile)
{
    WriteText(Host("test.vmr"), "complete old test");
    // The child sends a byte once its new content has been written, so the parent knows that the
    // crash really happens in the middle of a write.
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CAtomicFile file;
        if (file.Open("C:\\test.vmr") && file.Write("half of the new", 15))
            (void)!write(toParent[1], "w", 1);
        // _exit runs no destructors, so the cleaning up that CAtomicFile does on leaving its scope
        // is skipped, as in a real crash.
        _exit(0); // dies mid-write: no commit, no clean-up
    }
    // With its own copy of the write end closed, the parent reads an end of file if the child dies
    // without sending the byte, instead of waiting for ever.
    close(toParent[1]);
    char c = 0;
    EXPECT_EQ(read(toParent[0], &c, 1), 1);
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(ReadText(Host("test.vmr")), "complete old test");
}

TEST(FileSystemNames, SanitizedPartsStayOneName)
{
    // Each refused character becomes one underscore, so the length is kept; control characters
    // count as refused and bytes above 0x7F pass. Dots are replaced only when they are the whole
    // name, as "." and ".." would mean folders. An empty part becomes "_", so that a path never
    // loses a level.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Nowak Jan, 1970-01-02", "Nowak Jan, 1970-01-02"},
        {"\xA3\xF3\x64\x9F", "\xA3\xF3\x64\x9F"},
        {"a/b\\c", "a_b_c"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"...a", "...a"},
        {"tab\there\nnew", "tab_here_new"},
        {"C:name*?\"<>|", "C_name______"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(FileSystem::SanitizeNamePart(t.in), t.out) << t.in;
}

TEST_F(FileSystemTest, PathsAreCheckedToStayUnderTheFolder)
{
    fs::create_directories(Host("Results/Nowak"));
    fs::create_directories(Host("Results-other"));
    fs::create_directories(Host("outside"));
    // The link lies under Results but leads out of it, so a check on the text of the path alone
    // would accept it.
    fs::create_directory_symlink(Host("outside"), Host("Results/link"));
    // The folder itself counts as under, and a path that does not exist yet may pass.
    // Results-other shares the first letters of the folder's name, so a comparison must stop at a
    // separator.
    struct Case {
        const char* path;
        bool under;
    } cases[] = {
        {"C:\\Results\\Nowak\\test.vmr", true},
        {"C:\\Results\\New patient\\", true},
        {"C:\\Results", true},
        {"C:\\Results\\Nowak\\..\\..\\outside", false},
        {"C:\\Results-other\\x", false},
        {"C:\\Results\\link\\x", false},
        {"/etc/passwd", false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(bool(FileSystem::IsPathUnder(t.path, "C:\\Results\\")), t.under) << t.path;
    // Host paths of a drive's folder lexically escape with ".." even before the drive mapping.
    EXPECT_FALSE(FileSystem::IsPathUnder((m_drive.path() + "/Results/../outside").c_str(), "C:\\Results"));
}

TEST(FileFindPattern, WildcardsMatchIgnoringCase)
{
    // A pattern must cover the whole name. In "abcbd" against "a*b?" the first b leads nowhere,
    // since "?" takes c and "bd" is left over; the star has to stretch over "bc" before the match
    // succeeds. "*.*" accepts names without a dot.
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc", "a*c", true},      {"abc", "a?c", true},        {"ac", "a?c", false},
        {"ac", "a*c", true},       {"abc", "*", true},          {"", "*", true},
        {"abc", "*b", false},      {"aXbXc", "a*b*c", true},    {"abcbd", "a*b?", true},
        {"abc", "abcd", false},    {"ABC.VMR", "*.vmr", true},  {"a.vmrx", "*.vmr", false},
        {"name", "*.*", true},     {"a.b.c", "*.c", true},      {"x", "", false},
        // Polish capitals against their small letters in Windows-1250.
        {"\xA3\xF3\x64\x9F.vmr", "\xB3\xD3\x44\x8F.VMR", true},
        {"\xA3\xF3\x64\x9F.vmr", "\xA3o*", false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(CFileFind::MatchesPattern(t.name, t.pattern), t.match) << t.name << " ~ " << t.pattern;
}

TEST_F(FileSystemTest, FileFindListsMatchesInNameOrder)
{
    fs::create_directories(Host("Kelm/Sub"));
    // The last name is stored on disk in UTF-8 and must come back from the search in the
    // single-byte code page that the programs use.
    for (const char* name : {"test2.vmr", "Test1.VMR", "other.txt", "a.vmrx", "\xC5\x81\xC3\xB3\x64\xC5\xBA.vmr"})
        WriteText(Host(std::string("Kelm/") + name), "12345");

    EXPECT_EQ(Search("C:\\Kelm\\*.vmr"),
              (std::vector<std::string>{"Test1.VMR", "test2.vmr", "\xA3\xF3\x64\x9F.vmr"}));
    EXPECT_EQ(Search("C:\\Kelm\\?EST?.vmr"), (std::vector<std::string>{"Test1.VMR", "test2.vmr"}));
    EXPECT_EQ(Search("C:\\Kelm\\*"),
              (std::vector<std::string>{".", "..", "a.vmrx", "other.txt", "Sub", "Test1.VMR", "test2.vmr",
                                        "\xA3\xF3\x64\x9F.vmr"}));
    EXPECT_EQ(Search("C:\\Kelm\\nothing*"), std::vector<std::string>{});
    EXPECT_EQ(Search("C:\\Missing\\*"), std::vector<std::string>{});
    // A drive's top folder has no dot entries.
    EXPECT_EQ(Search("C:\\*"), std::vector<std::string>{"Kelm"});

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\Kelm\\*"));
    int folders = 0, dots = 0;
    BOOL more = TRUE;
    while (more) {
        more = finder.FindNextFile();
        // The dot entries are counted first, so they cannot slip into the folder count.
        if (finder.IsDots())
            ++dots;
        else if (finder.IsDirectory()) {
            ++folders;
            EXPECT_EQ(finder.GetFilePath(), "C:\\Kelm\\Sub");
        }
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(folders, 1);
}

TEST_F(FileSystemTest, FileFindGivesPathsSizesAndTimes)
{
    fs::create_directory(Host("Kelm"));
    WriteText(Host("Kelm/Test1.vmr"), "12345");
    // The first entry is the access time and the second the write time. They differ by only half a
    // second, enough to show which one is returned.
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 500000000}}; // 2023-11-14 22:13:20.5 UTC
    utimensat(AT_FDCWD, Host("Kelm/Test1.vmr").c_str(), times, 0);

    CFileFind finder;
    // The search uses different capitals from the disk, and the getters below must give the name
    // as stored, not as asked for.
    ASSERT_TRUE(finder.FindFile("C:\\Kelm\\test1.VMR"));
    EXPECT_FALSE(finder.FindNextFile()); // the only, so the last
    EXPECT_EQ(finder.GetFileName(), "Test1.vmr");
    EXPECT_EQ(finder.GetFilePath(), "C:\\Kelm\\Test1.vmr");
    EXPECT_EQ(finder.GetFileTitle(), "Test1");
    EXPECT_EQ(finder.GetRoot(), "C:\\Kelm\\");
    EXPECT_EQ(finder.GetLength(), 5u);
    EXPECT_FALSE(finder.IsDirectory());
    FILETIME ft;
    ASSERT_TRUE(finder.GetLastWriteTime(&ft));
    // 1700000000.5 s after 1970 is 133444736005000000 ticks of 100 ns after 1601.
    EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 133444736005000000ULL);

    // This overload gives local time, so the zone is fixed at UTC to make the expected number the
    // same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    COleDateTime when;
    ASSERT_TRUE(finder.GetLastWriteTime(when));
    unsetenv("TZ");
    tzset();
    // 2023-11-14 is day 45244 from 1899-12-30; 22:13:20.5 is 80000.5 s into it.
    EXPECT_NEAR(when.m_dt, 45244 + 80000.5 / 86400, 1e-9);
}
