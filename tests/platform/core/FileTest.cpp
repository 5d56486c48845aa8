/*
 * Exercises the file classes against host files and against blocks of memory. The disk tests let
 * one side write and the other check: bytes written through CFile or CStdioFile are read back with
 * ReadHostFile, and WriteHostFile prepares the files that the classes then open. Failures come out
 * in two ways, as a FALSE result with a filled-in CFileException or as a thrown exception pointer,
 * and FileCause turns the thrown kind into a number that fits a one-line comparison. The memory
 * tests follow one buffer through growth, truncation and the change of owner at Detach.
 */
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/MemFile.h"
#include "core/Paths.h"
#include "core/StdioFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

void WriteHostFile(const std::string& path, const std::string& content)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the bytes are on disk before a test opens the path. Binary mode keeps line endings as
    // given.
    std::ofstream(path, std::ios::binary) << content;
}

// Runs the body and gives the cause of the CFileException it throws, or -1 when it throws nothing.
// Exceptions of other types pass through to the caller.
int FileCause(const std::function<void()>& body)
{
    try {
        body();
    } catch (CFileException* e) {
        // Copied out first, because the exception object must not be read after Delete.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace

TEST(CFileTest, WriteSeekReadAndLength)
{
    TempDir dir;
    const std::string path = dir.file("data.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetPosition(), 11u);
    // Five back from the end of 11 bytes is position 6, the 'w'.
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    char buf[16] = {};
    // Asks for 16 bytes with 5 left: a short count is a normal result, not an error. The
    // zero-filled buffer supplies the terminator for the string comparison.
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    f.SeekToBegin();
    f.Flush();
    f.Close();
    EXPECT_EQ(ReadHostFile(path), "hello");
    // Using a closed file throws invalidFile.
    EXPECT_EQ(FileCause([&] { f.Write("x", 1); }), CFileException::invalidFile);
}

TEST(CFileTest, OpenModes)
{
    TempDir dir;
    const std::string path = dir.file("modes.txt");
    CFileException error;
    CFile f;
    // With an exception object passed in, a failed Open returns FALSE and fills in the cause and
    // name; the constructor further down has no such way out and throws.
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, path.c_str());

    WriteHostFile(path, "keep");
    // modeNoTruncate makes modeCreate keep the four bytes already there; the next open leaves it
    // out and gets an empty file.
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 4u);
    f.Close();
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();

    EXPECT_FALSE(f.Open(dir.path().c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_EQ(FileCause([&] { CFile missing(dir.file("missing").c_str(), CFile::modeRead); }), CFileException::fileNotFound);
}

TEST(CFileTest, ShareModesBetweenOpens)
{
    TempDir dir;
    const std::string path = dir.file("shared.dat");
    WriteHostFile(path, "x");
    // One pair of opens of the same file. A conflict counts in both directions: the second open's
    // access against what the first denies, and what the second denies against the access the
    // first already has.
    struct Case {
        const char* what;
        UINT first;
        UINT second;
        bool secondOpens;
    };
    const Case cases[] = {
        {"exclusive keeps out a reader", CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {"compatibility mode is exclusive", CFile::modeWrite, CFile::modeRead | CFile::shareDenyNone, false},
        {"deny write lets a reader in", CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, true},
        {"deny write keeps out a writer", CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {"a writer keeps out who denies writing", CFile::modeWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
        {"deny none shares", CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files live inside the loop body, so their destructors release the file before the
        // next case starts.
        CFile first;
        ASSERT_TRUE(first.Open(path.c_str(), c.first));
        CFile second;
        CFileException error;
        EXPECT_EQ(bool(second.Open(path.c_str(), c.second, &error)), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        }
    }
    // Closing the exclusive open frees the file.
    {
        CFile first(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    }
    CFile again;
    EXPECT_TRUE(again.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST(CFileTest, WindowsPathsAreMappedToTheDriveFolder)
{
    const std::string root = Paths::DriveRoot('C');
    // Made through the host path first, so that the folder exists when CFile creates the file in
    // it.
    std::filesystem::create_directories(root + "/KELM");
    CFile f;
    ASSERT_TRUE(f.Open("C:\\KELM\\Test File.vmr", CFile::modeCreate | CFile::modeWrite));
    f.Write("abc", 3);
    // The names come back in the Windows form that was passed to Open, not as the host path behind
    // it; the title also drops the extension.
    EXPECT_EQ(f.GetFilePath(), "C:\\KELM\\Test File.vmr");
    EXPECT_EQ(f.GetFileName(), "Test File.vmr");
    EXPECT_EQ(f.GetFileTitle(), "Test File");
    f.Close();
    EXPECT_EQ(ReadHostFile(root + "/KELM/Test File.vmr"), "abc");
    CFile::Remove("C:\\KELM\\Test File.vmr");
    EXPECT_FALSE(std::filesystem::exists(root + "/KELM/Test File.vmr"));
}

TEST(CFileTest, StatusGivesLocalTimesAndSize)
{
    TempDir dir;
    const std::string path = dir.file("status.vmr");
    WriteHostFile(path, "12345");
    // Modified at 2001-11-13 12:00:00 local time.
    struct tm lt = {};
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 10 mean November 2001.
    lt.tm_year = 101;
    lt.tm_mon = 10;
    lt.tm_mday = 13;
    lt.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    lt.tm_isdst = -1;
    const time_t when = mktime(&lt);
    // Access time first, then modification time.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_mtime.m_status, COleDateTime::valid);
    // A COleDateTime counts days from 30 December 1899: 13 November 2001 is day 37208, and noon
    // adds a half.
    EXPECT_DOUBLE_EQ(status.m_mtime.m_dt, 37208.5);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    // Creation is the moment the file was made (today), where the file system keeps it at all; the
    // modification time set back above does not move it.
    if (status.m_ctime.m_status == COleDateTime::valid)
        EXPECT_GT(status.m_ctime.m_dt, 40000.0);
    else
        EXPECT_EQ(status.m_ctime.m_status, COleDateTime::null);

    CFile f(path.c_str(), CFile::modeRead);
    CFileStatus fromOpen;
    ASSERT_TRUE(f.GetStatus(fromOpen));
    // The open file and the path must report the same time, hence the exact comparison.
    EXPECT_EQ(fromOpen.m_mtime.m_dt, status.m_mtime.m_dt);
    EXPECT_FALSE(CFile::GetStatus(dir.file("none").c_str(), status));
}

TEST(CFileTest, RenameKeepsAnExistingTargetAndRemoveReportsMissingFiles)
{
    TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt"), c = dir.file("c.txt");
    WriteHostFile(a, "A");
    WriteHostFile(b, "B");
    // A plain POSIX rename would silently replace b; here the target must survive.
    EXPECT_EQ(FileCause([&] { CFile::Rename(a.c_str(), b.c_str()); }), CFileException::accessDenied);
    EXPECT_EQ(ReadHostFile(b), "B");
    CFile::Rename(a.c_str(), c.c_str());
    EXPECT_EQ(ReadHostFile(c), "A");
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(FileCause([&] { CFile::Remove(a.c_str()); }), CFileException::fileNotFound);
}

TEST(CMemFileTest, GrowsSeeksPastTheEndAndTruncates)
{
    CMemFile f(16);
    f.Write("abc", 3);
    // Seeking past the end is allowed and does not change the length by itself. The write at 6
    // does: bytes 3 to 5 become a gap of zeros and the length is 6 + 3 = 9.
    f.Seek(6, CFile::begin);
    f.Write("xyz", 3);
    EXPECT_EQ(f.GetLength(), 9u);
    f.SeekToBegin();
    char buf[10] = {};
    EXPECT_EQ(f.Read(buf, 10), 9u);
    // The explicit length is needed because the literal contains zeros, at which a C string would
    // stop.
    EXPECT_EQ(std::string(buf, 9), std::string("abc\0\0\0xyz", 9));

    std::string big(100000, 'k');
    // The read left the position at 9, so this appends: 9 + 100000 = 100009.
    f.Write(big.data(), UINT(big.size()));
    EXPECT_EQ(f.GetLength(), 100009u);
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    // Truncating pulls the position back from 100009 to the new end.
    EXPECT_EQ(f.GetPosition(), 4u);
    // From position 4, five back would be -1.
    EXPECT_EQ(FileCause([&] { f.Seek(-5, CFile::current); }), CFileException::badSeek);
    // Detach hands the buffer to the caller, who must release it with free, and leaves the file
    // empty.
    BYTE* owned = f.Detach();
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(std::memcmp(owned, "abc\0", 4), 0);
    free(owned);
}

TEST(CMemFileTest, AttachedFixedBufferReadsAndCannotGrow)
{
    BYTE data[4] = {'w', 'x', 'y', 'z'};
    // The file works directly on this array, so the write below shows up in data. Without a growth
    // step it can never hold more than these four bytes.
    CMemFile f(data, sizeof data);
    EXPECT_EQ(f.GetLength(), 4u);
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 4u);
    f.SeekToBegin();
    f.Write("WX", 2);
    EXPECT_EQ(data[1], 'X');
    f.SeekToEnd();
    bool refused = false;
    // Running out of room throws CMemoryException, which FileCause does not catch, so the test
    // needs its own handler.
    try {
        f.Write("!", 1);
    } catch (CMemoryException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(CSharedFileTest, DetachedBlockHoldsExactlyTheBytes)
{
    CSharedFile f;
    f.Write("clipboard", 9);
    HGLOBAL h = f.Detach();
    ASSERT_NE(h, nullptr);
    // The block must be cut to the written length, since a receiver has only GlobalSize to learn
    // how many bytes are valid.
    EXPECT_EQ(GlobalSize(h), 9u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "clipboard", 9), 0);
    GlobalUnlock(h);
    EXPECT_EQ(f.GetLength(), 0u);

    // A reader takes the block over and may append to it.
    CSharedFile reader;
    reader.SetHandle(h);
    EXPECT_EQ(reader.GetLength(), 9u);
    char buf[9];
    EXPECT_EQ(reader.Read(buf, 9), 9u);
    // The read ended at 9, so these five bytes go behind the old content and the block has to
    // grow.
    reader.Write(" data", 5);
    EXPECT_EQ(reader.GetLength(), 14u);

    CSharedFile empty;
    HGLOBAL none = empty.Detach();
    EXPECT_EQ(GlobalSize(none), 0u);
    GlobalFree(none);
}

TEST(CStdioFileTest, TextLinesEndInCrLfOnDisk)
{
    TempDir dir;
    const std::string path = dir.file("export.txt");
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("VO2\t1.50\n");
        f.WriteString("last line");
        f.Close();
    }
    EXPECT_EQ(ReadHostFile(path), "VO2\t1.50\r\nlast line");

    WriteHostFile(path, "one\r\ntwo\nthree");
    // Opened without a type flag, the file is read as text: both "\r\n" and a bare "\n" end a line
    // and are dropped, and an unterminated last line still counts as a line.
    CStdioFile f(path.c_str(), CFile::modeRead);
    CString line;
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "one");
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "three");
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());

    f.SeekToBegin();
    char buf[4];
    // Four bytes hold three characters and the terminator, so the newline stays behind for the
    // next call. Unlike the CString form, this one keeps the newline, with "\r\n" reduced to "\n".
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "one");
    char rest[8];
    EXPECT_STREQ(f.ReadString(rest, sizeof rest), "\n");
}

TEST(CStdioFileTest, BinaryModeKeepsBytes)
{
    TempDir dir;
    const std::string path = dir.file("raw.txt");
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // The file is closed at the end of this block, so the bytes are complete when they are
        // read back.
        f.WriteString("a\nb\r\n");
    }
    EXPECT_EQ(ReadHostFile(path), "a\nb\r\n");
    CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    ASSERT_TRUE(f.ReadString(line));
    // Binary mode strips just the "\n", so the "\r" stays part of the line.
    EXPECT_EQ(line, "b\r");
}
