/*
 * Checks the table that gives names their message numbers: numbers follow the order of
 * registration, letter case is ignored, and refused names give 0.
 */
#include "ipc/AtomTable.h"
#include "ipc/Messages.h"

#include <gtest/gtest.h>

TEST(AtomTableTest, NamesGetStableNumbersInAnyLetterCase)
{
    UINT first = AtomTable::Register("BrevanShellMsg");
    ASSERT_GE(first, REGISTERED_FIRST);
    EXPECT_EQ(AtomTable::Register("brevanshellmsg"), first);
    EXPECT_EQ(AtomTable::Register("BREVANSHELLMSG"), first);
    UINT second = AtomTable::Register("Zolk_Ventra");
    // Holds when both names are new to the table, since a known name keeps its number.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(AtomTable::Name(first), "BrevanShellMsg");
    EXPECT_EQ(AtomTable::Name(second + 1), "");
    EXPECT_EQ(AtomTable::Name(WM_USER), "");
}

TEST(AtomTableTest, EmptyAndOverlongNamesAreRefused)
{
    EXPECT_EQ(AtomTable::Register(""), 0u);
    EXPECT_EQ(AtomTable::Register(CString('x', 256)), 0u);
    EXPECT_NE(AtomTable::Register(CString('x', 255)), 0u);
}
