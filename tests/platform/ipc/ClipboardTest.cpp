/*
 * Exercises the clipboard inside one process. Two helpers turn strings into memory blocks and
 * back; the tests then open, fill, close and reopen the clipboard to check which calls need it
 * open and who owns a block afterwards.
 */
#include "ipc/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// The caller owns the block until SetClipboardData accepts it.
HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty())
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

std::string Bytes(HGLOBAL h)
{
    std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

} // namespace

TEST(ClipboardTest, FormatsAreKeptSideBySideUntilEmptied)
{
    UINT binary = RegisterClipboardFormat("CF_KELM_BINARY");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, Block("text")), nullptr);
    ASSERT_NE(SetClipboardData(binary, Block(std::string("\0\1", 2))), nullptr);
    ASSERT_NE(SetClipboardData(binary, Block("replaced")), nullptr) << "a second set replaces the format's block";
    ASSERT_TRUE(CloseClipboard());

    // Asking for a format works while the clipboard is closed; reading its data does not.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(binary));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL text = GetClipboardData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Bytes(text), "text");
    EXPECT_EQ(Bytes(GetClipboardData(binary)), "replaced");
    // The first copy is still allocated, so a different handle proves a second block and not a
    // reused one.
    EXPECT_NE(GetClipboardData(CF_TEXT), text) << "each get is a copy of its own";
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(binary), nullptr);
    CloseClipboard();
}

TEST(ClipboardTest, EveryOperationNeedsTheClipboardOpenAndOnlyOneOpener)
{
    // One block goes through both refused sets and is still ours at the end, where freeing it
    // succeeds.
    HGLOBAL block = Block("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr) << "refused: the block stays the caller's";
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Starts as TRUE, so the FALSE must come from the thread's own call.
    BOOL otherThread = TRUE;
    std::thread([&] { otherThread = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherThread);
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(0, block), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GlobalFree(block), nullptr);
}
