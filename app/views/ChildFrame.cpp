/*
 * Builds the window of one test as a tree of static splitters, fills the cells with views and
 * writes its own title from the document. OnCreateClient takes the document first, since
 * CreateNested registers each nested splitter with it, then splits the window into threshold
 * charts, chart grid and results table. FillChartPanes reads from the application's settings which
 * chart panes are on and of which kind; PaneClass and PanePosition turn that into a view class and
 * a cell. Creation stops with FALSE at the first splitter or view that fails.
 */
#include "views/ChildFrame.h"

#include "documents/VamberDoc.h"
#include "application/VamberApp.h"
#include "views/TableView.h"
#include "views/ViewChart.h"
#include "views/ViewChartAT.h"
#include "views/ViewChartFV.h"
#include "views/ViewChartOnLine.h"

#include "core/WinStyles.h"
#include "ui/WmMacros.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// The name of test kind k (the document templates' order) is string IDS_TEST_KIND_FIRST + k.
constexpr UINT IDS_TEST_KIND_FIRST = 36470;
constexpr DWORD NestedStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr int ThreeChartTopHeight = 200;
constexpr int PaneHeight = 200;

} // namespace

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The program writes the window's title itself.
    cs.style &= ~FWS_ADDTOTITLE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

CString CChildFrame::TitleOf(CVamberDoc& doc)
{
    // Stays empty when the document's test kind is not found; the title is then the name alone.
    // With both parts, "A" and "B" give "A,   B".
    CString kind;
    const int index = CVamberApp::FindTestKind(doc.GetTestKindKey());
    if (index >= 0)
        kind.LoadString(UINT(IDS_TEST_KIND_FIRST + index));
    CString who = doc.GetPatientTitle();
    if (who.IsEmpty())
        who = doc.GetTitle();
    if (who.IsEmpty() || kind.IsEmpty())
        return who.IsEmpty() ? kind : who;
    return who + TitleSeparator + kind;
}

void CChildFrame::OnUpdateFrameTitle(BOOL)
{
    // The program writes the title (FWS_ADDTOTITLE is off); it is asked for at every idle turn,
    // so it is written only when it changed.
    auto* doc = dynamic_cast<CVamberDoc*>(GetActiveDocument());
    // Without a CVamberDoc the title is empty and the window's text is left as it is.
    const CString title = doc ? TitleOf(*doc) : CString();
    CString shown;
    GetWindowText(shown);
    if (!title.IsEmpty() && title != shown)
        SetWindowText(title);
}

CRuntimeClass* CChildFrame::PaneClass(int pane, int kind)
{
    // Row is the kind, column is pane - 1, so the range test below must come before the lookup. A
    // two-bit kind can also be 3, which has no row here and gives null.
    static CRuntimeClass* const classes[3][4] = {
        {RUNTIME_CLASS(CViewChart1), RUNTIME_CLASS(CViewChart2), RUNTIME_CLASS(CViewChart3), RUNTIME_CLASS(CViewChart4)},
        {RUNTIME_CLASS(CViewChartOnLine1), RUNTIME_CLASS(CViewChartOnLine2), RUNTIME_CLASS(CViewChartOnLine3),
         RUNTIME_CLASS(CViewChartOnLine4)},
        {RUNTIME_CLASS(CViewChartFV1), RUNTIME_CLASS(CViewChartFV2), RUNTIME_CLASS(CViewChartFV3),
         RUNTIME_CLASS(CViewChartFV4)},
    };
    if (pane < 1 || pane > 4 || kind < 0 || kind > 2)
        return nullptr;
    return classes[kind][pane - 1];
}

CChildFrame::PanePos CChildFrame::PanePosition(int position, int shown)
{
    // Two charts stand one above the other, so position 1 is row 1. With three, positions 0 and 1
    // are the cells of the one-row top splitter and position 2 is the lower row of the chart
    // splitter. Four fill a 2 x 2 grid row by row.
    switch (position) {
    case 0:
        return {0, 0};
    case 1:
        return shown == 2 ? PanePos{1, 0} : PanePos{0, 1};
    case 2:
        return {1, 0};
    default:
        return {1, 1};
    }
}

