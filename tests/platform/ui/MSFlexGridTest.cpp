#include "ui/MSFlexGrid.h"

#include "core/WinStyles.h"
#include "ui/WinMessages.h"

#include <gtest/gtest.h>

namespace {

// The results table's set-up: two fixed header rows, no fixed column, whole-row selection.
void SetUpTable(CMSFlexGrid& grid, long cols, long dataRows)
{
    grid.SetCols(cols);
    grid.SetFixedCols(0);
    grid.SetRows(3);
    grid.SetFixedRows(2);
    grid.SetFocusRect(flexFocusNone);
    grid.SetAllowBigSelection(FALSE);
    grid.SetSelectionMode(flexSelectionByRow);
    grid.SetRows(2 + dataRows);
}

// Every column 'pixels' wide.
void SetColumnPixels(CMSFlexGrid& grid, long pixels)
{
    for (long c = 0; c < grid.GetCols(); ++c)
        grid.SetColWidth(c, pixels * CMSFlexGrid::TwipsPerPixel);
}

} // namespace

TEST(MSFlexGridTest, StartsAsTheControlDoes)
{
    CMSFlexGrid grid;
    EXPECT_EQ(grid.GetRows(), 2);
    EXPECT_EQ(grid.GetCols(), 2);
    EXPECT_EQ(grid.GetFixedRows(), 1);
    EXPECT_EQ(grid.GetFixedCols(), 1);
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_TRUE(grid.GetRedraw());
    EXPECT_EQ(grid.GetColWidth(0), CMSFlexGrid::DefaultColWidth);
    EXPECT_EQ(grid.GetCellBackColor(), 0u);
}

