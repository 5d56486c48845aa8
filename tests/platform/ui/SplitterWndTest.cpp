/*
 * Checks how a splitter divides its room, first as plain arithmetic on row records and then with
 * real panes in a host window. LayoutRowCol turns minimum and ideal sizes into current ones;
 * RecalcLayout applies such sizes to the panes, which the window tests read back as rectangles.
 * The host is 406 by 306, so one gap of 6 leaves 400 by 300 for the panes.
 */
#include "support/QtApp.h"

#include "ui/FrameWnd.h"
#include "ui/SplitterWnd.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Info = CSplitterWnd::RowColInfo;

// One call of LayoutRowCol with the sizes it must give, written out by row.
struct LayoutCase {
    const char* name;
    std::vector<Info> rows; // min, ideal (cur ignored)
    int total;
    int gap;
    std::vector<int> expected;
};

// Rows take their ideal height from the top, each shown row pays for the gap after it, and the
// last row gets what is left. In the first case 100 + 6 + 200 + 6 = 312 is used, so 288 of 600
// remain. A hidden row costs no gap: with 280 + 6 used, 14 are left, too few for a minimum of 30,
// so that row gets 0 and the last row gets the 14.
TEST(SplitterLayout, RowsGetIdealHeightsAndTheLastRowTheRest)
{
    const std::vector<LayoutCase> cases = {
        {"three rows, gaps between shown rows", {{0, 100}, {0, 200}, {0, 0}}, 600, 6, {100, 200, 288}},
        {"collapsed first row takes no gap", {{0, 0}, {0, 480}, {0, 0}}, 600, 6, {0, 480, 114}},
        {"ideal below minimum hides the row", {{50, 40}, {0, 100}}, 300, 6, {0, 300}},
        {"rows beyond the room get nothing", {{0, 250}, {0, 100}, {0, 0}}, 300, 6, {250, 44, 0}},
        {"last row keeps zero when the room is used", {{0, 300}, {0, 0}}, 300, 6, {300, 0}},
        {"a row below its minimum in what is left is hidden", {{0, 280}, {30, 40}, {0, 0}}, 300, 6, {280, 0, 14}},
        {"no gap setting", {{0, 100}, {0, 100}}, 250, 0, {100, 150}},
        {"single row takes all", {{0, 10}}, 120, 6, {120}},
        {"negative room gives nothing", {{0, 10}, {0, 0}}, -5, 6, {0, 0}},
    };
    for (const LayoutCase& c : cases) {
        // A copy, because the sizes are written into the records themselves and the table is
        // const.
        std::vector<Info> rows = c.rows;
        CSplitterWnd::LayoutRowCol(rows, c.total, c.gap);
        std::vector<int> got;
        for (const Info& info : rows)
            got.push_back(info.nCurSize);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

CRect PaneRect(CSplitterWnd& splitter, int row, int col)
{
    CRect rect;
    // GetWindowRect gives screen coordinates; they are moved into the splitter's client area so
    // the expected values do not depend on where the host stands.
    splitter.GetPane(row, col)->GetWindowRect(&rect);
    splitter.ScreenToClient(&rect);
    return rect;
}

class SplitterWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 406, 306), nullptr, 0));
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, so there may be no window to destroy.
        if (host.GetSafeHwnd())
            host.DestroyWindow();
    }
    CWnd host;
    CCreateContext context;
};

