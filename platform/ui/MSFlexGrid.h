// CMSFlexGrid: the grid control of the results table, the patient search and the rebreathing-trial
// choice, with the control's own property API. The cell properties (Text, CellBackColor,
// CellForeColor, CellFontBold, CellAlignment) act on the current cell (Row, Col); RowSel and ColSel
// are the other corner of the selection, and setting Row or Col makes the selection the current
// cell again. Sizes are in twips (1/1440 inch; 15 twips are one pixel of the screen). A colour of
// 0 means the grid's own colour.
//
// The object is the grid's model: all its state and the user's mouse actions (press, drag,
// release in client pixels), with the control's events as callbacks; it works without a window
// (the report prints from it). Create makes its window: the cells drawn by the control itself
// (fixed rows frozen at the top, the selection highlighted, a focus rectangle on the current cell)
// with a vertical scroll bar at the right that appears when the rows do not fit and a horizontal
// one at the bottom when the columns do not; the window's mouse and keys go to the model, and
// WM_VSCROLL and WM_HSCROLL (from the bars or sent by the program) scroll it. Only the rows and
// columns in view are painted, and growing the grid by rows leaves the existing rows untouched,
// so a long table costs no more per new row than a short one.
// Values out of range are ignored (the control raises an error for them), and reading a cell
// outside the grid gives an empty text or 0.
#pragma once

#include "core/String.h"
#include "ui/ControlMessages.h"
#include "ui/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

// Cell and column alignment codes.
constexpr short flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2, flexAlignCenterTop = 3,
                flexAlignCenterCenter = 4, flexAlignCenterBottom = 5, flexAlignRightTop = 6,
                flexAlignRightCenter = 7, flexAlignRightBottom = 8, flexAlignGeneral = 9;
// Selection modes
constexpr long flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2;
// Grid lines
constexpr long flexGridNone = 0, flexGridFlat = 1, flexGridInset = 2, flexGridRaised = 3;
// Focus rectangle
constexpr long flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2;
// Mouse buttons and shift state of MouseDown
constexpr short flexLeftButton = 1, flexRightButton = 2, flexMiddleButton = 4;
constexpr short flexShiftMask = 1, flexCtrlMask = 2, flexAltMask = 4;

class CScrollBar;

class CMSFlexGrid : public CWnd {
    DECLARE_DYNCREATE(CMSFlexGrid)
public:
    static constexpr long TwipsPerPixel = 15;
    static constexpr long DefaultColWidth = 960;
    static constexpr long DefaultRowHeight = 240;

    CMSFlexGrid();
    ~CMSFlexGrid() override;

    // The control's window (WS_CHILD, usually WS_VISIBLE).
    BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The vertical scroll bar's range, page and position (SB_VERT only); FALSE while every row fits.
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Size; fixed rows and columns are counted in Rows and Cols.
    long GetRows() const { return long(m_rowHeights.size()); }
    void SetRows(long rows);
    long GetCols() const { return long(m_colWidths.size()); }
    void SetCols(long cols);
    long GetFixedRows() const { return m_fixedRows; }
    void SetFixedRows(long rows);
    long GetFixedCols() const { return m_fixedCols; }
    void SetFixedCols(long cols);

    // Current cell and selection
    long GetRow() const { return m_row; }
    void SetRow(long row);
    long GetCol() const { return m_col; }
    void SetCol(long col);
    long GetRowSel() const { return m_rowSel; }
    void SetRowSel(long row);
    long GetColSel() const { return m_colSel; }
    void SetColSel(long col);
    // The selected cells, with first <= last, widened to whole rows or columns by the selection
    // mode.
    void GetSelection(long& firstRow, long& firstCol, long& lastRow, long& lastCol) const;
    BOOL IsSelected(long row, long col) const;

    // Texts
    CString GetTextMatrix(long row, long col) const;
    void SetTextMatrix(long row, long col, LPCTSTR text);
    CString GetText() const { return GetTextMatrix(m_row, m_col); }
    void SetText(LPCTSTR text) { SetTextMatrix(m_row, m_col, text); }
    // Empties every cell's text and format; size and widths stay.
    void Clear();

