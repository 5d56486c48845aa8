/*
 * Paints grid cells through GDI. PrintRows, PrintGridRow and PrintValues each open a Session
 * first, return 0 unless it is Ok, and leave the clean-up to its destructor on whichever path they
 * return. Header frames come first, then the texts over them, and in PrintRows the lines last.
 * Text, font weight and alignment are read from the control's current cell, so the code moves that
 * cell along as it prints. Header, cells and lines meet because all of them step by a column's
 * width plus one gap. PrintValues takes its columns from the application's settings instead and
 * its row heights from the grid.
 */
#include "reports/GridPrinter.h"

#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"
#include "application/VamberApp.h"

#include "../../resources/Tolmar/resource.h"

#include "ui/DC.h"
#include "ui/MSFlexGrid.h"
#include "utilities/StringList.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int FontCount = 5;
// The order must match the specs in Session's constructor, because a Font value indexes m_fonts
// directly, and FontCount must equal the number of entries.
enum Font { Normal, Bold, BoldItalic, Heavy, HeavyItalic };
// The face of printed grids and charts in the face list.
constexpr int PrintedGridFace = 1;
constexpr BYTE EmDash = 0x97;
constexpr int HeartRate = 4, FeO2 = 20, FeCO2 = 21, Borg = 45;

// A value that the row does not hold prints "----", as the results table shows it: the no-value
// marker, what is not a finite number, and a heart rate or Borg rating of 0 (none was taken).
bool IsMissing(double v, int p)
{
    // Zero is missing only for these two parameters: a 0 elsewhere prints as a number, such as
    // "0.0" with one decimal. The finite test is needed because NaN compares false with everything
    // and would pass the other tests.
    return v == NO_VALUE || !std::isfinite(v) || ((p == HeartRate || p == Borg) && v <= 0);
}

} // namespace

// What every printing operation sets up and puts back: the fonts, the DC's text settings, the
// grid's current cell, selection and redraw switch.
class CGridPrinter::Session {
public:
    // Each early return leaves m_ok false, and then the destructor puts nothing back. Callers must
    // therefore test Ok() before they touch the DC or the grid.
    Session(CGridPrinter& printer, CDC* pDC) : m_printer(printer), m_dc(pDC)
    {
        CMSFlexGrid* grid = printer.m_pGrid;
        if (!grid || !pDC)
            return;
        // GetTextHeight gives 0 for a grid without data rows, and CreateFont takes a height of 0
        // as its default size, so the height is held at 1 or more.
        m_fh = std::max(1, printer.GetTextHeight());
        const CString face = LoadListItem(IDS_FONT_FACES, PrintedGridFace);
        struct Spec {
            int height, weight;
            BYTE italic, underline;
        };
        // In the order of enum Font. The two heavy faces are 2 units taller than the row pitch
        // that PrintRows uses and are underlined.
        const Spec specs[FontCount] = {{m_fh, FW_NORMAL, 0, 0}, {m_fh, FW_BOLD, 0, 0}, {m_fh, FW_BOLD, 1, 0},
                                       {m_fh + 2, 956, 0, 1}, {m_fh + 2, 956, 1, 1}};
        for (int i = 0; i < FontCount; ++i)
            if (!m_fonts[i].CreateFont(specs[i].height, 0, 0, 0, specs[i].weight, specs[i].italic, specs[i].underline,
                                       0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                                       DEFAULT_QUALITY, DEFAULT_PITCH, face))
                return;
        m_oldFont = pDC->SelectObject(&m_fonts[Normal]);
        if (pDC->GetCurrentFont() != &m_fonts[Normal])
            return;
        m_oldTextColor = pDC->SetTextColor(RGB(0, 0, 0));
        m_oldBkMode = pDC->SetBkMode(TRANSPARENT);
        // DrawText needs left and top alignment in the DC to place text by its rectangle; a
        // caller's right or bottom setting would shift every cell.
        m_oldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
        m_redraw = grid->GetRedraw();
        // Reading a cell means moving the current cell there, so redrawing stays off to keep the
        // screen from following each step.
        grid->SetRedraw(FALSE);
        m_col = grid->GetCol();
        m_row = grid->GetRow();
        m_colSel = grid->GetColSel();
        m_rowSel = grid->GetRowSel();
        m_ok = true;
    }
    ~Session()
    {
        // This body runs before the members are destroyed, so the fonts and the pen are out of the
        // DC by the time their own destructors delete them. GDI objects must not be deleted while
        // selected.
        if (!m_ok)
            return;
        if (m_penSelected) {
            if (m_oldPen)
                m_dc->SelectObject(m_oldPen);
            else
                m_dc->SelectStockObject(BLACK_PEN);
        }
        // A DC that had no font of its own gets its stock font, so that none of ours stays selected.
        if (m_oldFont)
            m_dc->SelectObject(m_oldFont);
        else
            m_dc->SelectStockObject(SYSTEM_FONT);
        m_dc->SetTextColor(m_oldTextColor);
        m_dc->SetBkMode(m_oldBkMode);
        m_dc->SetTextAlign(m_oldAlign);
        CMSFlexGrid* grid = m_printer.m_pGrid;
        // In this order: each of Col and Row makes the selection the current cell again.
        grid->SetCol(m_col);
        grid->SetRow(m_row);
        grid->SetColSel(m_colSel);
        grid->SetRowSel(m_rowSel);
        grid->SetRedraw(m_redraw);
    }
    // A copy would restore the DC and the grid a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Ok() const { return m_ok; }
    int TextHeight() const { return m_fh; }
    CDC* DC() const { return m_dc; }
    void Select(Font font) { m_dc->SelectObject(&m_fonts[font]); }
    // The dotted separator pen; FALSE when it cannot be made.
    bool SelectDottedPen()
    {
        // Width 0 gives a one-unit pen, which a dotted style needs to show as dots. The gaps stay
        // clear because the constructor set the background mode to TRANSPARENT.
        if (!m_pen.CreatePen(PS_DOT, 0, RGB(128, 128, 128)))
            return false;
        m_oldPen = m_dc->SelectObject(&m_pen);
        m_penSelected = true;
        return true;
    }

private:
    CGridPrinter& m_printer;
    CDC* m_dc;
    bool m_ok = false;
    int m_fh = 1;
    CFont m_fonts[FontCount];
    CPen m_pen;
    CFont* m_oldFont = nullptr;
    CPen* m_oldPen = nullptr;
    bool m_penSelected = false;
    COLORREF m_oldTextColor = 0;
    int m_oldBkMode = 0;
    UINT m_oldAlign = 0;
    BOOL m_redraw = TRUE;
    long m_col = 0, m_row = 0, m_colSel = 0, m_rowSel = 0;
};

