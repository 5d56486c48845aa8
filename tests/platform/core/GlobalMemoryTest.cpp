/*
 * Checks the life of global memory blocks: allocate, lock to get a pointer, unlock, resize and
 * free by handle. Handles that do not name a live block must fail with a result, not a crash.
 */
#include "core/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemoryTest, ABlockKeepsItsHandleAndBytesWhenItGrows)
{
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 4u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0", 4), 0) << "zero-initialised";
    std::memcpy(p, "abcd", 4);
    // FALSE here is success: the lock count has dropped to zero.
    EXPECT_FALSE(GlobalUnlock(h));
    // The handle stays the same but the bytes may move, so the pointer is fetched again by a new
    // lock.
    EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    p = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(p[4095], 0);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemoryTest, HandlesThatAreNotLiveBlocksAreRefused)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_NE(GlobalLock(h), nullptr) << "an empty block is still lockable";
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    int local = 0;
    // A freed handle, an address that was never a handle, and null.
    for (HGLOBAL bad : {h, HGLOBAL(&local), HGLOBAL(nullptr)}) {
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalReAlloc(bad, 8, 0), nullptr);
    }
    EXPECT_EQ(GlobalFree(h), h) << "a second free is refused";
}