    // Sizes in twips; 0 hides a column or row, a negative value gives the default back.
    long GetColWidth(long col) const;
    void SetColWidth(long col, long twips);
    long GetRowHeight(long row) const;
    void SetRowHeight(long row, long twips);

    // Format of the current cell
    COLORREF GetCellBackColor() const;
    void SetCellBackColor(COLORREF color);
    COLORREF GetCellForeColor() const;
    void SetCellForeColor(COLORREF color);
    BOOL GetCellFontBold() const;
    void SetCellFontBold(BOOL bold);
    // 0 for a cell whose alignment was never set: it is shown with its column's alignment.
    short GetCellAlignment() const;
    void SetCellAlignment(short alignment);
    short GetColAlignment(long col) const;
    void SetColAlignment(long col, short alignment);
    // How a cell is shown: its own alignment, else its column's.
    short GetEffectiveAlignment(long row, long col) const;
    // Format of any cell, for the widget and the printer.
    COLORREF GetCellBackColorAt(long row, long col) const;
    COLORREF GetCellForeColorAt(long row, long col) const;
    BOOL GetCellFontBoldAt(long row, long col) const;

    // Grid colours
    COLORREF GetBackColor() const { return m_backColor; }
    void SetBackColor(COLORREF c) { m_backColor = c; Changed(); }
    COLORREF GetForeColor() const { return m_foreColor; }
    void SetForeColor(COLORREF c) { m_foreColor = c; Changed(); }
    COLORREF GetBackColorFixed() const { return m_backColorFixed; }
    void SetBackColorFixed(COLORREF c) { m_backColorFixed = c; Changed(); }
    COLORREF GetBackColorBkg() const { return m_backColorBkg; }
    void SetBackColorBkg(COLORREF c) { m_backColorBkg = c; Changed(); }

    // Behaviour switches
    BOOL GetRedraw() const { return m_redraw; }
    // While off, changes are not shown; switching it on shows them all at once.
    void SetRedraw(BOOL redraw);
    long GetFocusRect() const { return m_focusRect; }
    void SetFocusRect(long focusRect) { m_focusRect = focusRect; Changed(); }
    BOOL GetAllowBigSelection() const { return m_allowBigSelection; }
    void SetAllowBigSelection(BOOL allow) { m_allowBigSelection = allow; }
    long GetSelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(long mode);
    long GetGridLines() const { return m_gridLines; }
    void SetGridLines(long lines) { m_gridLines = lines; Changed(); }
    BOOL GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(BOOL wrap) { m_wordWrap = wrap; Changed(); }
    BOOL GetScrollTrack() const { return m_scrollTrack; }
    void SetScrollTrack(BOOL track) { m_scrollTrack = track; }

    // Vertical scrolling: TopRow is the first scrollable row shown below the fixed rows.
    long GetTopRow() const { return m_topRow; }
    void SetTopRow(long row);
    // Rows that fit below the fixed rows; the widget tells it when its size changes.
    void SetVisibleRows(long rows);
    long GetVisibleRows() const { return m_visibleRows; }
    // The vertical scroll bar (range FixedRows .. Rows - 1, page = visible rows, position = TopRow);
    // FALSE when every row fits and there is no scroll bar.
    BOOL GetVScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const;
    // A WM_VSCROLL request (SB_LINEUP ... SB_BOTTOM); SB_THUMBTRACK and SB_THUMBPOSITION go to 'pos'.
    void VScroll(int code, int pos);
    // Scrolls so that 'row' is in view (nothing for a fixed row).
    void ShowRow(long row);

    // Horizontal scrolling: LeftCol is the first scrollable column shown right of the fixed columns.
    long GetLeftCol() const { return m_leftCol; }
    void SetLeftCol(long col);
    // The width in pixels that the scrollable columns have; the widget tells it when its size changes.
    void SetVisibleWidth(int pixels);
    // The horizontal scroll bar (range FixedCols .. the last LeftCol that still fills the width,
    // page 1, position = LeftCol); FALSE when every column fits.
    BOOL GetHScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const;
    // A WM_HSCROLL request, as VScroll.
    void HScroll(int code, int pos);

