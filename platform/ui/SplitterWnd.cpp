/*
 * Divides a client area into a grid and moves child windows into its cells. CreateStatic sets the
 * grid's size, CreateView fills cells, and both view creation and WM_SIZE lead to RecalcLayout.
 * That runs LayoutRowCol once for the heights and once for the widths, then places the panes from
 * the results. No table of panes is kept: a pane is found by its child id, which encodes its row
 * and column.
 */
#include "ui/SplitterWnd.h"

#include "ui/FrameWnd.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // The limit of 16 comes from the pane ids, which leave 16 values for the column; a column 16
    // would share its id with column 0 of the next row.
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    // Filled before the window is created, so that a WM_SIZE during creation can already be laid
    // out.
    m_rows.assign(std::size_t(nRows), {});
    m_cols.assign(std::size_t(nCols), {});
    CRect rect;
    pParentWnd->GetClientRect(&rect);
    // A splitter that fills a pane of another takes that pane's place and size.
    if (CWnd* old = pParentWnd->GetDlgItem(int(nID)); old && old != this) {
        old->GetWindowRect(&rect);
        pParentWnd->ScreenToClient(&rect);
    }
    return Create(nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || GetPane(row, col) || !pViewClass)
        return FALSE;
    // The sizes belong to the whole row and column, so the last view created in a row decides its
    // ideal height.
    m_rows[std::size_t(row)].nIdealSize = sizeInit.cy;
    m_cols[std::size_t(col)].nIdealSize = sizeInit.cx;
    CObject* object = pViewClass->CreateObject();
    auto* wnd = dynamic_cast<CWnd*>(object);
    if (!wnd) {
        // The class made an object that is no window; it has no window to clean it up, so it is
        // deleted here.
        delete object;
        return FALSE;
    }
    CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
    // A view that fails its creation deletes itself in PostNcDestroy.
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, UINT(IdFromRowCol(row, col)), pContext))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

// Row 1, column 2 has the offset 18; IsChildPane reverses this with 18 / 16 = 1 and 18 % 16 = 2.
int CSplitterWnd::IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

// Accepts direct children only, and writes the row and column only when it returns TRUE.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    if (!pWnd || pWnd->GetParent() != this)
        return FALSE;
    const int id = pWnd->GetDlgCtrlID() - int(AFX_IDW_PANE_FIRST);
    if (id < 0 || id / 16 >= GetRowCount() || id % 16 >= GetColumnCount())
        return FALSE;
    if (pRow)
        *pRow = id / 16;
    if (pCol)
        *pCol = id % 16;
    return TRUE;
}

namespace {

void GetInfo(const std::vector<CSplitterWnd::RowColInfo>& infos, int at, int& cur, int& min)
{
    // The at() call throws std::out_of_range for a bad index, here and in SetInfo.
    const CSplitterWnd::RowColInfo& info = infos.at(std::size_t(at));
    cur = info.nCurSize;
    min = info.nMinSize;
}

// Stores the wishes only, with negative sizes taken as 0; the panes stay where they are until
// RecalcLayout runs.
void SetInfo(std::vector<CSplitterWnd::RowColInfo>& infos, int at, int ideal, int min)
{
    CSplitterWnd::RowColInfo& info = infos.at(std::size_t(at));
    info.nIdealSize = std::max(0, ideal);
    info.nMinSize = std::max(0, min);
}

} // namespace

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const { GetInfo(m_rows, row, cyCur, cyMin); }

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) { SetInfo(m_rows, row, cyIdeal, cyMin); }

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const { GetInfo(m_cols, col, cxCur, cxMin); }

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) { SetInfo(m_cols, col, cxIdeal, cxMin); }

// Hands out the pixels from first to last. With 300 pixels, a gap of 6 and a first ideal of 100,
// the first entry gets 100 and the last 300 - 100 - 6 = 194. An entry other than the last may be
// cut below its ideal, but not below its minimum.
void CSplitterWnd::LayoutRowCol(std::vector<RowColInfo>& info, int total, int gap)
{
    int left = std::max(0, total);
    bool shownBefore = false;
    for (std::size_t i = 0; i < info.size(); ++i) {
        RowColInfo& entry = info[i];
        const bool last = i + 1 == info.size();
        int want = last ? left : (entry.nIdealSize < entry.nMinSize ? 0 : entry.nIdealSize);
        // The bar goes before a shown pane that follows another shown pane.
        const int bar = shownBefore && want > 0 ? gap : 0;
        if (left - bar <= 0 || (!last && want == 0)) {
            entry.nCurSize = 0;
            continue;
        }
        left -= bar;
        // A pane that no longer gets its minimum is not shown (the last one takes what is left).
        if (!last && left < entry.nMinSize) {
            // The bar's pixels go back, since no bar is drawn for a hidden entry. With 100 pixels,
            // a gap of 6 and two ideals of 80 with minimum 30, the first gets 80, the second would
            // have 14 and is hidden, and the last gets 20 - 6 = 14.
            left += bar;
            entry.nCurSize = 0;
            continue;
        }
        entry.nCurSize = std::min(want, left);
        left -= entry.nCurSize;
        shownBefore = true;
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    LayoutRowCol(m_rows, client.Height(), m_cxSplitterGap);
    LayoutRowCol(m_cols, client.Width(), m_cxSplitterGap);
    int y = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        const int cy = m_rows[std::size_t(row)].nCurSize;
        int x = 0;
        for (int col = 0; col < GetColumnCount(); ++col) {
            const int cx = m_cols[std::size_t(col)].nCurSize;
            if (CWnd* pane = GetPane(row, col)) {
                pane->MoveWindow(x, y, cx, cy);
                // SW_SHOWNA shows the pane without activating it, so a layout does not move the
                // activation.
                pane->ShowWindow(cx > 0 && cy > 0 ? SW_SHOWNA : SW_HIDE);
            }
            // Hidden columns add neither width nor bar, which matches the pixels LayoutRowCol
            // counted: after a column of 100 the next shown one starts at 106.
            if (cx > 0)
                x += cx + m_cxSplitterGap;
        }
        if (cy > 0)
            y += cy + m_cxSplitterGap;
    }
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* candidate = GetFocus();
    // A control inside a pane is not itself a pane, so when it has the focus the frame's active
    // view is tried instead.
    if (!IsChildPane(candidate, pRow, pCol)) {
        CFrameWnd* frame = GetParentFrame();
        candidate = frame ? frame->GetActiveView() : nullptr;
        if (!IsChildPane(candidate, pRow, pCol))
            return nullptr;
    }
    return candidate;
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}
