#include "ui/MSFlexGrid.h"

#include "ui/WinMessages.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMSFlexGrid, CCmdTarget)

CMSFlexGrid::CMSFlexGrid() { Resize(2, 2); }

void CMSFlexGrid::Resize(long rows, long cols)
{
    m_cells.resize(size_t(rows));
    for (auto& row : m_cells)
        row.resize(size_t(cols));
    m_rowHeights.resize(size_t(rows), DefaultRowHeight);
    m_colWidths.resize(size_t(cols), DefaultColWidth);
    m_colAlignments.resize(size_t(cols), flexAlignGeneral);
    m_fixedRows = std::min(m_fixedRows, rows);
    m_fixedCols = std::min(m_fixedCols, cols);
    ClampPositions(false);
    Changed();
}

void CMSFlexGrid::SetRows(long rows)
{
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
        long low = leaveFixed && fixed < count ? fixed : 0;
        return std::clamp(v, low, std::max(count - 1, low));
    };
    MoveTo(clamp(m_row, m_fixedRows, GetRows()), clamp(m_col, m_fixedCols, GetCols()),
           clamp(m_rowSel, m_fixedRows, GetRows()), clamp(m_colSel, m_fixedCols, GetCols()));
    SetTopRow(m_topRow);
}

void CMSFlexGrid::MoveTo(long row, long col, long rowSel, long colSel)
{
    bool cellChanged = row != m_row || col != m_col;
    bool selChanged = cellChanged || rowSel != m_rowSel || colSel != m_colSel;
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    if (selChanged)
        Changed();
    if (cellChanged && OnRowColChange)
        OnRowColChange();
    if (selChanged && OnSelChange)
        OnSelChange();
}

void CMSFlexGrid::SetRow(long row)
{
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
    firstRow = std::min(m_row, m_rowSel);
    lastRow = std::max(m_row, m_rowSel);
    firstCol = std::min(m_col, m_colSel);
    lastCol = std::max(m_col, m_colSel);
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
    m_cells[size_t(row)][size_t(col)].text = text ? text : "";
    Changed();
}

void CMSFlexGrid::Clear()
{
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

COLORREF CMSFlexGrid::GetCellBackColorAt(long row, long col) const { return Field(row, col, &Cell::back); }
COLORREF CMSFlexGrid::GetCellForeColorAt(long row, long col) const { return Field(row, col, &Cell::fore); }
BOOL CMSFlexGrid::GetCellFontBoldAt(long row, long col) const { return Field(row, col, &Cell::bold); }
void CMSFlexGrid::SetCellBackColor(COLORREF color) { SetCurrentField(&Cell::back, color); }
void CMSFlexGrid::SetCellForeColor(COLORREF color) { SetCurrentField(&Cell::fore, color); }
void CMSFlexGrid::SetCellFontBold(BOOL bold) { SetCurrentField(&Cell::bold, bold != FALSE); }

short CMSFlexGrid::GetCellAlignment() const
{
    const Cell* cell = CellAt(m_row, m_col);
    return cell && cell->alignment >= 0 ? cell->alignment : 0;
}

void CMSFlexGrid::SetCellAlignment(short alignment)
{
    Cell* cell = CurrentCell();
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
    return cell && cell->alignment >= 0 ? cell->alignment : GetColAlignment(col);
}

void CMSFlexGrid::SetRedraw(BOOL redraw)
{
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

void CMSFlexGrid::SetTopRow(long row)
{
    long first = m_fixedRows;
    long last = m_visibleRows > 0 ? GetRows() - m_visibleRows : GetRows() - 1;
    long top = std::clamp(row, first, std::max(first, last));
    if (top != m_topRow) {
        m_topRow = top;
        Changed();
    }
}

void CMSFlexGrid::SetVisibleRows(long rows)
{
    m_visibleRows = std::max(rows, 0L);
    SetTopRow(m_topRow);
}

BOOL CMSFlexGrid::GetVScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const
{
    if (m_visibleRows <= 0 || GetRows() - m_fixedRows <= m_visibleRows)
        return FALSE;
    nMin = int(m_fixedRows);
    nMax = int(GetRows() - 1);
    nPage = int(m_visibleRows);
    nPos = int(m_topRow);
    return TRUE;
}

void CMSFlexGrid::VScroll(int code, int pos)
{
    long page = std::max(m_visibleRows, 1L);
    switch (code) {
    case SB_LINEUP: SetTopRow(m_topRow - 1); break;
    case SB_LINEDOWN: SetTopRow(m_topRow + 1); break;
    case SB_PAGEUP: SetTopRow(m_topRow - page); break;
    case SB_PAGEDOWN: SetTopRow(m_topRow + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTopRow(pos); break;
    case SB_TOP: SetTopRow(m_fixedRows); break;
    case SB_BOTTOM: SetTopRow(GetRows()); break;
    default: break;
    }
}

BOOL CMSFlexGrid::HitTest(int x, int y, long& row, long& col) const
{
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
            if (twips < edge)
                return i;
        }
        return -1;
    };
    row = find(m_rowHeights, m_fixedRows, m_topRow, long(y) * TwipsPerPixel);
    col = find(m_colWidths, m_fixedCols, m_fixedCols, long(x) * TwipsPerPixel);
    return row >= 0 && col >= 0;
}

void CMSFlexGrid::PressMouse(short button, short shift, int x, int y)
{
    long row, col;
    if (button == flexLeftButton && HitTest(x, y, row, col)) {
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
    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

void CMSFlexGrid::DragMouse(int x, int y)
{
    long row, col;
    if (m_dragging && HitTest(x, y, row, col) && row >= m_fixedRows && col >= m_fixedCols)
        MoveTo(m_row, m_col, row, col);
}

void CMSFlexGrid::ReleaseMouse(short button, short, int x, int y)
{
    m_dragging = false;
    long row, col;
    if (button == flexLeftButton && HitTest(x, y, row, col) && OnClick)
        OnClick();
}

void CMSFlexGrid::Changed() const
{
    if (m_redraw && OnChanged)
        OnChanged();
}