    // The keyboard (virtual key; shift and ctrl as held): the arrows, Page Up/Down, Home and End
    // move the current cell (by rows, in whole-row selection Home/End go to the first and last row
    // and Left/Right scroll the columns); Shift extends the selection instead. The current row is
    // kept in view. FALSE for a key the grid does not use.
    BOOL KeyDown(UINT vk, bool shift, bool ctrl);

    // The cell under a point of the client area in pixels; FALSE outside the cells.
    BOOL HitTest(int x, int y, long& row, long& col) const;

    // The user's mouse (client pixels; button and shift as in MouseDown). A left press moves the
    // current cell to the cell under the pointer (with Shift: extends the selection) before
    // MouseDown is raised; dragging extends the selection; releasing over the grid raises Click.
    // A left press on a fixed row within a few pixels of a column's right edge takes that edge:
    // dragging then sets the column's width until the release.
    void PressMouse(short button, short shift, int x, int y);
    void DragMouse(int x, int y);
    void ReleaseMouse(short button, short shift, int x, int y);

    // Events of the control
    std::function<void()> OnClick;
    std::function<void(short button, short shift, long x, long y)> OnMouseDown;
    std::function<void()> OnRowColChange;
    std::function<void()> OnSelChange;
    // The widget's repaint: called after a change while Redraw is on, and when it is switched on.
    std::function<void()> OnChanged;

private:
    // The window: painting, layout of the scroll bar and the rows that fit, mouse.
    void Paint();
    void Layout();
    void MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The column whose right edge lies within a few pixels of x, -1 when none.
    long ColumnEdgeAt(int x) const;
    // The x of a column's left edge in pixels, with the columns scrolled by LeftCol; -1 when the
    // column is scrolled out of view.
    int ColumnLeft(long col) const;

    struct Cell {
        CString text;
        COLORREF back = 0;
        COLORREF fore = 0;
        bool bold = false;
        short alignment = -1; // never set
    };

    bool ValidCell(long row, long col) const { return row >= 0 && row < GetRows() && col >= 0 && col < GetCols(); }
    Cell* CurrentCell();
    const Cell* CellAt(long row, long col) const;
    // One format field of a cell (its default outside the grid), and of the current cell.
    template <class T>
    T Field(long row, long col, T Cell::*field) const
    {
        const Cell* cell = CellAt(row, col);
        return cell ? cell->*field : Cell().*field;
    }
    template <class T>
    void SetCurrentField(T Cell::*field, T value)
    {
        if (Cell* cell = CurrentCell()) {
            cell->*field = value;
            Changed();
        }
    }
    void Resize(long rows, long cols);
    // Keeps the current cell, the selection and TopRow inside the grid.
    void ClampPositions(bool leaveFixed);
    // Moves the current cell and the selection, raising RowColChange and SelChange as they change.
    void MoveTo(long row, long col, long rowSel, long colSel);
    void Changed() const;

    std::vector<std::vector<Cell>> m_cells;
    std::vector<long> m_rowHeights;
    std::vector<long> m_colWidths;
    std::vector<short> m_colAlignments;
    long m_fixedRows = 1;
    long m_fixedCols = 1;
    long m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    long m_topRow = 1;
    long m_visibleRows = 0;
    long m_leftCol = 1;
    int m_visibleWidth = 0; // pixels; 0 until the window tells
    long m_resizeCol = -1;  // the column whose edge is dragged
    int m_resizeStartX = 0;
    long m_resizeStartWidth = 0;
    COLORREF m_backColor = RGB(255, 255, 255);
    COLORREF m_foreColor = RGB(0, 0, 0);
    COLORREF m_backColorFixed = RGB(192, 192, 192);
    COLORREF m_backColorBkg = RGB(128, 128, 128);
    BOOL m_redraw = TRUE;
    long m_focusRect = flexFocusLight;
    BOOL m_allowBigSelection = TRUE;
    long m_selectionMode = flexSelectionFree;
    long m_gridLines = flexGridFlat;
    BOOL m_wordWrap = FALSE;
    BOOL m_scrollTrack = FALSE;
    bool m_dragging = false;
    bool m_shiftHeld = false, m_ctrlHeld = false; // by their key messages
    std::unique_ptr<CScrollBar> m_vBar;
    std::unique_ptr<CScrollBar> m_hBar;
    bool m_laying = false;
};