CGridPrinter::CGridPrinter(CMSFlexGrid* grid)
{
    // Reset clears m_pGrid, so the grid must be assigned after it. Reset also leaves the three
    // marked rows alone, which is why they are set here.
    Reset();
    m_pGrid = grid;
    m_nAtRow = m_nRcpRow = m_nAetRow = -1;
}

CGridPrinter::~CGridPrinter() = default;

void CGridPrinter::Reset()
{
    m_pGrid = nullptr;
    m_b3DHeader = 1;
    m_nScale = 12;
    m_nGap = 1;
    m_nFirstRow = m_nLastRow = -1;
    m_nLineEvery = 4;
    m_listedRows.RemoveAll();
    m_bPlainListedRows = 0;
}

void CGridPrinter::SetFirstRow(int n)
{
    // Stores an absolute grid row: with 2 fixed rows, n = 3 becomes 5. The fixed rows are counted
    // now, so a later change to them does not move the value, and without a grid the call has no
    // effect.
    if (m_pGrid)
        m_nFirstRow = int(m_pGrid->GetFixedRows()) + n;
}

void CGridPrinter::SetLastRow(int n)
{
    if (m_pGrid)
        m_nLastRow = int(m_pGrid->GetFixedRows()) + n;
}

void CGridPrinter::SetListedRows(const CDWordArray* rows)
{
    // The list is copied, so the caller's array may go away afterwards. A null pointer empties it.
    // The entries are absolute grid rows, unlike the arguments of SetFirstRow and SetLastRow.
    m_listedRows.RemoveAll();
    if (rows)
        m_listedRows.Copy(*rows);
}

int CGridPrinter::FindListedRow(int row) const
{
    for (int k = 0; k < m_listedRows.GetSize(); ++k)
        if (long(m_listedRows[k]) == row)
            return k;
    return -1;
}

int CGridPrinter::GetDataRowCount() const { return m_pGrid ? int(m_pGrid->GetRows() - m_pGrid->GetFixedRows()) : 0; }

// With the default scale of 12 this is int(14.4) = 14, so a column of 1400 twips prints 100 units
// wide.
int CGridPrinter::ColumnDivisor() const { return std::max(1, int(1.2 * m_nScale)); }

int CGridPrinter::ColumnWidth(long col) const { return int(m_pGrid->GetColWidth(col)) / ColumnDivisor(); }

int CGridPrinter::RowHeight(long row) const { return int(m_pGrid->GetRowHeight(row)) / std::max(1, m_nScale); }

