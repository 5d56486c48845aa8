/*
 * Holds a table of text cells with their sizes, colours and alignments, and shows it in a window
 * that scrolls and answers the keyboard and mouse. Edits to the table report through Changed(),
 * which calls OnChanged while redraw is on; once the window is created, that handler runs Layout()
 * and asks for a repaint. Layout() measures the client area and hands the number of visible rows
 * and the visible width back to the table, whose scrolling limits depend on them. The current cell
 * and the selection move through MoveTo(), which also raises the events. Before a window has
 * measured anything, the table can still be filled and read.
 */
#include "ui/MSFlexGrid.h"

#include "ui/ClientDC.h"
#include "ui/ScrollBar.h"
#include "ui/WinMessages.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CMSFlexGrid, CWnd)

CMSFlexGrid::CMSFlexGrid() { Resize(2, 2); }

CMSFlexGrid::~CMSFlexGrid()
{
    // The window and its scroll bar go before the bar's object.
    if (m_hWnd)
        DestroyWindow();
}

void CMSFlexGrid::Resize(long rows, long cols)
{
    // New rows are made whole; existing rows change only when the column count does, so adding
    // rows to a long table costs the same as to a short one.
    if (size_t(cols) != m_colWidths.size())
        for (auto& row : m_cells)
            row.resize(size_t(cols));
    // The row loop above compares against m_colWidths, which holds the old column count until it
    // is resized below, so that test has to come first.
    m_cells.resize(size_t(rows), std::vector<Cell>(size_t(cols)));
    m_rowHeights.resize(size_t(rows), DefaultRowHeight);
    m_colWidths.resize(size_t(cols), DefaultColWidth);
    m_colAlignments.resize(size_t(cols), flexAlignGeneral);
    // The fixed counts shrink before the positions are clamped, because SetTopRow() and
    // SetLeftCol() use them as lower limits. They may equal the full count, which leaves no
    // scrollable cells.
    m_fixedRows = std::min(m_fixedRows, rows);
    m_fixedCols = std::min(m_fixedCols, cols);
    // A resize leaves the current cell on a fixed cell if it was there, and only pulls it back
    // when its row or column has gone.
    ClampPositions(false);
    Changed();
}

void CMSFlexGrid::SetRows(long rows)
{
    // Zero is accepted and gives an empty table; a negative count is ignored.
    if (rows >= 0)
        Resize(rows, GetCols());
}

void CMSFlexGrid::SetCols(long cols)
{
    if (cols >= 0)
        Resize(GetRows(), cols);
}

void CMSFlexGrid::SetFixedRows(long rows)
{
    if (rows < 0 || rows > GetRows())
        return;
    // The count is stored first, since the clamping below reads it to push the current cell and
    // the top row out of the new fixed part.
    m_fixedRows = rows;
    ClampPositions(true);
    Changed();
}

void CMSFlexGrid::SetFixedCols(long cols)
{
    if (cols < 0 || cols > GetCols())
        return;
    m_fixedCols = cols;
    ClampPositions(true);
    Changed();
}

void CMSFlexGrid::ClampPositions(bool leaveFixed)
{
    // With leaveFixed (new fixed rows or columns) the current cell moves out of the fixed part
    // while there are other cells to hold it; code may still put it on a fixed cell afterwards
    // (Row = 0 to format a header cell).
    auto clamp = [leaveFixed](long v, long fixed, long count) {
        // With 1 fixed row of 5 and the current row at 0, low is 1 and the row becomes 1. With 5
        // fixed rows of 5 there is no free row, so low stays 0 and the row is kept.
        long low = leaveFixed && fixed < count ? fixed : 0;
        // For an empty table count - 1 is -1, below low, and std::clamp needs an ordered range;
        // the max makes the result 0. That position names no cell, which is why cell access tests
        // ValidCell() first.
        return std::clamp(v, low, std::max(count - 1, low));
    };
    MoveTo(clamp(m_row, m_fixedRows, GetRows()), clamp(m_col, m_fixedCols, GetCols()),
           clamp(m_rowSel, m_fixedRows, GetRows()), clamp(m_colSel, m_fixedCols, GetCols()));
    SetTopRow(m_topRow);
    SetLeftCol(m_leftCol);
}

// Moves the current cell and the opposite corner of the selection together. It does no range
// check: callers pass indexes they have already checked or clamped. A move to the same place
// reports nothing.
void CMSFlexGrid::MoveTo(long row, long col, long rowSel, long colSel)
{
    // Both comparisons are made before the fields are overwritten, and kept in locals so that a
    // handler which moves the cell again does not alter what this call reports.
    bool cellChanged = row != m_row || col != m_col;
    bool selChanged = cellChanged || rowSel != m_rowSel || colSel != m_colSel;
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    // The four fields are complete before anything is called, so handlers read the new position.
    // The repaint request goes first, then OnRowColChange, then OnSelChange; extending a selection
    // raises only the last.
    if (selChanged)
        Changed();
    if (cellChanged && OnRowColChange)
        OnRowColChange();
    if (selChanged && OnSelChange)
        OnSelChange();
}

