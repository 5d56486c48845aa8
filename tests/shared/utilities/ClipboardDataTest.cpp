/*
 * Sends memory files to the clipboard with WriteClipboardData, fetches them back with
 * ReadClipboardData and checks the return codes, the files and the stored block. Clipboard content
 * outlives a test, so every test empties it first. The fixture supplies an application object with
 * a visible main window, which both functions depend on; the last test takes that window away and
 * gives it back. A successful write empties the source file, while a failed one leaves it to the
 * caller.
 */
#include "utilities/ClipboardData.h"

#include "shared/controls/TestParent.h"
#include "core/WinApp.h"
#include "ipc/Clipboard.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace {

// Rewinds before reading, so the result does not depend on where the file stood. The second resize
// cuts the string to the bytes really read. The position ends up after the data, so a check of the
// position has to come before this call.
std::string Contents(CMemFile& file)
{
    std::string s(size_t(file.GetLength()), '\0');
    file.SeekToBegin();
    s.resize(file.Read(s.data(), UINT(s.size())));
    return s;
}

void ClearClipboard()
{
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// The clipboard functions work for a program with a main window.
class ClipboardData : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        m_main.CreateVisible(100, 100);
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // The pointer is cleared first, so the application never refers to a destroyed window.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }

    CWinApp m_app{"ClipboardTest"};
    TestParent m_main;
};

} // namespace

TEST_F(ClipboardData, RecordsTravelUnderTheMakersFormat)
{
    ClearClipboard();
    // The length is spelled out because the record holds a zero byte: three binary bytes and six
    // letters make 9. Without it the string would end after the first byte.
    const std::string record("\x01\x00\xFFrecord", 9);
    CSharedFile out;
    out.Write(record.data(), UINT(record.size()));
    ASSERT_EQ(WriteClipboardData(out), 1);
    EXPECT_EQ(out.GetLength(), 0u); // the block went to the clipboard

    CMemFile in;
    in.Write("stale", 5);
    ASSERT_EQ(ReadClipboardData(in), 1);
    EXPECT_EQ(in.GetPosition(), 0u);
    EXPECT_EQ(Contents(in), record);

    // The clipboard keeps its block for the next reader.
    CMemFile again;
    ASSERT_EQ(ReadClipboardData(again), 1);
    EXPECT_EQ(Contents(again), record);

    // Under its registered name, for the other programs.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL block = GetClipboardData(RegisterClipboardFormat("CF_KELM_BINARY"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block)), record);
    GlobalUnlock(block);
    CloseClipboard();
}

TEST_F(ClipboardData, NothingToReadEmptiesTheFile)
{
    ClearClipboard();
    CMemFile in;
    in.Write("stale", 5);
    EXPECT_EQ(ReadClipboardData(in), 0);
    EXPECT_EQ(in.GetLength(), 0u);

    // Another format only, or the maker's format with an empty block.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 3);
    // After a successful call the system owns the block, so the test does not free it.
    ASSERT_NE(SetClipboardData(CF_TEXT, text), nullptr);
    CloseClipboard();
    EXPECT_EQ(ReadClipboardData(in), 0);

    CSharedFile empty;
    // Writing an empty file succeeds, yet the read that follows reports 0, just as it does when
    // the format is absent.
    EXPECT_EQ(WriteClipboardData(empty), 1);
    EXPECT_EQ(ReadClipboardData(in), 0);
    EXPECT_EQ(in.GetLength(), 0u);
}

TEST_F(ClipboardData, WritingFailsWhileAnotherHolderHasTheClipboardOpen)
{
    ClearClipboard();
    CSharedFile out;
    out.Write("abc", 3);
    std::promise<bool> opened;
    std::promise<void> done;
    std::thread holder([&] {
        bool ok = OpenClipboard(nullptr);
        opened.set_value(ok);
        done.get_future().wait();
        if (ok)
            CloseClipboard();
    });
    // Waits until the holder has tried to open the clipboard, so the write below surely happens
    // while it is held. The second promise keeps it open until the write is over.
    bool held = opened.get_future().get();
    int written = held ? WriteClipboardData(out) : -1;
    done.set_value();
    holder.join();
    // Asserted only after the join: leaving the test with a joinable thread would end the whole
    // program.
    ASSERT_TRUE(held);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(out.GetLength(), 3u); // still the caller's
}

TEST_F(ClipboardData, AProgramWithoutAMainWindowLeavesTheClipboardAlone)
{
    ClearClipboard();
    CSharedFile out;
    out.Write("abc", 3);
    ASSERT_EQ(WriteClipboardData(out), 1);

    m_app.m_pMainWnd = nullptr;
    CSharedFile other;
    other.Write("xyz", 3);
    // The refused write must not disturb the clipboard; the last read proves it by still finding
    // "abc".
    EXPECT_EQ(WriteClipboardData(other), 0);
    EXPECT_EQ(other.GetLength(), 3u);
    CMemFile in;
    in.Write("stale", 5);
    EXPECT_EQ(ReadClipboardData(in), 0);
    EXPECT_EQ(in.GetLength(), 0u);

    m_app.m_pMainWnd = &m_main;
    ASSERT_EQ(ReadClipboardData(in), 1);
    EXPECT_EQ(Contents(in), std::string("abc")); // the first record is still there
}