TEST(MSFlexGridTest, CellPropertiesActOnTheCurrentCell)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 4, 3);
    grid.SetRow(0);
    grid.SetCol(2);
    grid.SetCellFontBold(TRUE);
    grid.SetCellAlignment(flexAlignCenterCenter);
    grid.SetText("VO2");
    grid.SetRow(3);
    grid.SetCellBackColor(RGB(255, 134, 13));
    grid.SetCellForeColor(RGB(0, 0, 255));

    EXPECT_EQ(grid.GetTextMatrix(0, 2), "VO2");
    EXPECT_TRUE(grid.GetCellFontBoldAt(0, 2));
    EXPECT_FALSE(grid.GetCellFontBoldAt(3, 2));
    EXPECT_EQ(grid.GetEffectiveAlignment(0, 2), flexAlignCenterCenter);
    EXPECT_EQ(grid.GetCellBackColorAt(3, 2), RGB(255, 134, 13));
    EXPECT_EQ(grid.GetCellForeColorAt(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(grid.GetCellBackColorAt(0, 2), 0u);
    EXPECT_EQ(grid.GetCellBackColorAt(3, 1), 0u);
    // Reading follows the current cell too.
    grid.SetRow(0);
    EXPECT_TRUE(grid.GetCellFontBold());
    EXPECT_EQ(grid.GetText(), "VO2");
    EXPECT_EQ(grid.GetCellAlignment(), flexAlignCenterCenter);
    grid.SetCol(1);
    EXPECT_EQ(grid.GetCellAlignment(), 0); // never set: the column's alignment applies
    grid.SetColAlignment(1, flexAlignRightCenter);
    EXPECT_EQ(grid.GetCellAlignment(), 0);
    EXPECT_EQ(grid.GetEffectiveAlignment(0, 1), flexAlignRightCenter);
    grid.SetCellAlignment(10); // not an alignment code
    EXPECT_EQ(grid.GetCellAlignment(), 0);
}

TEST(MSFlexGridTest, SettingRowOrColMakesTheSelectionTheCurrentCell)
{
    CMSFlexGrid grid;
    grid.SetRows(10);
    grid.SetCols(5);
    grid.SetRow(6);
    grid.SetCol(3);
    grid.SetRowSel(2);
    grid.SetColSel(1);

    struct Case {
        long selectionMode;
        long r1, c1, r2, c2;
    };
    const Case cases[] = {
        {flexSelectionFree, 2, 1, 6, 3},
        {flexSelectionByRow, 2, 1, 6, 4},    // whole rows, from the first scrollable column
        {flexSelectionByColumn, 1, 1, 9, 3}, // whole columns, from the first scrollable row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectionMode);
        grid.SetSelectionMode(c.selectionMode);
        long r1, c1, r2, c2;
        grid.GetSelection(r1, c1, r2, c2);
        EXPECT_EQ(r1, c.r1);
        EXPECT_EQ(c1, c.c1);
        EXPECT_EQ(r2, c.r2);
        EXPECT_EQ(c2, c.c2);
    }
    grid.SetSelectionMode(flexSelectionFree);
    EXPECT_TRUE(grid.IsSelected(4, 2));
    EXPECT_FALSE(grid.IsSelected(7, 2));

    // What the grid printer does: save Col, Row, ColSel, RowSel, walk the cells, restore in order.
    long col = grid.GetCol(), row = grid.GetRow(), colSel = grid.GetColSel(), rowSel = grid.GetRowSel();
    grid.SetRow(9);
    EXPECT_EQ(grid.GetRowSel(), 9);
    EXPECT_EQ(grid.GetColSel(), 3);
    grid.SetCol(col);
    grid.SetRow(row);
    grid.SetColSel(colSel);
    grid.SetRowSel(rowSel);
    EXPECT_EQ(grid.GetRow(), 6);
    EXPECT_EQ(grid.GetCol(), 3);
    EXPECT_EQ(grid.GetRowSel(), 2);
    EXPECT_EQ(grid.GetColSel(), 1);
}

TEST(MSFlexGridTest, TextMatrixOutsideTheGridIsIgnored)
{
    CMSFlexGrid grid;
    grid.SetRows(3);
    grid.SetCols(2);
    grid.SetTextMatrix(2, 1, "last");
    for (auto [row, col] : {std::pair{-1L, 0L}, {0L, -1L}, {3L, 0L}, {0L, 2L}}) {
        SCOPED_TRACE(testing::Message() << row << "," << col);
        grid.SetTextMatrix(row, col, "outside");
        EXPECT_EQ(grid.GetTextMatrix(row, col), "");
    }
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "last");
    // Shrinking drops the cells; growing again gives empty ones.
    grid.SetRows(2);
    grid.SetRows(3);
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "");
    // Invalid current cells are refused and leave the current cell.
    grid.SetRow(5);
    grid.SetCol(-1);
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_EQ(grid.GetCol(), 1);
    // A current cell past a shrinking grid moves into it.
    grid.SetRows(10);
    grid.SetRow(9);
    grid.SetRows(4);
    EXPECT_EQ(grid.GetRow(), 3);
    EXPECT_EQ(grid.GetRowSel(), 3);
}

TEST(MSFlexGridTest, WidthsAndHeightsInTwips)
{
    CMSFlexGrid grid;
    grid.SetCols(3);
    grid.SetColWidth(0, 500);
    grid.SetColWidth(1, 0); // hidden
    grid.SetColWidth(2, int(54 * 15.625));
    EXPECT_EQ(grid.GetColWidth(0), 500);
    EXPECT_EQ(grid.GetColWidth(1), 0);
    EXPECT_EQ(grid.GetColWidth(2), 843);
    grid.SetColWidth(0, -1);
    EXPECT_EQ(grid.GetColWidth(0), CMSFlexGrid::DefaultColWidth);
    EXPECT_EQ(grid.GetColWidth(3), 0);
    grid.SetRowHeight(0, 2 * grid.GetRowHeight(0));
    EXPECT_EQ(grid.GetRowHeight(0), 2 * CMSFlexGrid::DefaultRowHeight);

    // Pixels to cells: 15 twips a pixel, hidden columns take no room.
    grid.SetRows(4);
    grid.SetColWidth(0, 1500); // 100 px
    grid.SetColWidth(2, 300);  // 20 px
    long row, col;
    ASSERT_TRUE(grid.HitTest(99, 0, row, col));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(grid.HitTest(100, 2 * 16 + 1, row, col)); // row 0 is 32 px high, row 1 16 px
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(grid.HitTest(120, 0, row, col));
}