void CMSFlexGrid::SetRow(long row)
{
    // Setting the row also collapses the selection to one cell. With the current row at 2 and the
    // selection reaching row 5, setting row 2 again changes only the selection.
    if (row >= 0 && row < GetRows())
        MoveTo(row, m_col, row, m_col);
}

void CMSFlexGrid::SetCol(long col)
{
    if (col >= 0 && col < GetCols())
        MoveTo(m_row, col, m_row, col);
}

void CMSFlexGrid::SetRowSel(long row)
{
    // The current cell stays as the anchor and only the other corner moves, so the new row may lie
    // above or below it.
    if (row >= 0 && row < GetRows())
        MoveTo(m_row, m_col, row, m_colSel);
}

void CMSFlexGrid::SetColSel(long col)
{
    if (col >= 0 && col < GetCols())
        MoveTo(m_row, m_col, m_rowSel, col);
}

void CMSFlexGrid::GetSelection(long& firstRow, long& firstCol, long& lastRow, long& lastCol) const
{
    // The two corners can be in either order: a current row of 5 with the other corner at 2 gives
    // rows 2 to 5.
    firstRow = std::min(m_row, m_rowSel);
    lastRow = std::max(m_row, m_rowSel);
    firstCol = std::min(m_col, m_colSel);
    lastCol = std::max(m_col, m_colSel);
    // The mode widens the result without touching the stored corners. By row, with 1 fixed column
    // of 4, the columns are 1 to 3; if every column is fixed, the last falls below the first and
    // IsSelected() finds nothing.
    if (m_selectionMode == flexSelectionByRow) {
        firstCol = m_fixedCols;
        lastCol = GetCols() - 1;
    } else if (m_selectionMode == flexSelectionByColumn) {
        firstRow = m_fixedRows;
        lastRow = GetRows() - 1;
    }
}

BOOL CMSFlexGrid::IsSelected(long row, long col) const
{
    long r1, c1, r2, c2;
    GetSelection(r1, c1, r2, c2);
    return row >= r1 && row <= r2 && col >= c1 && col <= c2;
}

// Gives null outside the table. The pointer goes into the row vectors, so it must not be kept
// across a Resize().
const CMSFlexGrid::Cell* CMSFlexGrid::CellAt(long row, long col) const
{
    return ValidCell(row, col) ? &m_cells[size_t(row)][size_t(col)] : nullptr;
}

CMSFlexGrid::Cell* CMSFlexGrid::CurrentCell()
{
    return ValidCell(m_row, m_col) ? &m_cells[size_t(m_row)][size_t(m_col)] : nullptr;
}

CString CMSFlexGrid::GetTextMatrix(long row, long col) const
{
    const Cell* cell = CellAt(row, col);
    return cell ? cell->text : CString();
}

void CMSFlexGrid::SetTextMatrix(long row, long col, LPCTSTR text)
{
    if (!ValidCell(row, col))
        return;
    // A null text is stored as an empty one.
    m_cells[size_t(row)][size_t(col)].text = text ? text : "";
    Changed();
}

void CMSFlexGrid::Clear()
{
    // Each cell goes back to a default Cell, so its formatting goes along with its text. The
    // table's size, column widths, row heights, column alignments and current position stay.
    for (auto& row : m_cells)
        std::fill(row.begin(), row.end(), Cell());
    Changed();
}

namespace {

// A column width or row height; 0 outside the grid.
long SizeAt(const std::vector<long>& sizes, long index)
{
    return index >= 0 && index < long(sizes.size()) ? sizes[size_t(index)] : 0;
}

// Sets one; a negative size gives the default back. FALSE outside the grid.
bool SetSizeAt(std::vector<long>& sizes, long index, long twips, long defaultTwips)
{
    if (index < 0 || index >= long(sizes.size()))
        return false;
    // Zero is kept as a real size and hides the row or column; only a negative value brings the
    // default back.
    sizes[size_t(index)] = twips < 0 ? defaultTwips : twips;
    return true;
}

} // namespace

long CMSFlexGrid::GetColWidth(long col) const { return SizeAt(m_colWidths, col); }
long CMSFlexGrid::GetRowHeight(long row) const { return SizeAt(m_rowHeights, row); }

void CMSFlexGrid::SetColWidth(long col, long twips)
{
    if (SetSizeAt(m_colWidths, col, twips, DefaultColWidth))
        Changed();
}

void CMSFlexGrid::SetRowHeight(long row, long twips)
{
    if (SetSizeAt(m_rowHeights, row, twips, DefaultRowHeight))
        Changed();
}

COLORREF CMSFlexGrid::GetCellBackColor() const { return GetCellBackColorAt(m_row, m_col); }
COLORREF CMSFlexGrid::GetCellForeColor() const { return GetCellForeColorAt(m_row, m_col); }
BOOL CMSFlexGrid::GetCellFontBold() const { return GetCellFontBoldAt(m_row, m_col); }