int CGridPrinter::FixedRowsHeight() const
{
    int height = 0;
    for (long r = 0; r < m_pGrid->GetFixedRows(); ++r)
        height += RowHeight(r);
    return height;
}

int CGridPrinter::GetTableWidth(int divisor) const
{
    if (!m_pGrid)
        return 0;
    if (divisor < 1)
        divisor = ColumnDivisor();
    int width = 0;
    for (long c = 0; c < m_pGrid->GetCols(); ++c)
        if (m_pGrid->GetColWidth(c) > 0)
            width += int(m_pGrid->GetColWidth(c)) / divisor + m_nGap;
    // Each shown column brings the line on its left, and the last gap is the closing line. Two
    // columns of 1400 twips with divisor 14 and gap 1 give 2 * 101 + 1 = 203.
    return width > 0 ? width + m_nGap : 0;
}

int CGridPrinter::GetHeaderHeight() const
{
    if (!m_pGrid)
        return 0;
    return FixedRowsHeight() + m_nGap * int(m_pGrid->GetFixedRows()) + 2 * m_nGap;
}

int CGridPrinter::GetTextHeight() const
{
    if (!m_pGrid || m_pGrid->GetRows() <= m_pGrid->GetFixedRows())
        return 0;
    long smallest = m_pGrid->GetRowHeight(m_pGrid->GetFixedRows());
    for (long r = m_pGrid->GetFixedRows() + 1; r < m_pGrid->GetRows(); ++r)
        smallest = std::min(smallest, m_pGrid->GetRowHeight(r));
    // Integer division cuts twice: 240 twips at scale 12 are 20 units, and 2 * 20 / 3 is 13.
    return 2 * (int(smallest) / std::max(1, m_nScale)) / 3;
}

int CGridPrinter::GetTextAlignment() const
{
    if (!m_pGrid)
        return 0;
    // A cell alignment of 0 falls back to the column's. The result equals DT_LEFT, DT_CENTER or
    // DT_RIGHT, so callers pass it straight to DrawText; they must have set the grid's row and
    // column first.
    short alignment = m_pGrid->GetCellAlignment();
    if (alignment == 0)
        alignment = m_pGrid->GetColAlignment(m_pGrid->GetCol());
    if (alignment >= 0 && alignment <= 2)
        return 0;
    if (alignment >= 3 && alignment <= 5)
        return 1;
    return 2;
}

void CGridPrinter::DrawCellText(CDC* pDC, CString text, CRect rect, UINT format)
{
    if (!text.IsEmpty() && BYTE(text[0]) == EmDash)
        text.SetAt(0, '-');
    // The low two bits hold DT_CENTER (1) or DT_RIGHT (2), so this picks out right-aligned text
    // whatever other flags are set.
    if ((format & 3) == 2)
        text += " ";
    pDC->DrawText(text, &rect, format);
}

void CGridPrinter::DrawCellFrame(CRect rect, CDC* pDC)
{
    CBrush black;
    if (!black.CreateSolidBrush(RGB(0, 0, 0)))
        return;
    // Painted from the outside in: a black line, a white line, then the grey fill. The fill covers
    // the inside, so a cell's text must be drawn after its frame. If a brush cannot be made, what
    // is painted so far stays.
    pDC->FrameRect(&rect, &black);
    if (!m_b3DHeader)
        return;
    CBrush white;
    if (!white.CreateSolidBrush(RGB(255, 255, 255)))
        return;
    rect.DeflateRect(1, 1);
    pDC->FrameRect(&rect, &white);
    rect.DeflateRect(1, 1);
    // Paper takes the lighter grey; the screen of a preview the darker one.
    CBrush fill;
    if (!fill.CreateSolidBrush(pDC->IsPrinting() ? RGB(224, 224, 224) : RGB(192, 192, 192)))
        return;
    pDC->FillRect(&rect, &fill);
}