BOOL CChildFrame::CreateNested(CSplitterWnd& splitter, CSplitterWnd& parent, int row, int col, int rows, int cols)
{
    // The nested splitter takes the control ID of the parent's cell (row, col); that ID is how the
    // parent finds the window filling the cell.
    if (!splitter.CreateStatic(&parent, rows, cols, NestedStyle, UINT(parent.IdFromRowCol(row, col))))
        return FALSE;
    m_pDoc->AddSplitter(&splitter);
    return TRUE;
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    m_pDoc = pContext ? dynamic_cast<CVamberDoc*>(pContext->m_pCurrentDoc) : nullptr;
    if (!m_pDoc)
        return FALSE;
    CVamberApp& app = theApp();

    if (!m_wndMainSplitter.CreateStatic(this, 3, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_pDoc->AddSplitter(&m_wndMainSplitter);

    CRect client;
    GetClientRect(&client);
    // The table's share is a percentage of the client height: with 1000 pixels and a share of 30
    // the charts get 700. A share above 100 would give a negative height, hence the lower limit of
    // 0.
    const int chartHeight = std::max(0, client.Height() * (100 - app.m_nDocViewTableHight) / 100);
    m_wndMainSplitter.SetRowInfo(1, chartHeight, 0);

    switch (app.GetShownChartCount()) {
    case 2:
        if (!CreateNested(m_wndChartSplitter, m_wndMainSplitter, 1, 0, 2, 1) || !FillChartPanes(pContext))
            return FALSE;
        break;
    case 3:
        if (!CreateNested(m_wndChartSplitter, m_wndMainSplitter, 1, 0, 2, 1))
            return FALSE;
        m_wndChartSplitter.SetRowInfo(0, ThreeChartTopHeight, 0);
        // The top splitter lies in row 0 of the chart splitter and takes the first two charts, so
        // both splitters must exist before FillChartPanes runs.
        if (!CreateNested(m_wndChartTopSplitter, m_wndChartSplitter, 0, 0, 1, 2) || !FillChartPanes(pContext))
            return FALSE;
        break;
    case 4:
        if (!CreateNested(m_wndChartSplitter, m_wndMainSplitter, 1, 0, 2, 2) || !FillChartPanes(pContext))
            return FALSE;
        break;
    default:
        // One chart (a setting the options never store): the first test chart, whatever its kind.
        if (!m_wndMainSplitter.CreateView(1, 0, RUNTIME_CLASS(CViewChart1), CSize(0, 0), pContext))
            return FALSE;
        break;
    }

    if (!m_wndMainSplitter.CreateView(2, 0, RUNTIME_CLASS(CTableView), CSize(0, 0), pContext))
        return FALSE;
    if (!CreateNested(m_wndThresholdSplitter, m_wndMainSplitter, 0, 0, 2, 1) ||
        !CreateNested(m_wndThresholdBottomSplitter, m_wndThresholdSplitter, 1, 0, 1, 2))
        return FALSE;
    return m_wndThresholdSplitter.CreateView(0, 0, RUNTIME_CLASS(CViewChartAT1), CSize(0, 0), pContext) &&
           m_wndThresholdBottomSplitter.CreateView(0, 0, RUNTIME_CLASS(CViewChartAT2), CSize(0, 0), pContext) &&
           m_wndThresholdBottomSplitter.CreateView(0, 1, RUNTIME_CLASS(CViewChartAT3), CSize(0, 0), pContext);
}

BOOL CChildFrame::FillChartPanes(CCreateContext* pContext)
{
    CVamberApp& app = theApp();
    const int shown = app.GetShownChartCount();
    const int panes = app.m_nDocViewChartCnfg;
    const int kinds = app.m_nDocViewChartKindCnfg;
    int position = 0;
    for (int pane = 1; pane <= 4; ++pane) {
        if (!(panes & (1 << (pane - 1))))
            continue;
        // 'position' counts the panes switched on, not the pane numbers: with panes = 5 (binary
        // 0101), pane 1 gets position 0 and pane 3 gets position 1.
        CSplitterWnd& target = shown == 3 && position < 2 ? m_wndChartTopSplitter : m_wndChartSplitter;
        // Two bits per pane, pane 1 in the highest pair: kinds = 0x24 (00 10 01 00) gives pane 1
        // kind 0, pane 2 kind 2, pane 3 kind 1 and pane 4 kind 0.
        const int kind = (kinds >> (2 * (4 - pane))) & 3;
        const PanePos at = PanePosition(position, shown);
        // A kind the options never store makes no view but keeps its place.
        if (CRuntimeClass* viewClass = PaneClass(pane, kind))
            if (!target.CreateView(at.row, at.col, viewClass, CSize(0, PaneHeight), pContext))
                return FALSE;
        ++position;
    }
    return TRUE;
}

void CChildFrame::OnClose()
{
    if (theApp().m_nState & VS_ACQUISITION)
        return;
    // The document's hook runs before the base class closes the frame, while the window and its
    // views still exist.
    if (auto* doc = dynamic_cast<CVamberDoc*>(GetActiveDocument()))
        doc->OnFrameClose();
    CMDIChildWnd::OnClose();
}
