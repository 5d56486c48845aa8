/*
 * Checks the lock that stops one window at a time from drawing, through Qt's updatesEnabled flag
 * and GetLockedWindow.
 */
#include "support/QtApp.h"

#include "ui/WindowUpdateLock.h"
#include "ui/Wnd.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowUpdateLockTest, OneWindowAtATimeAndUnlockRestoresDrawing)
{
    EnsureQtApplication();
    CWnd first, second;
    ASSERT_TRUE(first.CreateEx(0, "VamberTest", "first", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));
    ASSERT_TRUE(second.CreateEx(0, "VamberTest", "second", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));

    EXPECT_TRUE(LockWindowUpdate(&first));
    EXPECT_FALSE(first.GetWidget()->updatesEnabled());
    EXPECT_EQ(GetLockedWindow(), &first);
    // The refused call leaves the first lock in place and the second window drawing.
    EXPECT_FALSE(LockWindowUpdate(&second)) << "only one window is locked at a time";
    EXPECT_TRUE(second.GetWidget()->updatesEnabled());

    // Null releases whichever window holds the lock.
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(first.GetWidget()->updatesEnabled());
    EXPECT_EQ(GetLockedWindow(), nullptr);
    EXPECT_TRUE(LockWindowUpdate(&second));
    second.DestroyWindow();
    EXPECT_EQ(GetLockedWindow(), nullptr) << "a destroyed window holds no lock";
    // Succeeds only because destroying the second window gave up its lock.
    EXPECT_TRUE(LockWindowUpdate(&first));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    first.DestroyWindow();
}