int CGridPrinter::PrintHeader(Session& s, int x, int y, bool coloured)
{
    CDC* pDC = s.DC();
    for (long r = 0; r < m_pGrid->GetFixedRows(); ++r) {
        const int h = RowHeight(r);
        int cx = x;
        for (long c = 0; c < m_pGrid->GetCols(); ++c) {
            const int w = ColumnWidth(c);
            if (w <= 0)
                continue;
            // The frame is two gaps wider than the column while cx moves on by one gap, so
            // neighbours share a black line: with w = 100 and gap 1 the first frame spans 0 to 102
            // and the next starts at 101.
            const CRect cell(cx, y, cx + 2 * m_nGap + w, y + h);
            DrawCellFrame(cell, pDC);
            m_pGrid->SetRow(r);
            m_pGrid->SetCol(c);
            s.Select(m_pGrid->GetCellFontBold() ? Bold : Normal);
            const COLORREF back = m_pGrid->GetCellBackColor();
            // The cell's background colour becomes its text colour, since the frame already fills
            // the cell with grey. A value of 0 counts as no colour, and the former text colour
            // returns after the cell.
            const bool tinted = coloured && m_b3DHeader && back != 0;
            const COLORREF previous = tinted ? pDC->SetTextColor(back) : 0;
            DrawCellText(pDC, m_pGrid->GetText(), cell, UINT(GetTextAlignment()) | DT_VCENTER | DT_SINGLELINE);
            if (tinted)
                pDC->SetTextColor(previous);
            cx += m_nGap + w;
        }
        y += h + m_nGap;
    }
    return y;
}

int CGridPrinter::PrintRows(CDC* pDC)
{
    Session s(*this, pDC);
    if (!s.Ok())
        return 0;
    const long fixed = m_pGrid->GetFixedRows(), rows = m_pGrid->GetRows();
    int y = PrintHeader(s, 0, 0, true);
    const int fh = s.TextHeight();
    // A grid without data rows prints its header and the lines around it.
    if (rows <= fixed) {
        DrawGridLines(pDC, 0, fh);
        return 1;
    }
    // An unset first row (-1) is raised to the first data row, and one beyond the end is lowered
    // to the last. A last row that is negative or too large means the end of the grid.
    const long first = std::min(std::max(long(m_nFirstRow), fixed), rows - 1);
    const long last = m_nLastRow < 0 || m_nLastRow >= rows - 1 ? rows - 1 : m_nLastRow;
    const long n = last - first + 1;
    const bool dotted = n > 5 && s.SelectDottedPen();
    const int tableWidth = GetTableWidth(0);
    for (long r = first; r <= last; ++r, y += fh) {
        // With first = 3 and the default of 4, separators stand above rows 7, 11 and so on, and
        // none directly below the header. Testing m_nLineEvery for 0 comes before the remainder,
        // which would otherwise divide by zero.
        if (dotted && m_nLineEvery > 0 && r > first && (r - first) % m_nLineEvery == 0) {
            pDC->MoveTo(0, y);
            pDC->LineTo(tableWidth, y);
        }
        PrintCells(s, r, m_nGap, y, [&] {
            // The AT row wins over the RCP row, and both win over the listed rows.
            if (r == m_nAtRow)
                return int(Heavy);
            if (r == m_nRcpRow)
                return int(HeavyItalic);
            return !m_bPlainListedRows && FindListedRow(int(r)) >= 0 ? int(BoldItalic) : int(Normal);
        });
    }
    s.Select(Normal);
    if (last >= first)
        DrawGridLines(pDC, int(n), fh);
    return 1;
}

void CGridPrinter::DrawGridLines(CDC* pDC, int rows, int pitch)
{
    const int width = GetTableWidth(0);
    CBrush black;
    if (width <= 0 || !black.CreateSolidBrush(RGB(0, 0, 0)))
        return;
    const int height = GetHeaderHeight() + rows * pitch;
    // The same y that PrintHeader returns for a start at 0, so the side lines begin at the
    // header's lower edge.
    const int y0 = FixedRowsHeight() + m_nGap * int(m_pGrid->GetFixedRows());
    auto fill = [&](int l, int t, int r, int b) {
        const CRect rect(l, t, r, b);
        pDC->FillRect(&rect, &black);
    };
    // With fixed rows the header frames already form the top line.
    if (m_pGrid->GetFixedRows() == 0)
        fill(0, 0, width, m_nGap);
    fill(0, height - m_nGap, width, height);
    fill(0, y0 - m_nGap, m_nGap, height);
    for (long c = 0, x = 0; c < m_pGrid->GetCols(); ++c) {
        const int w = ColumnWidth(c);
        if (w <= 0)
            continue;
        x += m_nGap + w;
        fill(int(x), y0 - m_nGap, int(x) + m_nGap, height);
    }
    // The drop shadow.
    fill(width, 2, width + 2, height + 2);
    fill(2, height, width + 2, height + 2);
}

int CGridPrinter::PrintGridRow(CDC* pDC, int row, int x, int y)
{
    Session s(*this, pDC);
    // The row is an absolute grid row; fixed rows are refused because the header prints them.
    if (!s.Ok() || row < m_pGrid->GetFixedRows() || row >= m_pGrid->GetRows())
        return 0;
    y = PrintHeader(s, x, y, false);
    PrintCells(s, row, x + m_nGap, y, [this] { return int(m_pGrid->GetCellFontBold() ? Bold : Normal); });
    return 1;
}

