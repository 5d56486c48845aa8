/*
 * Runs a grid control inside a real parent window and checks what it paints and how it answers
 * scrolling, resizing, mouse and keys. The fixture fixes every row and column size in pixels, so
 * the expected pixel positions and row numbers follow by arithmetic. After a change a test calls
 * Paint, which repaints and lets pending events run, and then reads the grid's backing image or
 * its state. Input is sent through Qt to the grid's widget, so it takes the same way as a user's.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/WinStyles.h"
#include "ui/MSFlexGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A grid of 40 rows of 16 pixels (two fixed) and 3 columns of 64 pixels in a 300 x 200 window.
class FlexGridWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need a running Qt application, so this comes before any window is created.
        EnsureQtApplication();
        ASSERT_TRUE(parent.CreateEx(0, "Parent", "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(grid.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2000));
        grid.SetCols(3);
        grid.SetFixedCols(0);
        grid.SetRows(40);
        grid.SetFixedRows(2);
        for (long r = 0; r < 40; ++r)
            grid.SetRowHeight(r, 16 * CMSFlexGrid::TwipsPerPixel);
        for (long c = 0; c < 3; ++c)
            grid.SetColWidth(c, 64 * CMSFlexGrid::TwipsPerPixel);
        grid.MoveWindow(0, 0, 300, 200);
        parent.ShowWindow(SW_SHOW);
        Paint();
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Painting can leave events waiting, so the queue is emptied before a test reads a pixel or a
    // scroll position.
    void Paint()
    {
        grid.UpdateWindow();
        UiPump::Pump();
    }
    QRgb Pixel(int x, int y) { return grid.BackingImage().pixel(x, y); }

    CWnd parent;
    CMSFlexGrid grid;
};

TEST_F(FlexGridWindowTest, CellColoursShowAndRedrawOffHoldsThemBack)
{
    grid.SetRow(5);
    grid.SetCol(1);
    grid.SetCellBackColor(RGB(255, 0, 0));
    Paint();
    // Row 5 spans y 80..95, column 1 x 64..127 (the focus rectangle lies on the cell's edge).
    EXPECT_EQ(Pixel(96, 88), qRgb(255, 0, 0));
    // This is column 0 of the same row, so the colour went to one cell and not to the whole row.
    EXPECT_EQ(Pixel(32, 88), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(32, 8), qRgb(192, 192, 192)) << "fixed rows in their colour";

    grid.SetRedraw(FALSE);
    // Row 6 spans y 96..111, so the probe at y 104 is in its middle.
    grid.SetRow(6);
    grid.SetCellBackColor(RGB(0, 255, 0));
    Paint();
    EXPECT_EQ(Pixel(96, 104), qRgb(255, 255, 255)) << "not shown while redraw is off";
    grid.SetRedraw(TRUE);
    Paint();
    EXPECT_EQ(Pixel(96, 104), qRgb(0, 255, 0));
}

TEST_F(FlexGridWindowTest, ScrollingKeepsTheFixedRowsAndReportsTheScrollBar)
{
    SCROLLINFO info;
    ASSERT_TRUE(grid.GetScrollInfo(SB_VERT, &info));
    // The range counts rows, not pixels: it starts at the first row below the two fixed ones and
    // ends at the last.
    EXPECT_EQ(info.nMin, 2);
    EXPECT_EQ(info.nMax, 39);
    EXPECT_EQ(info.nPage, 10u) << "(200 - 32) / 16 whole rows fit";
    grid.SetTextMatrix(0, 0, "VO2");
    grid.SetRow(39);
    grid.SetCol(0);
    grid.SetCellBackColor(RGB(0, 0, 255));
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    Paint();
    // With ten rows showing and row 39 last, the top row is 39 - 10 + 1 = 30.
    EXPECT_EQ(grid.GetTopRow(), 30);
    // The last row now lies just above the bottom; the fixed rows are still at the top.
    EXPECT_EQ(Pixel(8, 32 + 9 * 16 + 8), qRgb(0, 0, 255));
    EXPECT_EQ(Pixel(60, 8), qRgb(192, 192, 192));
    // Three columns of 64 pixels take 192 of the 300, so there is no horizontal bar to report.
    EXPECT_FALSE(grid.GetScrollInfo(SB_HORZ, &info));
}

TEST_F(FlexGridWindowTest, AGridScrolledToItsEndWhileSmallShowsItsRowsWhenItGrows)
{
    // Twelve rows less two fixed ones leave ten to scroll. At 64 pixels high, two of them fit
    // below the header, so the end puts row 10 at the top.
    grid.SetRows(12);
    grid.MoveWindow(0, 0, 300, 64); // the header and two rows
    Paint();
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    Paint();
    EXPECT_EQ(grid.GetTopRow(), 10);
    grid.MoveWindow(0, 0, 300, 200);
    Paint();
    EXPECT_EQ(grid.GetTopRow(), 2) << "all ten rows fit";
    SCROLLINFO info;
    // A bar with nothing to scroll is gone, and the query then fails.
    EXPECT_FALSE(grid.GetScrollInfo(SB_VERT, &info));
    // Taller only by some rows: the last row stays at the bottom.
    grid.SetRows(20);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    Paint();
    EXPECT_EQ(grid.GetTopRow(), 10);
    grid.MoveWindow(0, 0, 300, 64);
    Paint();
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    Paint();
    // Twenty rows with two showing give 20 - 2 = 18; with five showing after the next resize, 20 -
    // 5 = 15.
    EXPECT_EQ(grid.GetTopRow(), 18);
    grid.MoveWindow(0, 0, 300, 32 + 5 * 16);
    Paint();
    EXPECT_EQ(grid.GetTopRow(), 15) << "five rows fit, the last at the bottom";
}

TEST_F(FlexGridWindowTest, MouseDownAndClickReachTheProgramWithTheCell)
{
    int clicks = 0;
    short button = 0;
    long downX = -1, downY = -1, rowAtDown = -1;
    grid.OnClick = [&] { ++clicks; };
    grid.OnMouseDown = [&](short b, short, long x, long y) {
        button = b;
        downX = x;
        downY = y;
        // Read inside the handler, because reading the row after the click could not tell whether
        // it moved before or after the event.
        rowAtDown = grid.GetRow();
    };
    // x 70 lies in column 1 (64..127) and y 72 in row 4 (64..79).
    QTest::mouseClick(grid.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 72));
    UiPump::Pump();
    EXPECT_EQ(button, flexLeftButton);
    EXPECT_EQ(downX, 70);
    EXPECT_EQ(downY, 72);
    EXPECT_EQ(rowAtDown, 4) << "the current cell moves before MouseDown";
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_EQ(clicks, 1);

    // y 120 lies in row 7, so a current row that is still 4 shows that this press did not select.
    QTest::mousePress(grid.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(10, 120));
    UiPump::Pump();
    EXPECT_EQ(button, flexRightButton);
    EXPECT_EQ(grid.GetRow(), 4) << "the right button does not move the current cell";
}

} // namespace

namespace {

TEST_F(FlexGridWindowTest, ColumnsThatDoNotFitScrollWithTheHorizontalBar)
{
    grid.SetCols(8); // 8 x 64 pixels in a 300-pixel window
    grid.SetRow(3);
    grid.SetCol(6);
    grid.SetCellBackColor(RGB(0, 255, 0));
    Paint();
    SCROLLINFO info;
    ASSERT_TRUE(grid.GetScrollInfo(SB_HORZ, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nPos, 0);
    // The thumb position is a column number, so 4 makes column 4 the leftmost.
    grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 4));
    Paint();
    EXPECT_EQ(grid.GetLeftCol(), 4);
    // Column 6 now starts at x 128; row 3 at y 48.
    EXPECT_EQ(Pixel(150, 56), qRgb(0, 255, 0));
    EXPECT_EQ(Pixel(100, 56), qRgb(255, 255, 255));
    // The bar takes the bottom of the window: fewer whole rows fit.
    ASSERT_TRUE(grid.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nPage, 9u) << "(200 - 16 - 32) / 16 whole rows";
}

TEST_F(FlexGridWindowTest, KeysReachTheGridAndShiftExtendsTheRows)
{
    grid.SetSelectionMode(flexSelectionByRow);
    grid.SetRow(2);
    grid.SetFocus();
    QWidget* w = grid.GetWidget();
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier);
    UiPump::Pump();
    // The plain Down moves from row 2 to 3 and fixes the anchor there; the two with Shift move
    // only the other end of the selection, to 5.
    EXPECT_EQ(grid.GetRow(), 3);
    EXPECT_EQ(grid.GetRowSel(), 5);
    QTest::keyClick(w, Qt::Key_End);
    UiPump::Pump();
    EXPECT_EQ(grid.GetRow(), 39);
    EXPECT_EQ(grid.GetTopRow(), 30) << "the current row is kept in view";
}

TEST_F(FlexGridWindowTest, DraggingAColumnEdgeWithTheMouse)
{
    QWidget* w = grid.GetWidget();
    // x 64 is the border between columns 0 and 1, and y 10 lies in the fixed rows.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(64, 10));
    // Built by hand so that the event says the left button is held while no button changes, which
    // is what a drag looks like.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 10), w->mapToGlobal(QPointF(100, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    UiPump::Pump();
    // Column 0 starts at x 0, so releasing at x 100 makes it 100 pixels wide.
    EXPECT_EQ(grid.GetColWidth(0), 100 * CMSFlexGrid::TwipsPerPixel);
}

} // namespace
