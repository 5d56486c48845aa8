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

// ------------------------------------------------------------------------------------- window

namespace {

constexpr int kBarWidth = 16;
constexpr COLORREF kSelectionBack = RGB(0, 0, 128), kSelectionFore = RGB(255, 255, 255);
constexpr COLORREF kLineColor = RGB(192, 192, 192), kFixedLineColor = RGB(128, 128, 128);

int Pixels(long twips) { return int(twips / CMSFlexGrid::TwipsPerPixel); }

// DrawText flags of an alignment code; the general alignment puts numbers right and text left.
UINT AlignmentFlags(short alignment, const CString& text)
{
    if (alignment == flexAlignGeneral || alignment < 0) {
        char* end = nullptr;
        const bool number = !text.IsEmpty() && (std::strtod(text.GetString(), &end), end && *end == 0);
        alignment = number ? flexAlignRightCenter : flexAlignLeftCenter;
    }
    static const UINT horizontal[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    static const UINT vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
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
    if (bar != SB_VERT || !info || !GetVScrollInfo(nMin, nMax, nPage, nPos))
        return FALSE;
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
        OnChanged = [this] {
            Layout();
            Invalidate(FALSE);
        };
        return 0;
    }
    case WM_DESTROY:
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
        if (LOWORD(wParam) != SB_ENDSCROLL) {
            VScroll(LOWORD(wParam), HIWORD(wParam));
            if (!m_redraw) // a scroll shows even while redraw is off, as the control's does
                Layout();
        }
        return 0;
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
    const int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
    short shift = 0;
    if (wParam & MK_SHIFT)
        shift |= flexShiftMask;
    if (wParam & MK_CONTROL)
        shift |= flexCtrlMask;
    if (QApplication::keyboardModifiers() & Qt::AltModifier)
        shift |= flexAltMask;
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus();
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
    if (!m_hWnd || m_laying)
        return;
    m_laying = true;
    CRect client;
    GetClientRect(&client);
    long fixedHeight = 0;
    for (long r = 0; r < std::min(m_fixedRows, GetRows()); ++r)
        fixedHeight += Pixels(m_rowHeights[size_t(r)]);
    // Rows from TopRow on that fit whole below the fixed rows.
    long fit = 0;
    for (long r = std::max(m_topRow, m_fixedRows), y = fixedHeight; r < GetRows(); ++r) {
        y += Pixels(m_rowHeights[size_t(r)]);
        if (y > client.bottom)
            break;
        ++fit;
    }
    SetVisibleRows(std::max(fit, 1L));
    int nMin, nMax, nPage, nPos;
    const bool bar = GetVScrollInfo(nMin, nMax, nPage, nPos);
    if (m_vBar && m_vBar->GetSafeHwnd()) {
        if (bar) {
            SCROLLINFO info;
            info.fMask = SIF_ALL;
            info.nMin = nMin;
            info.nMax = nMax;
            info.nPage = UINT(nPage);
            info.nPos = nPos;
            m_vBar->SetScrollInfo(&info, FALSE);
            m_vBar->MoveWindow(client.right - kBarWidth, 0, kBarWidth, client.Height());
        }
        m_vBar->ShowWindow(bar ? SW_SHOW : SW_HIDE);
    }
    m_laying = false;
}

void CMSFlexGrid::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_vBar && m_vBar->IsWindowVisible())
        client.right -= kBarWidth;
    dc.FillSolidRect(&client, m_backColorBkg);
    CFont* oldFont = dc.GetCurrentFont();
    LOGFONT lf{};
    if (oldFont)
        oldFont->GetLogFont(&lf);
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
    const bool multiCell = firstRow != lastRow || firstCol != lastCol;
    CPen line(PS_SOLID, 1, kLineColor), fixedLine(PS_SOLID, 1, kFixedLineColor);
    CPen* oldPen = dc.SelectObject(&line);

    int y = 0;
    for (long r = 0; r < GetRows() && y < client.bottom; ++r) {
        if (r >= m_fixedRows && r < m_topRow)
            continue; // scrolled away above the top row
        const int h = Pixels(m_rowHeights[size_t(r)]);
        if (h <= 0)
            continue;
        int x = 0;
        for (long c = 0; c < GetCols() && x < client.right; ++c) {
            const int w = Pixels(m_colWidths[size_t(c)]);
            if (w <= 0)
                continue;
            const CRect cell(x, y, x + w, y + h);
            const bool fixed = r < m_fixedRows || c < m_fixedCols;
            const bool current = r == m_row && c == m_col;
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
                dc.DrawText(text, &inner, AlignmentFlags(GetEffectiveAlignment(r, c), text) | wrap | DT_NOPREFIX);
            }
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
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}