// A stored colour of 0 counts as not set: Paint() then uses the grid's own colour for the cell.
COLORREF CMSFlexGrid::GetCellBackColorAt(long row, long col) const { return Field(row, col, &Cell::back); }
COLORREF CMSFlexGrid::GetCellForeColorAt(long row, long col) const { return Field(row, col, &Cell::fore); }
BOOL CMSFlexGrid::GetCellFontBoldAt(long row, long col) const { return Field(row, col, &Cell::bold); }
void CMSFlexGrid::SetCellBackColor(COLORREF color) { SetCurrentField(&Cell::back, color); }
void CMSFlexGrid::SetCellForeColor(COLORREF color) { SetCurrentField(&Cell::fore, color); }
void CMSFlexGrid::SetCellFontBold(BOOL bold) { SetCurrentField(&Cell::bold, bold != FALSE); }

short CMSFlexGrid::GetCellAlignment() const
{
    const Cell* cell = CellAt(m_row, m_col);
    // A negative stored alignment means the cell has none of its own, and it is reported here as
    // 0. Drawing uses GetEffectiveAlignment() instead, which falls back to the column.
    return cell && cell->alignment >= 0 ? cell->alignment : 0;
}

void CMSFlexGrid::SetCellAlignment(short alignment)
{
    Cell* cell = CurrentCell();
    // A negative alignment is refused, so this setter cannot make a cell follow its column again.
    if (!cell || alignment < flexAlignLeftTop || alignment > flexAlignGeneral)
        return;
    cell->alignment = alignment;
    Changed();
}

short CMSFlexGrid::GetColAlignment(long col) const
{
    return col >= 0 && col < GetCols() ? m_colAlignments[size_t(col)] : 0;
}

void CMSFlexGrid::SetColAlignment(long col, short alignment)
{
    if (col < 0 || col >= GetCols() || alignment < flexAlignLeftTop || alignment > flexAlignGeneral)
        return;
    m_colAlignments[size_t(col)] = alignment;
    Changed();
}

short CMSFlexGrid::GetEffectiveAlignment(long row, long col) const
{
    const Cell* cell = CellAt(row, col);
    // The cell's own alignment wins over the column's. The result may still be the general
    // alignment, which AlignmentFlags() settles from the text.
    return cell && cell->alignment >= 0 ? cell->alignment : GetColAlignment(col);
}

void CMSFlexGrid::SetRedraw(BOOL redraw)
{
    // Changes made while redraw is off are stored but not announced, so switching it on sends one
    // notice for them together. The flag is set before Changed(), which tests it; switching on
    // twice does nothing more.
    bool switchedOn = redraw && !m_redraw;
    m_redraw = redraw;
    if (switchedOn)
        Changed();
}

void CMSFlexGrid::SetSelectionMode(long mode)
{
    if (mode < flexSelectionFree || mode > flexSelectionByColumn)
        return;
    m_selectionMode = mode;
    Changed();
}

// Takes any row and clamps it, so callers may pass positions beyond either end.
void CMSFlexGrid::SetTopRow(long row)
{
    long first = m_fixedRows;
    // The last top row is the one that leaves a full page: 20 rows with 5 visible give 15, showing
    // rows 15 to 19. With nothing measured yet, any scrollable row may be on top. If fewer rows
    // exist than fit, the max below holds the top at the first scrollable row.
    long last = m_visibleRows > 0 ? GetRows() - m_visibleRows : GetRows() - 1;
    long top = std::clamp(row, first, std::max(first, last));
    if (top != m_topRow) {
        m_topRow = top;
        Changed();
    }
}

void CMSFlexGrid::SetVisibleRows(long rows)
{
    // The count leaves out the fixed rows. When it grows, the last allowed top row gets smaller,
    // so the present one is clamped again.
    m_visibleRows = std::max(rows, 0L);
    SetTopRow(m_topRow);
}

BOOL CMSFlexGrid::GetVScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const
{
    // A bar is needed only when the rows below the fixed ones outnumber those that fit.
    if (m_visibleRows <= 0 || GetRows() - m_fixedRows <= m_visibleRows)
        return FALSE;
    // With 20 rows, 1 fixed and 5 visible this gives 1 to 19 with a page of 5. A scroll bar stops
    // at maximum - page + 1, here 15, the same limit SetTopRow() keeps.
    nMin = int(m_fixedRows);
    nMax = int(GetRows() - 1);
    nPage = int(m_visibleRows);
    nPos = int(m_topRow);
    return TRUE;
}