TEST_F(SplitterWndTest, TwoByTwoSharesColumnWidthsAcrossRows)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(&host, 2, 2));
    splitter.MoveWindow(0, 0, 406, 306);
    // The size given for a pane becomes the ideal width of its column and the ideal height of its
    // row, so a later pane in the same column or row overwrites it.
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(150, 100), &context));
    ASSERT_TRUE(splitter.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 100), &context));
    ASSERT_TRUE(splitter.CreateView(1, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    ASSERT_TRUE(splitter.CreateView(1, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    EXPECT_FALSE(splitter.CreateView(1, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context)) << "pane taken";
    EXPECT_FALSE(splitter.CreateView(2, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context)) << "no such row";
    // The last CreateView of column 0 and row 1 set their ideals to 0: give them back.
    splitter.SetColumnInfo(0, 150, 10);
    splitter.SetRowInfo(0, 100, 10);
    // New row and column sizes reach the panes only with this call.
    splitter.RecalcLayout();

    int cur = 0, min = 0;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 150);
    EXPECT_EQ(min, 10);
    splitter.GetColumnInfo(1, cur, min);
    // The last column takes the rest: 406 - 150 - 6 = 250.
    EXPECT_EQ(cur, 406 - 150 - 6);
    splitter.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 306 - 100 - 6);

    EXPECT_EQ(PaneRect(splitter, 0, 0), CRect(0, 0, 150, 100));
    // Row 1 starts at 106, after 100 for row 0 and the gap of 6.
    EXPECT_EQ(PaneRect(splitter, 1, 0), CRect(0, 106, 150, 306));
    EXPECT_EQ(PaneRect(splitter, 0, 1), CRect(156, 0, 406, 100));
    EXPECT_EQ(PaneRect(splitter, 1, 1), CRect(156, 106, 406, 306));
    // Ids go up by 16 for each row and by 1 for each column: 1 * 16 + 1 = 17.
    EXPECT_EQ(splitter.IdFromRowCol(1, 1), int(AFX_IDW_PANE_FIRST) + 17);
    EXPECT_EQ(splitter.GetPane(1, 1)->GetDlgCtrlID(), splitter.IdFromRowCol(1, 1));
}

TEST_F(SplitterWndTest, ZeroHeightRowIsHiddenAndNestedSplitterFillsItsPane)
{
    // As the test window builds it: three rows, the threshold row collapsed, a nested splitter
    // in the middle row with the middle pane's id.
    CSplitterWnd main, inner;
    ASSERT_TRUE(main.CreateStatic(&host, 3, 1));
    main.MoveWindow(0, 0, 406, 306);
    ASSERT_TRUE(main.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    // The inner splitter takes the id of pane (1, 0), and by that id the outer one finds it as its
    // pane. No CreateView is called for that place.
    ASSERT_TRUE(inner.CreateStatic(&main, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER, UINT(main.IdFromRowCol(1, 0))));
    ASSERT_TRUE(inner.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(100, 0), &context));
    ASSERT_TRUE(inner.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    ASSERT_TRUE(main.CreateView(2, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    main.SetRowInfo(1, 240, 0);
    main.RecalcLayout();

    int cur = 0, min = 0;
    main.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_FALSE(main.GetPane(0, 0)->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(main.GetPane(1, 0), &inner);
    // The collapsed row takes neither height nor a gap, so the middle row starts at the top.
    EXPECT_EQ(PaneRect(main, 1, 0), CRect(0, 0, 406, 240));
    // 240 + 6 = 246, which leaves 60 for the last row.
    EXPECT_EQ(PaneRect(main, 2, 0), CRect(0, 246, 406, 306));
    // The inner splitter lays its panes out in the room it was given.
    EXPECT_EQ(PaneRect(inner, 0, 0), CRect(0, 0, 100, 240));
    EXPECT_EQ(PaneRect(inner, 0, 1), CRect(106, 0, 406, 240));

    // Switching rows: the collapsed row opens, the middle one collapses.
    main.SetRowInfo(0, 240, 0);
    main.SetRowInfo(1, 0, 0);
    main.RecalcLayout();
    main.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_TRUE(main.GetPane(0, 0)->GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(inner.GetStyle() & WS_VISIBLE);
    // The last row does not move: again one row of 240 and one gap lie above it.
    EXPECT_EQ(PaneRect(main, 2, 0), CRect(0, 246, 406, 306));
}

// A grid needs at least one row, at most 16 columns, as the ids step by 16 for each row, and a
// parent window.
TEST_F(SplitterWndTest, CreateStaticRejectsEmptyGrids)
{
    CSplitterWnd splitter;
    EXPECT_FALSE(splitter.CreateStatic(&host, 0, 1));
    EXPECT_FALSE(splitter.CreateStatic(&host, 1, 17));
    EXPECT_FALSE(splitter.CreateStatic(nullptr, 1, 1));
}

} // namespace