TEST(MSFlexGridTest, FixedRowsAndSize)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 54, 0);
    EXPECT_EQ(grid.GetRows(), 2); // only the header
    EXPECT_EQ(grid.GetFixedRows(), 2);
    EXPECT_EQ(grid.GetFixedCols(), 0);
    grid.SetFixedRows(3); // more than the rows: refused
    EXPECT_EQ(grid.GetFixedRows(), 2);
    grid.SetRows(12);
    EXPECT_EQ(grid.GetRows() - grid.GetFixedRows(), 10);
    // New fixed rows push the current cell below them.
    grid.SetRow(2);
    grid.SetFixedRows(4);
    EXPECT_EQ(grid.GetRow(), 4);
    // Fewer rows than fixed rows take the fixed rows down with them.
    grid.SetRows(1);
    EXPECT_EQ(grid.GetFixedRows(), 1);
    EXPECT_EQ(grid.GetRow(), 0);
}

TEST(MSFlexGridTest, RedrawSwitchHoldsBackRepaints)
{
    CMSFlexGrid grid;
    int repaints = 0;
    grid.OnChanged = [&] { ++repaints; };
    grid.SetTextMatrix(1, 1, "a");
    EXPECT_EQ(repaints, 1);
    grid.SetRedraw(FALSE);
    grid.SetRows(100);
    for (long r = 1; r < 100; ++r)
        grid.SetTextMatrix(r, 1, "row");
    EXPECT_EQ(repaints, 1);
    grid.SetRedraw(FALSE);
    EXPECT_EQ(repaints, 1);
    grid.SetRedraw(TRUE);
    EXPECT_EQ(repaints, 2);
    grid.SetRedraw(TRUE); // already on
    EXPECT_EQ(repaints, 2);
}

TEST(MSFlexGridTest, VerticalScrollKeepsTheLastPageFull)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 3, 5);
    int nMin, nMax, nPage, nPos;
    EXPECT_FALSE(grid.GetVScrollInfo(nMin, nMax, nPage, nPos)); // no size yet
    grid.SetVisibleRows(10);
    EXPECT_FALSE(grid.GetVScrollInfo(nMin, nMax, nPage, nPos)); // everything fits
    grid.SetRows(2 + 100);
    ASSERT_TRUE(grid.GetVScrollInfo(nMin, nMax, nPage, nPos));
    EXPECT_EQ(nMin, 2);
    EXPECT_EQ(nMax, 101);
    EXPECT_EQ(nPage, 10);
    EXPECT_EQ(nPos, 2);

    struct Case {
        int code, pos;
        long top;
    };
    const Case steps[] = {
        {7, 0, 92},  // bottom: rows 92..101 shown
        {1, 0, 92},  // line down at the end stays
        {2, 0, 82},  // page up
        {0, 0, 81},  // line up
        {5, 2 + 40, 42}, // thumb track: minimum + 40
        {6, 0, 2},   // top
        {0, 0, 2},   // line up at the top stays
        {3, 0, 12},  // page down
        {5, 500, 92},
    };
    for (const Case& s : steps) {
        grid.VScroll(s.code, s.pos);
        EXPECT_EQ(grid.GetTopRow(), s.top) << "code " << s.code;
    }
    // Hit testing counts the scrolled rows: the first pixel row below the header is TopRow.
    long row, col;
    ASSERT_TRUE(grid.HitTest(1, 2 * 16, row, col));
    EXPECT_EQ(row, 92);
    // Fewer rows bring TopRow back.
    grid.SetRows(2 + 20);
    EXPECT_EQ(grid.GetTopRow(), 12);
}