void CMSFlexGrid::VScroll(int code, int pos)
{
    // Before the first measurement a page is one row, so that paging still moves.
    long page = std::max(m_visibleRows, 1L);
    switch (code) {
    case SB_LINEUP: SetTopRow(m_topRow - 1); break;
    case SB_LINEDOWN: SetTopRow(m_topRow + 1); break;
    case SB_PAGEUP: SetTopRow(m_topRow - page); break;
    case SB_PAGEDOWN: SetTopRow(m_topRow + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopRow(pos); break;
    case SB_TOP: SetTopRow(m_fixedRows); break;
    // One past the last row is deliberate input: SetTopRow() brings it back to the last full page.
    case SB_BOTTOM: SetTopRow(GetRows()); break;
    default: break;
    }
}

void CMSFlexGrid::ShowRow(long row)
{
    // Fixed rows are in view without scrolling, and a row outside the table is ignored.
    if (row < m_fixedRows || row >= GetRows())
        return;
    // Scrolls no further than needed. With top row 3 and 5 visible, row 12 makes the top 8, so
    // that rows 8 to 12 show; a row above the top becomes the top itself.
    if (row < m_topRow)
        SetTopRow(row);
    else if (m_visibleRows > 0 && row >= m_topRow + m_visibleRows)
        SetTopRow(row - m_visibleRows + 1);
}

namespace {

// Drops the fraction of a pixel. Widths are added up column by column after this rounding, so
// layout, scrolling and painting agree on where a column starts.
int Pixels(long twips) { return int(twips / CMSFlexGrid::TwipsPerPixel); }

} // namespace

void CMSFlexGrid::SetLeftCol(long col)
{
    // The last LeftCol: the first column from which the rest fill no more than the width (with
    // no width known, as without a window, nothing is scrolled).
    long last = m_fixedCols;
    if (m_visibleWidth > 0) {
        int width = 0;
        // Walks back from the right. With six columns of 40 pixels, none fixed, and 100 to fill,
        // columns 5 and 4 take 80 and column 3 would make 120, so the last LeftCol is 4.
        for (long c = GetCols() - 1; c >= m_fixedCols; --c) {
            width += Pixels(m_colWidths[size_t(c)]);
            if (width > m_visibleWidth)
                break;
            last = c;
        }
    }
    const long left = std::clamp(col, m_fixedCols, std::max(m_fixedCols, last));
    if (left != m_leftCol) {
        m_leftCol = left;
        Changed();
    }
}

void CMSFlexGrid::SetVisibleWidth(int pixels)
{
    // A new width changes how far the columns can scroll, so the left column is clamped again.
    m_visibleWidth = std::max(pixels, 0);
    SetLeftCol(m_leftCol);
}

BOOL CMSFlexGrid::GetHScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const
{
    if (m_visibleWidth <= 0)
        return FALSE;
    int width = 0;
    long last = m_fixedCols;
    for (long c = GetCols() - 1; c >= m_fixedCols; --c) {
        width += Pixels(m_colWidths[size_t(c)]);
        if (width > m_visibleWidth)
            break;
        last = c;
    }
    // The loop ends with the full width only if it never broke off, which is what the first test
    // relies on.
    if (width <= m_visibleWidth || last <= m_fixedCols)
        return FALSE; // everything fits
    // The range counts columns, not pixels. As the maximum is already the last allowed LeftCol,
    // the page is 1, which lets the thumb reach it.
    nMin = int(m_fixedCols);
    nMax = int(last);
    nPage = 1;
    nPos = int(m_leftCol);
    return TRUE;
}

void CMSFlexGrid::HScroll(int code, int pos)
{
    // A page is the columns in view, at least one.
    long page = 0;
    // Counts the columns from LeftCol on that fit whole; one cut off at the right edge stays for
    // the next page.
    for (long c = m_leftCol, width = 0; c < GetCols(); ++c) {
        width += Pixels(m_colWidths[size_t(c)]);
        if (width > m_visibleWidth)
            break;
        ++page;
    }
    page = std::max(page, 1L);
    // Targets may lie outside the columns; SetLeftCol() clamps them.
    switch (code) {
    case SB_LINELEFT: SetLeftCol(m_leftCol - 1); break;
    case SB_LINERIGHT: SetLeftCol(m_leftCol + 1); break;
    case SB_PAGELEFT: SetLeftCol(m_leftCol - page); break;
    case SB_PAGERIGHT: SetLeftCol(m_leftCol + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetLeftCol(pos); break;
    case SB_LEFT: SetLeftCol(m_fixedCols); break;
    case SB_RIGHT: SetLeftCol(GetCols()); break;
    default: break;
    }
}

BOOL CMSFlexGrid::KeyDown(UINT vk, bool shift, bool ctrl)
{
    // With no cell outside the fixed part there is nowhere to move, and FALSE lets WindowProc()
    // pass the key on.
    if (m_fixedRows >= GetRows() || m_fixedCols >= GetCols())
        return FALSE;
    const bool byRow = m_selectionMode == flexSelectionByRow;
    // Shift moves the selection's other corner, otherwise the current cell.
    long row = shift ? m_rowSel : m_row;
    long col = shift ? m_colSel : m_col;
    const long page = std::max(m_visibleRows, 1L);
    switch (vk) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    // When whole rows are selected, Home and End go to the first or last row. Otherwise they move
    // along the row, and Ctrl adds the move to the first or last row.
    case VK_HOME:
        if (byRow || ctrl)
            row = m_fixedRows;
        if (!byRow)
            col = m_fixedCols;
        break;
    case VK_END:
        if (byRow || ctrl)
            row = GetRows() - 1;
        if (!byRow)
            col = GetCols() - 1;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (byRow) { // a whole row is selected: the arrows scroll the columns
            HScroll(vk == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
            return TRUE;
        }
        col += vk == VK_LEFT ? -1 : 1;
        break;
    default:
        return FALSE;
    }
    // The steps above may overshoot: page down from row 17 of 20 with 5 visible gives 22, clamped
    // to 19. Keys never reach the fixed cells. At an edge the key still counts as handled.
    row = std::clamp(row, m_fixedRows, GetRows() - 1);
    col = std::clamp(col, m_fixedCols, GetCols() - 1);
    if (shift)
        MoveTo(m_row, m_col, row, col);
    else
        MoveTo(row, col, row, col);
    // Runs after the move because handlers may have changed the table by then; ShowRow() checks
    // the row against the present count.
    ShowRow(row);
    return TRUE;
}

// Adds up the columns that are shown before this one. With 1 fixed column, LeftCol 3 and columns
// of 40 pixels, column 3 starts at 40, while column 2 is scrolled away and gives -1, as does an
// index outside the table.
int CMSFlexGrid::ColumnLeft(long col) const
{
    int x = 0;
    for (long c = 0; c < GetCols(); ++c) {
        if (c >= m_fixedCols && c < m_leftCol)
            continue;
        if (c == col)
            return x;
        x += Pixels(m_colWidths[size_t(c)]);
    }
    return -1;
}

long CMSFlexGrid::ColumnEdgeAt(int x) const
{
    constexpr int kGrip = 3;
    for (long c = 0; c < GetCols(); ++c) {
        const int left = ColumnLeft(c), w = Pixels(m_colWidths[size_t(c)]);
        // An edge belongs to the column on its left: for a column from 0 to 40, x from 37 to 43
        // finds it. Columns of zero width are passed over, and where two edges are close the lower
        // column wins.
        if (left >= 0 && w > 0 && std::abs(x - (left + w)) <= kGrip)
            return c;
    }
    return -1;
}

BOOL CMSFlexGrid::HitTest(int x, int y, long& row, long& col) const
{
    // The outputs are untouched here and may be -1 on a miss below, so callers use them only after
    // TRUE.
    if (x < 0 || y < 0)
        return FALSE;
    // Finds the index whose band holds 'twips' among the fixed ones and then the shown ones
    // from 'firstScrolled' on.
    auto find = [](const std::vector<long>& sizes, long fixed, long firstScrolled, long twips) -> long {
        long edge = 0;
        for (long i = 0; i < long(sizes.size()); ++i) {
            if (i >= fixed && i < firstScrolled)
                continue;
            edge += sizes[size_t(i)];
            // A band includes its start but not its end, so a row or column of size 0 is never
            // hit.
            if (twips < edge)
                return i;
        }
        return -1;
    };
    row = find(m_rowHeights, m_fixedRows, m_topRow, long(y) * TwipsPerPixel);
    col = find(m_colWidths, m_fixedCols, m_leftCol, long(x) * TwipsPerPixel);
    return row >= 0 && col >= 0;
}

void CMSFlexGrid::PressMouse(short button, short shift, int x, int y)
{
    long fixedHeight = 0;
    for (long r = 0; r < m_fixedRows; ++r)
        fixedHeight += m_rowHeights[size_t(r)];
    long row, col;
    // A column is resized only from within the fixed rows; lower down, a press near an edge
    // selects the cell.
    const long edge = button == flexLeftButton && long(y) * TwipsPerPixel < fixedHeight ? ColumnEdgeAt(x) : -1;
    // An edge wins over the heading cell under it, so starting a resize does not select the
    // column.
    if (edge >= 0) {
        m_resizeCol = edge;
        m_resizeStartX = x;
        m_resizeStartWidth = m_colWidths[size_t(edge)];
    } else if (button == flexLeftButton && HitTest(x, y, row, col)) {
        // A press on an ordinary cell starts a drag, and Shift extends from the current cell. A
        // press on a heading selects its whole column or row without a drag; the corner where both
        // are fixed selects nothing.
        bool fixedRow = row < m_fixedRows, fixedCol = col < m_fixedCols;
        if (!fixedRow && !fixedCol) {
            if (shift & flexShiftMask)
                MoveTo(m_row, m_col, row, col);
            else
                MoveTo(row, col, row, col);
            m_dragging = true;
        } else if (m_allowBigSelection && fixedRow && !fixedCol && m_fixedRows < GetRows()) {
            MoveTo(m_fixedRows, col, GetRows() - 1, col); // the whole column
        } else if (m_allowBigSelection && fixedCol && !fixedRow && m_fixedCols < GetCols()) {
            MoveTo(row, m_fixedCols, row, GetCols() - 1); // the whole row
        }
    }
    // Called for any button and after the selection has moved, so a left-button handler sees the
    // cell just pressed.
    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

void CMSFlexGrid::DragMouse(int x, int y)
{
    if (m_resizeCol >= 0) {
        // The width is worked out from where the press began, so repeated moves add no rounding
        // error. The floor of 0 matters: SetColWidth() takes a negative width as a request for the
        // default, and the column would jump back to it.
        SetColWidth(m_resizeCol, std::max(0L, m_resizeStartWidth + long(x - m_resizeStartX) * TwipsPerPixel));
        return;
    }
    long row, col;
    // The pointer over a fixed cell or outside the cells leaves the selection as it was.
    if (m_dragging && HitTest(x, y, row, col) && row >= m_fixedRows && col >= m_fixedCols)
        MoveTo(m_row, m_col, row, col);
}

void CMSFlexGrid::ReleaseMouse(short button, short, int x, int y)
{
    // The drag and resize states are cleared before OnClick, so the handler runs with neither in
    // progress. A click depends on where the left button comes up, which must be over a cell.
    m_dragging = false;
    m_resizeCol = -1;
    long row, col;
    if (button == flexLeftButton && HitTest(x, y, row, col) && OnClick)
        OnClick();
}

void CMSFlexGrid::Changed() const
{
    if (m_redraw && OnChanged)
        OnChanged();
}

// ------------------------------------------------------------------------------------- window

namespace {

// Layout() sizes the bars with this and Paint() takes the same amount off the drawing area, so the
// two must stay equal.
constexpr int kBarWidth = 16;
constexpr COLORREF kSelectionBack = RGB(0, 0, 128), kSelectionFore = RGB(255, 255, 255);
constexpr COLORREF kLineColor = RGB(192, 192, 192), kFixedLineColor = RGB(128, 128, 128);

// DrawText flags of an alignment code; the general alignment puts numbers right and text left.
UINT AlignmentFlags(short alignment, const CString& text)
{
    if (alignment == flexAlignGeneral || alignment < 0) {
        char* end = nullptr;
        // The text is a number only if strtod reads it to its end: "12.5" goes right, "12 kg" goes
        // left. Empty text goes left.
        const bool number = !text.IsEmpty() && (std::strtod(text.GetString(), &end), end && *end == 0);
        alignment = number ? flexAlignRightCenter : flexAlignLeftCenter;
    }
    static const UINT horizontal[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    static const UINT vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    // A code holds the horizontal place in its quotient by 3 and the vertical one in the
    // remainder: 7 gives 2 and 1, right and vertically centred.
    return horizontal[std::clamp(alignment / 3, 0, 2)] | vertical[alignment % 3];
}

} // namespace

BOOL CMSFlexGrid::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("MSFlexGridWndClass", windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CMSFlexGrid::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    int nMin, nMax, nPage, nPos;
    if (!info || (bar != SB_VERT && bar != SB_HORZ))
        return FALSE;
    // Answers from the table, not from the bar windows. FALSE means that direction needs no
    // scrolling, and 'info' is then left alone.
    if (!(bar == SB_VERT ? GetVScrollInfo(nMin, nMax, nPage, nPos) : GetHScrollInfo(nMin, nMax, nPage, nPos)))
        return FALSE;
    // The mask is copied back but does not limit what is filled in.
    info->fMask = mask;
    info->nMin = nMin;
    info->nMax = nMax;
    info->nPage = UINT(nPage);
    info->nPos = nPos;
    info->nTrackPos = nPos;
    return TRUE;
}

LRESULT CMSFlexGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (result == -1)
            return result;
        m_vBar = std::make_unique<CScrollBar>();
        if (!m_vBar->Create(WS_CHILD | SBS_VERT, CRect(0, 0, kBarWidth, 10), this, 1))
            return -1;
        m_hBar = std::make_unique<CScrollBar>();
        if (!m_hBar->Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 10, kBarWidth), this, 2))
            return -1;
        // Set once both bars exist, so a change reported from here on can place them. Nothing
        // needs erasing, as the paint covers the whole area.
        OnChanged = [this] {
            Layout();
            Invalidate(FALSE);
        };
        return 0;
    }
    case WM_DESTROY:
        // The handler holds this window, so it is removed before the window goes; later changes to
        // the table then invalidate nothing.
        OnChanged = nullptr;
        break;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // the paint fills every pixel
    case WM_SIZE:
        Layout();
        Invalidate(FALSE);
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The end-of-scroll notice carries no movement of its own.
        if (LOWORD(wParam) != SB_ENDSCROLL) {
            if (message == WM_VSCROLL)
                VScroll(LOWORD(wParam), HIWORD(wParam));
            else
                HScroll(LOWORD(wParam), HIWORD(wParam));
            if (!m_redraw) // a scroll shows even while redraw is off, as the control's does
                Layout();
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Shift and Ctrl as their own key messages left them, or as Qt knows them.
        const bool down = message == WM_KEYDOWN;
        if (wParam == WPARAM(VK_SHIFT))
            m_shiftHeld = down;
        else if (wParam == WPARAM(VK_CONTROL))
            m_ctrlHeld = down;
        else if (down) {
            const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
            // A key the grid uses stops here; others go on to CWnd, as do key releases and the
            // Shift and Ctrl messages themselves.
            if (KeyDown(UINT(wParam), m_shiftHeld || (mods & Qt::ShiftModifier), m_ctrlHeld || (mods & Qt::ControlModifier)))
                return 0;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        MouseMessage(message, wParam, lParam);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CMSFlexGrid::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are signed. With the mouse captured, a drag can go left of or above the
    // window, and without the cast -5 would arrive as 65531.
    const int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
    short shift = 0;
    if (wParam & MK_SHIFT)
        shift |= flexShiftMask;
    if (wParam & MK_CONTROL)
        shift |= flexCtrlMask;
    // The message's own flags cover Shift and Ctrl but not Alt, so Qt is asked for it.
    if (QApplication::keyboardModifiers() & Qt::AltModifier)
        shift |= flexAltMask;
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus();
        // Capture keeps the moves and the button release coming when the pointer leaves the window
        // during a drag or resize.
        SetCapture();
        PressMouse(flexLeftButton, shift, x, y);
        break;
    case WM_RBUTTONDOWN:
        PressMouse(flexRightButton, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        PressMouse(flexMiddleButton, shift, x, y);
        break;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON)
            DragMouse(x, y);
        break;
    case WM_LBUTTONUP:
        // Capture is given up before ReleaseMouse(), so an OnClick handler does not run with the
        // mouse held by the grid.
        if (GetCapture() == this)
            ReleaseCapture();
        ReleaseMouse(flexLeftButton, shift, x, y);
        break;
    case WM_RBUTTONUP:
        ReleaseMouse(flexRightButton, shift, x, y);
        break;
    default:
        ReleaseMouse(flexMiddleButton, shift, x, y);
        break;
    }
}

void CMSFlexGrid::Layout()
{
    // SetVisibleRows() and SetVisibleWidth() below may shift the top row or left column, which
    // calls Changed() and, through OnChanged, this method again; m_laying stops that inner call.
    if (!m_hWnd || m_laying)
        return;
    m_laying = true;
    CRect client;
    GetClientRect(&client);
    long fixedHeight = 0;
    for (long r = 0; r < std::min(m_fixedRows, GetRows()); ++r)
        fixedHeight += Pixels(m_rowHeights[size_t(r)]);
    int fixedWidth = 0;
    for (long c = 0; c < std::min(m_fixedCols, GetCols()); ++c)
        fixedWidth += Pixels(m_colWidths[size_t(c)]);
    // Each bar takes room from the other's direction: the rows and columns that fit are found
    // twice, the second time with the bars the first pass showed.
    bool vBar = false, hBar = false;
    int nMin, nMax, nPage, nPos;
    // For example, five rows of 20 in a height of 100 fit in the first pass, but columns that are
    // too wide turn the horizontal bar on. The second pass has 84 left, fits four rows, and so
    // finds the vertical bar needed too.
    for (int pass = 0; pass < 2; ++pass) {
        const int height = client.Height() - (hBar ? kBarWidth : 0);
        const int width = client.Width() - (vBar ? kBarWidth : 0);
        const auto rowHeight = [this](long r) { return Pixels(m_rowHeights[size_t(r)]); };
        const long top = std::max(m_topRow, m_fixedRows);
        long fit = 0, y = fixedHeight, r = top;
        for (; r < GetRows() && y + rowHeight(r) <= height; ++r, ++fit)
            y += rowHeight(r);
        // Room left below the last row (a grid scrolled to its end, then made taller): the rows
        // above the top one count too, so that the top row comes back down to show them.
        if (r == GetRows())
            for (long above = top - 1; above >= m_fixedRows && y + rowHeight(above) <= height; --above, ++fit)
                y += rowHeight(above);
        // At least 1 for both, since the table takes 0 as not measured and would then report no
        // scrolling at all.
        SetVisibleRows(std::max(fit, 1L));
        SetVisibleWidth(std::max(width - fixedWidth, 1));
        vBar = GetVScrollInfo(nMin, nMax, nPage, nPos);
        hBar = GetHScrollInfo(nMin, nMax, nPage, nPos);
    }
    auto place = [&](CScrollBar* bar, bool shown, bool vertical) {
        if (!bar || !bar->GetSafeHwnd())
            return;
        int lo, hi, page, pos;
        // Asks again because the two queries in the loop share their output variables, leaving
        // only the last answer there.
        if (shown && (vertical ? GetVScrollInfo(lo, hi, page, pos) : GetHScrollInfo(lo, hi, page, pos))) {
            SCROLLINFO info;
            info.fMask = SIF_ALL;
            info.nMin = lo;
            info.nMax = hi;
            info.nPage = UINT(page);
            info.nPos = pos;
            bar->SetScrollInfo(&info, FALSE);
            // Each bar stops short of the other when both show, leaving the corner free.
            if (vertical)
                bar->MoveWindow(client.right - kBarWidth, 0, kBarWidth, client.Height() - (hBar ? kBarWidth : 0));
            else
                bar->MoveWindow(0, client.bottom - kBarWidth, client.Width() - (vBar ? kBarWidth : 0), kBarWidth);
        }
        bar->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    place(m_vBar.get(), vBar, true);
    place(m_hBar.get(), hBar, false);
    m_laying = false;
}

void CMSFlexGrid::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_vBar && m_vBar->IsWindowVisible())
        client.right -= kBarWidth;
    if (m_hBar && m_hBar->IsWindowVisible())
        client.bottom -= kBarWidth;
    dc.FillSolidRect(&client, m_backColorBkg);
    CFont* oldFont = dc.GetCurrentFont();
    LOGFONT lf{};
    if (oldFont)
        oldFont->GetLogFont(&lf);
    // Only used when the device context's font names no face; otherwise both fonts below are made
    // from that one and differ in weight alone.
    if (!lf.lfFaceName[0]) { // the control's default font
        lf.lfHeight = -11;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
    }
    CFont normal, bold;
    lf.lfWeight = FW_NORMAL;
    normal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    dc.SetBkMode(TRANSPARENT);

    long firstRow, firstCol, lastRow, lastCol;
    GetSelection(firstRow, firstCol, lastRow, lastCol);
    // A selection of one cell is not highlighted; the focus rectangle marks it.
    const bool multiCell = firstRow != lastRow || firstCol != lastCol;
    CPen line(PS_SOLID, 1, kLineColor), fixedLine(PS_SOLID, 1, kFixedLineColor);
    CPen* oldPen = dc.SelectObject(&line);

    // Only what is in view: the fixed rows and columns, then those from TopRow and LeftCol on
    // until the window is full.
    std::vector<long> cols;
    // Worked out once for use by each row. The column cut off by the right edge is included, since
    // the test is on where it starts.
    for (long c = 0, x = 0; c < GetCols() && x < client.right; ++c) {
        if (c >= m_fixedCols && c < m_leftCol)
            continue;
        cols.push_back(c);
        x += Pixels(m_colWidths[size_t(c)]);
    }
    int y = 0;
    const long startRow = m_fixedRows > 0 ? 0 : m_topRow;
    // After the last fixed row the loop jumps to the top row: with 1 fixed row and top row 6 it
    // draws 0, 6, 7 and so on. The max keeps the index moving forward.
    for (long r = startRow; r < GetRows() && y < client.bottom; r = r + 1 == m_fixedRows ? std::max(m_topRow, r + 1) : r + 1) {
        const int h = Pixels(m_rowHeights[size_t(r)]);
        if (h <= 0)
            continue;
        int x = 0;
        for (long c : cols) {
            const int w = Pixels(m_colWidths[size_t(c)]);
            if (w <= 0)
                continue;
            const CRect cell(x, y, x + w, y + h);
            const bool fixed = r < m_fixedRows || c < m_fixedCols;
            const bool current = r == m_row && c == m_col;
            // Within a larger selection the current cell keeps its normal colours while a focus
            // rectangle is in use, so it stands out as the anchor.
            const bool highlighted = !fixed && multiCell && IsSelected(r, c) && !(current && m_focusRect != flexFocusNone);
            COLORREF back = GetCellBackColorAt(r, c), fore = GetCellForeColorAt(r, c);
            if (highlighted) {
                back = kSelectionBack;
                fore = kSelectionFore;
            } else {
                back = back ? back : (fixed ? m_backColorFixed : m_backColor);
                fore = fore ? fore : m_foreColor;
            }
            dc.FillSolidRect(&cell, back);
            const CString text = GetTextMatrix(r, c);
            if (!text.IsEmpty()) {
                dc.SelectObject(GetCellFontBoldAt(r, c) ? &bold : &normal);
                dc.SetTextColor(fore);
                CRect inner = cell;
                inner.DeflateRect(2, 1);
                const UINT wrap = m_wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
                // DT_NOPREFIX draws an ampersand as text instead of underlining the next letter.
                dc.DrawText(text, &inner, AlignmentFlags(GetEffectiveAlignment(r, c), text) | wrap | DT_NOPREFIX);
            }
            // Each cell draws only its right and bottom lines, inside its own area, so neighbours
            // share one line. They come after the fill, which would cover them.
            if (m_gridLines != flexGridNone) {
                dc.SelectObject(fixed ? &fixedLine : &line);
                dc.MoveTo(cell.right - 1, cell.top);
                dc.LineTo(cell.right - 1, cell.bottom);
                dc.MoveTo(cell.left, cell.bottom - 1);
                dc.LineTo(cell.right, cell.bottom - 1);
            }
            if (current && !fixed && m_focusRect != flexFocusNone && GetFocus() == this) {
                CRect focus = cell;
                focus.DeflateRect(1, 1);
                dc.DrawFocusRect(&focus);
            }
            x += w;
        }
        y += h;
    }
    // The pens and fonts are locals, so the old ones are selected back before those are destroyed.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}