void CGridPrinter::PrintCells(Session& s, long row, int x, int y, const std::function<int()>& fontOfCell)
{
    for (long c = 0; c < m_pGrid->GetCols(); ++c) {
        const int w = ColumnWidth(c);
        if (w <= 0)
            continue;
        // Text, alignment and the font callback all read the current cell, so it must be set
        // before any of them.
        m_pGrid->SetRow(row);
        m_pGrid->SetCol(c);
        const CString text = m_pGrid->GetText();
        if (!text.IsEmpty()) {
            s.Select(Font(fontOfCell()));
            DrawCellText(s.DC(), text, CRect(x, y, x + w, y + RowHeight(row)), UINT(GetTextAlignment()));
        }
        x += m_nGap + w;
    }
}

int CGridPrinter::PrintValuesRowWithTimes(CDC* pDC, const double* values, int x, int y)
{
    return PrintValues(pDC, values, x, y, true);
}

int CGridPrinter::PrintValuesRow(CDC* pDC, const double* values, int x, int y)
{
    return PrintValues(pDC, values, x, y, false);
}

int CGridPrinter::PrintValues(CDC* pDC, const double* values, int x, int y, bool withTimes)
{
    Session s(*this, pDC);
    if (!s.Ok() || !values)
        return 0;
    // The columns of the settings' choice, in the configured order.
    CVamberApp& app = theApp();
    COnLineParamSet set(app.m_nAplicationType & APPLICATION_TYPE_NO_GAS);
    set.SetSelectionString(app.m_strViewableParams);
    set.SetConfigString(app.m_strParamsConfig);
    const CString config = set.GetConfigString();
    std::vector<int> params;
    // The configuration holds two items per parameter with the name first, hence 2 * i. The test
    // against ValueCount keeps values[p] inside the caller's array.
    for (int i = 0; i < GetListItemsCount(config) / 2 && i < m_pGrid->GetCols(); ++i) {
        const int p = set.FindName(GetListItem(config, 2 * i));
        if (p >= 0 && p < ValueCount && set.GetParam(p)->IsSelected())
            params.push_back(p);
    }
    auto width = [&](int p) { return int(set.GetParam(p)->GetWidth() * 15.625) / ColumnDivisor(); };
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    for (long r = 0; r < m_pGrid->GetFixedRows(); ++r) {
        const int h = RowHeight(r);
        int cx = x;
        for (int p : params) {
            const int w = width(p);
            const CRect cell(cx, y, cx + 2 * m_nGap + w, y + h);
            DrawCellFrame(cell, pDC);
            // The first header row shows names and the second units; further fixed rows get empty
            // frames.
            if (r <= 1) {
                s.Select(r == 0 || withTimes ? Bold : Normal);
                DrawCellText(pDC, r == 0 ? set.GetParamName(p) : set.GetUnit(p), cell, centred);
            }
            cx += m_nGap + w;
        }
        y += h + m_nGap;
    }
    const long valueRow = m_pGrid->GetFixedRows();
    const int h = valueRow < m_pGrid->GetRows() ? RowHeight(valueRow) : s.TextHeight();
    static const char* const formats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"};
    s.Select(Normal);
    x += m_nGap;
    for (int p : params) {
        const int w = width(p);
        const double v = values[p];
        const int d = set.GetParam(p)->GetDecimals();
        CString text;
        // Without times, parameters 0 to 2 print dashes, and so does FeCO2 when FeO2 has no value.
        if (IsMissing(v, p) || (!withTimes && (p <= 2 || (p == FeCO2 && values[FeO2] == NO_VALUE)))) {
            text = "----";
        } else if (p == 1) {
            // Hours run on past a day: 3725 s prints " 1:02:05" and 90000 s prints "25:00:00".
            const int t = int(v);
            text.Format("%2d:%02d:%02d", int(v / 3600), (t % 3600) / 60, t % 60);
        } else if (p == 2) {
            // A time of day, so it wraps at midnight: 90000 s prints "01:00:00".
            const int t = int(v) % 86400;
            text.Format("%02d:%02d:%02d", t / 3600, (t % 3600) / 60, t % 60);
        } else {
            text.Format(d >= 0 && d <= 4 ? formats[d] : formats[0], v);
        }
        if (!text.IsEmpty())
            DrawCellText(pDC, text, CRect(x, y, x + w, y + h), DT_CENTER);
        x += m_nGap + w;
    }
    return 1;
}