TEST(MSFlexGridTest, MouseSelectsCellsAndRaisesEvents)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 3, 10);
    for (long c = 0; c < 3; ++c)
        grid.SetColWidth(c, 1500); // 100 px each
    std::vector<std::string> events;
    grid.OnRowColChange = [&] { events.push_back("RowColChange " + std::to_string(grid.GetRow())); };
    grid.OnSelChange = [&] { events.push_back("SelChange"); };
    grid.OnMouseDown = [&](short button, short shift, long x, long y) {
        events.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(shift) + " " +
                         std::to_string(x) + " " + std::to_string(y) + " row " + std::to_string(grid.GetRow()));
    };
    grid.OnClick = [&] { events.push_back("Click"); };

    const int rowPx = 16;
    // Left press on data row 4 (third data row): the current row moves before MouseDown.
    grid.PressMouse(flexLeftButton, 0, 150, 4 * rowPx + 3);
    grid.ReleaseMouse(flexLeftButton, 0, 150, 4 * rowPx + 3);
    EXPECT_EQ(events, (std::vector<std::string>{"RowColChange 4", "SelChange", "MouseDown 1 0 150 67 row 4", "Click"}));
    EXPECT_EQ(grid.GetCol(), 1);

    // Dragging down to row 7 selects rows 4..7.
    events.clear();
    grid.PressMouse(flexLeftButton, 0, 10, 4 * rowPx);
    grid.DragMouse(10, 7 * rowPx + 1);
    grid.ReleaseMouse(flexLeftButton, 0, 10, 7 * rowPx + 1);
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(grid.GetRowSel(), 7);
    long r1, c1, r2, c2;
    grid.GetSelection(r1, c1, r2, c2);
    EXPECT_EQ(r1, 4);
    EXPECT_EQ(r2, 7);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 2);

    // Shift+click extends from the current row upwards; the selection is normalised.
    grid.PressMouse(flexLeftButton, flexShiftMask, 10, 2 * rowPx);
    grid.GetSelection(r1, c1, r2, c2);
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(r2, 4);

    // A header click without big selection, and a right click, leave the current cell.
    events.clear();
    grid.PressMouse(flexLeftButton, 0, 10, 1);
    grid.PressMouse(flexRightButton, flexCtrlMask, 250, 9 * rowPx);
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 1 0 10 1 row 4", "MouseDown 2 2 250 144 row 4"}));
    // With big selection a header click selects the whole column.
    grid.SetAllowBigSelection(TRUE);
    grid.SetSelectionMode(flexSelectionFree);
    grid.PressMouse(flexLeftButton, 0, 150, 1);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_EQ(grid.GetRowSel(), 11);
}

TEST(MSFlexGridTest, GrowingByRowsKeepsTheRowsThatAreThere)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 3, 2);
    grid.SetRow(3);
    grid.SetCol(1);
    grid.SetCellBackColor(RGB(192, 192, 192));
    grid.SetTextMatrix(3, 2, "12.5");
    grid.SetRows(2000);
    EXPECT_EQ(grid.GetTextMatrix(3, 2), "12.5");
    EXPECT_EQ(grid.GetCellBackColorAt(3, 1), RGB(192, 192, 192));
    EXPECT_EQ(grid.GetTextMatrix(1999, 2), "");
    EXPECT_EQ(grid.GetRowHeight(1999), CMSFlexGrid::DefaultRowHeight);
    // More columns reach the existing rows too.
    grid.SetCols(5);
    grid.SetTextMatrix(1999, 4, "x");
    EXPECT_EQ(grid.GetTextMatrix(1999, 4), "x");
    EXPECT_EQ(grid.GetTextMatrix(3, 2), "12.5");
}

