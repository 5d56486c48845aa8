// The per-breath rows of an evaluation: the interval 0 and the search window while it lasts, the
// interval back and the window at "MASampleSize" after it, the main window's drawing locked
// throughout.
#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"

#include "../MeasureApp.h"
#include "../MeasureBytes.h"
#include "support/QtApp.h"
#include "ui/MDIFrameWnd.h"
#include "ui/WindowUpdateLock.h"

#include <gtest/gtest.h>

namespace {

class BreathByBreathRowsTest : public ::testing::Test {
protected:
    // The fixture puts a real main window behind the application before a test creates a rows
    // object, because the tests check that this very window is the one locked.
    void SetUp() override
    {
        EnsureQtApplication();
        m_main = new CMDIFrameWnd;
        ASSERT_TRUE(m_main->LoadFrame(128));
        m_app.app.m_pMainWnd = m_main;
        // 69 breaths every 3 s: 67 per-breath rows.
        for (int t = 1; t <= 205; t += 3) {
            CSample s = MeasureBytes::Breath(t);
            m_map.AddSample(s);
        }
    }
    void TearDown() override
    {
        // The application's pointer is cleared first, so that nothing reaches the window through
        // it while the window is being destroyed.
        m_app.app.m_pMainWnd = nullptr;
        m_main->DestroyWindow();
    }

    MeasureApp m_app;
    CMDIFrameWnd* m_main = nullptr;
    CFullBreathMap m_map;
};

} // namespace

TEST_F(BreathByBreathRowsTest, AveragedRowsComeBackWithTheSettingsWindow)
{
    m_map.SetInterval(30);
    // Taken while the rows are averaged, to compare with the number of rows after the restore.
    const int averaged = m_map.GetSize();
    // 5 is neither the 12 asked for below nor the 8 expected after the restore, so each length
    // found shows where it came from.
    m_map.GetWindow().SetLength(5);
    {
        CBreathByBreathRows perBreath(m_map, CBreathByBreathRows::Always, 12);
        EXPECT_EQ(0, m_map.GetInterval());
        EXPECT_EQ(67, m_map.GetSize());
        EXPECT_EQ(12, m_map.GetWindow().GetLength());
        EXPECT_EQ(m_main, GetLockedWindow());
        // An early restore brings back the interval and the rows, but the lock is held until the
        // object goes out of scope.
        perBreath.Restore();
        EXPECT_EQ(30, m_map.GetInterval());
        EXPECT_EQ(averaged, m_map.GetSize());
        EXPECT_EQ(8, m_map.GetWindow().GetLength()) << "\"MASampleSize\", not the length before";
        EXPECT_EQ(m_main, GetLockedWindow()) << "locked until the end";
    }
    EXPECT_EQ(nullptr, GetLockedWindow());
}

TEST_F(BreathByBreathRowsTest, PerBreathRowsAreLeftAloneWhenOnlyAveragedOnesNeedIt)
{
    // A mark in a row shows whether the rows were rebuilt.
    const auto mark = [this] { (*m_map.GetRecord(0))[CRecord::HR] = -7; };
    const auto marked = [this] { return (*m_map.GetRecord(0))[CRecord::HR] == -7; };
    mark();
    {
        // The interval is already 0 here, so in this mode the object has nothing to do: no
        // rebuild, no lock.
        CBreathByBreathRows perBreath(m_map, CBreathByBreathRows::OnlyWhenAveraged);
        EXPECT_TRUE(marked()) << "not recalculated";
        EXPECT_EQ(nullptr, GetLockedWindow());
    }
    EXPECT_TRUE(marked());
    {
        // Without a mode the rows are rebuilt even at interval 0, which wipes out the -7.
        CBreathByBreathRows perBreath(m_map);
        EXPECT_FALSE(marked()) << "recalculated";
        EXPECT_EQ(m_main, GetLockedWindow());
    }
    EXPECT_EQ(0, m_map.GetInterval());
    EXPECT_EQ(nullptr, GetLockedWindow());
}