TEST(MSFlexGridTest, KeysMoveTheCurrentRowAndKeepItInView)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 4, 40); // rows 2..41
    grid.SetVisibleRows(10);
    grid.SetRow(2);
    struct Case {
        UINT vk;
        bool shift, ctrl;
        long row, rowSel, topRow;
    };
    const Case cases[] = {
        {VK_DOWN, false, false, 3, 3, 2},    {VK_NEXT, false, false, 13, 13, 4},
        {VK_DOWN, true, false, 13, 14, 5},   {VK_DOWN, true, false, 13, 15, 6},
        {VK_UP, false, false, 12, 12, 6},    {VK_END, false, false, 41, 41, 32},
        {VK_PRIOR, false, false, 31, 31, 31}, {VK_HOME, true, false, 31, 2, 2},
        {VK_HOME, false, false, 2, 2, 2},    {VK_UP, false, false, 2, 2, 2},
        {VK_END, false, true, 41, 41, 32},   {VK_DOWN, false, false, 41, 41, 32},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(grid.KeyDown(c.vk, c.shift, c.ctrl));
        EXPECT_EQ(grid.GetRow(), c.row) << "key " << c.vk;
        EXPECT_EQ(grid.GetRowSel(), c.rowSel) << "key " << c.vk;
        EXPECT_EQ(grid.GetTopRow(), c.topRow) << "key " << c.vk;
    }
    EXPECT_FALSE(grid.KeyDown(VK_RETURN, false, false));
    // Whole-row selection: the side arrows scroll the columns, the row stays.
    grid.SetVisibleWidth(2 * 64);
    SetColumnPixels(grid, 64);
    EXPECT_TRUE(grid.KeyDown(VK_RIGHT, false, false));
    EXPECT_EQ(grid.GetLeftCol(), 1);
    EXPECT_EQ(grid.GetRow(), 41);
}

TEST(MSFlexGridTest, LeftColScrollsTheColumnsWithinTheWidth)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 6, 3);
    SetColumnPixels(grid, 100);
    grid.SetColWidth(5, 0); // a hidden column takes no room
    grid.SetVisibleWidth(250);
    int nMin, nMax, nPage, nPos;
    ASSERT_TRUE(grid.GetHScrollInfo(nMin, nMax, nPage, nPos));
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 3) << "columns 3 and 4 fill 200 of the 250 pixels";
    EXPECT_EQ(nPos, 0);
    grid.HScroll(SB_RIGHT, 0);
    EXPECT_EQ(grid.GetLeftCol(), 3);
    grid.HScroll(SB_LINELEFT, 0);
    EXPECT_EQ(grid.GetLeftCol(), 2);
    grid.HScroll(SB_THUMBTRACK, 9);
    EXPECT_EQ(grid.GetLeftCol(), 3);
    // The cell under a point follows the scrolled columns.
    long row = -1, col = -1;
    ASSERT_TRUE(grid.HitTest(150, 40, row, col));
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 2);
    grid.SetVisibleWidth(1000);
    EXPECT_FALSE(grid.GetHScrollInfo(nMin, nMax, nPage, nPos));
    EXPECT_EQ(grid.GetLeftCol(), 0);
}

TEST(MSFlexGridTest, DraggingAHeaderEdgeResizesTheColumn)
{
    CMSFlexGrid grid;
    SetUpTable(grid, 3, 5);
    SetColumnPixels(grid, 64);
    grid.SetRow(4);
    // Column 1's right edge lies at x 128; the header rows are 16 pixels each.
    grid.PressMouse(flexLeftButton, 0, 127, 5);
    grid.DragMouse(150, 5);
    grid.ReleaseMouse(flexLeftButton, 0, 150, 5);
    EXPECT_EQ(grid.GetColWidth(1), (64 + 23) * CMSFlexGrid::TwipsPerPixel);
    EXPECT_EQ(grid.GetColWidth(0), 64 * CMSFlexGrid::TwipsPerPixel);
    EXPECT_EQ(grid.GetRow(), 4) << "resizing does not select";
    // Dragged past the left edge the column hides; a later move without the button does nothing.
    grid.PressMouse(flexLeftButton, 0, 64, 20);
    grid.DragMouse(0, 20);
    grid.ReleaseMouse(flexLeftButton, 0, 0, 20);
    EXPECT_EQ(grid.GetColWidth(0), 0);
    grid.DragMouse(200, 20);
    EXPECT_EQ(grid.GetColWidth(0), 0);
    // A press on a data row at the same x selects instead.
    grid.PressMouse(flexLeftButton, 0, 150, 60);
    grid.ReleaseMouse(flexLeftButton, 0, 150, 60);
    EXPECT_EQ(grid.GetColWidth(1), (64 + 23) * CMSFlexGrid::TwipsPerPixel);
}
