// Chart pages of the printed report: which chart view (or which curve of it) a chart number names,
// and the report box that a chart view draws itself into with its ordinary drawing code.
#include "documents/VamberDoc.h"

#include "documents/ChartPane.h"
#include "documents/ReportFonts.h"
#include "measure/rows/OnLineParamSet.h"
#include "application/VamberApp.h"

#include "../../resources/Vamber/resource.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include <algorithm>

namespace {

constexpr int kBoxWidth = 600;
constexpr int kSlotGap = 25;
constexpr int kSlotTop = 10;

// Selectors 7..9 pick the threshold charts 1..3; selector 6 every chart but those.
constexpr int kAllButThresholdCharts = 6;

// The chart when the view takes part in the selector's charts (2..5 the test's chart panes 1..4,
// 6 every chart but the threshold charts, 7..9 the threshold charts 1..3), else null.
CChartPane* SelectedChart(CView* view, int selector)
{
    auto* chart = dynamic_cast<CChartPane*>(view);
    if (!chart)
        return nullptr;
    if (selector == kAllButThresholdCharts)
        return chart->IsThresholdChart() ? nullptr : chart;
    return selector != 0 && chart->GetReportSelector() == selector ? chart : nullptr;
}

bool PrintsInColour() { return theApp().m_nPrintColor == 1; }

// The first view of class T of the document, or null.
template <typename T>
T* FirstView(const std::vector<CView*>& views)
{
    for (CView* view : views)
        if (auto* found = dynamic_cast<T*>(view))
            return found;
    return nullptr;
}

} // namespace

int CVamberDoc::CountSelectorCurves(int selector) const
{
    int curves = 0;
    for (CView* view : GetViews())
        if (CChartPane* chart = SelectedChart(view, selector))
            curves += chart->GetParamCount();
    return curves;
}

int CVamberDoc::CountReportCharts() const
{
    return PrintsInColour() ? theApp().GetShownChartCount() : CountSelectorCurves(6);
}

void CVamberDoc::PrintChartPages(CDC* pDC, int n, int x, int y, int width, int height, int selector)
{
    const bool colour = PrintsInColour();
    int before = 0;
    for (CView* view : GetViews()) {
        CChartPane* chart = SelectedChart(view, selector);
        if (!chart)
            continue;
        const int charts = colour ? 1 : chart->GetParamCount();
        if (before + charts < n) {
            before += charts;
            continue;
        }
        // Threshold charts 2 and 3 are drawn whole; every other chart shows only curve k, or channel
        // k of the online signal and flow-volume charts.
        const bool whole = colour || dynamic_cast<CVSlopePane*>(view) || dynamic_cast<CAtPlotPane*>(view);
        if (whole) {
            DrawViewInBox(pDC, chart, x, y, width, height);
        } else if (auto* online = dynamic_cast<CChannelPane*>(view)) {
            const CString channels = online->KeepOnlyChannel(n - before);
            DrawViewInBox(pDC, chart, x, y, width, height);
            online->SetChannelString(channels);
        } else {
            COnLineParamSet* saved = chart->KeepOnlyCurve(n - before);
            DrawViewInBox(pDC, chart, x, y, width, height);
            chart->SetDrawnParams(saved);
        }
        return;
    }
}

void CVamberDoc::PrintChartSlots(CDC* pDC, CPrintInfo* pInfo, int page, int selector, int slotCount)
{
    const CRect& body = pInfo->m_rectDraw;
    const int perPage = std::clamp(int(theApp().m_nChartsPerPage), 1, 4);
    const int h = body.Height() / perPage - kSlotGap;
    const int x = (body.right - body.left - kBoxWidth) / 2;
    const int total = PrintsInColour() ? CountSelectorViews(selector) : CountSelectorCurves(selector);
    for (int i = 0; i < slotCount; ++i) {
        const int y = body.top + kSlotTop + i * (h + kSlotGap);
        const int n = (page - 1) * perPage + i + 1;
        // A box that would run into the footer is left out with the rest of the page's charts.
        if (!ReportBoxFits(pDC, body, y, h, std::min(slotCount - i, total - n + 1)))
            return;
        PrintChartPages(pDC, n, x, y, kBoxWidth, h, selector);
    }
}

int CVamberDoc::CountSelectorViews(int selector) const
{
    int views = 0;
    for (CView* view : GetViews())
        views += SelectedChart(view, selector) != nullptr;
    return views;
}

BOOL CVamberDoc::ReportBoxFits(CDC* pDC, const CRect& body, int y, int h, int plots)
{
    if (body.IsRectEmpty() || (h > 0 && y + h <= body.bottom))
        return TRUE;
    if (plots <= 0)
        return FALSE;
    CReportFonts fonts;
    if (!fonts.Add(15, FW_NORMAL))
        return FALSE;
    CFont* previous = pDC->SelectObject(&fonts[0]);
    const UINT align = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    CString text;
    text.Format(IDS_REPORT_PLOTS_DO_NOT_FIT, plots);
    pDC->TextOut(body.left + 30, std::min(y, body.bottom - 15), text);
    pDC->SetTextAlign(align);
    pDC->SelectObject(previous);
    return FALSE;
}

void CVamberDoc::PrintAtPlot(CDC* pDC, int nParamX, int y1, int y2, int y3, int y4, int x, int y, int width,
                             int height, BOOL bApply, BOOL bReport)
{
    auto* chart = FirstView<CAtPlotPane>(GetViews());
    auto* pane = dynamic_cast<CChartPane*>(chart);
    if (!pane || !ReportBoxFits(pDC, m_rectReportBody, y, height, 1))
        return;
    COnLineParamSet* saved = chart->PrepareReportChart(nParamX, y1, y2, y3, y4, bApply, bReport);
    DrawViewInBox(pDC, pane, x, y, width, height);
    pane->SetDrawnParams(saved);
}

void CVamberDoc::PrintLoadChart(CDC* pDC, int x, int y, int width, int height)
{
    auto* chart = FirstView<CAtPlotPane>(GetViews());
    auto* pane = dynamic_cast<CChartPane*>(chart);
    if (!pane || !ReportBoxFits(pDC, m_rectReportBody, y, height, 1))
        return;
    COnLineParamSet* saved = chart->PrepareLoadChart();
    DrawViewInBox(pDC, pane, x, y, width, height);
    pane->SetDrawnParams(saved);
}

void CVamberDoc::PrintVSlopeChart(CDC* pDC, int x, int y, int width, int height)
{
    auto* chart = FirstView<CVSlopePane>(GetViews());
    if (!chart || !ReportBoxFits(pDC, m_rectReportBody, y, height, 1))
        return;
    chart->HideRER();
    PrintChartPages(pDC, 1, x, y, width, height, 8);
    chart->ShowRER();
}

void CVamberDoc::DrawViewInBox(CDC* pDC, CChartPane* view, int x, int y, int w, int h)
{
    // The view's whole logical area over the box, its pens 0.02 inch wide on paper.
    CSize pen(2, 2), box(w, h);
    CPoint at(x, y);
    pDC->LPtoDP(&pen);
    pDC->LPtoDP(&box);
    pDC->LPtoDP(&at, 1);

    // A view that never had its initial update has no size yet: the chart's logical size.
    CSize logical = view->GetTotalSize();
    if (logical.cx <= 0 || logical.cy <= 0)
        logical = CSize(CChartPane::LogicalWidth, CChartPane::LogicalHeight);
    // The report's mapping comes back with the saved state. The box is the chart's window on
    // paper: nothing that the chart draws leaves it, as nothing leaves its window on the screen.
    const CPoint windowOrg = pDC->GetWindowOrg();
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(x, y, x + w, y + h);
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(logical);
    pDC->SetViewportExt(box);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(at);
    pDC->DPtoLP(&pen);
    const int previousPen = view->SetPenWidth(pen.cx);
    view->SetPrintFontScale(box.cx, box.cy, pDC->GetDeviceCaps(LOGPIXELSY));
    view->OnDraw(pDC);
    view->SetPenWidth(previousPen);
    pDC->RestoreDC(saved);

    // A thin frame and a 2-unit shadow at the right and the bottom, with (0, 0) at the box's corner.
    CBrush blackBrush;
    if (!blackBrush.CreateStockObject(BLACK_BRUSH))
        return;
    CBrush* black = &blackBrush;
    pDC->SetWindowOrg(windowOrg.x - x, windowOrg.y - y);
    const CRect frame(-1, -1, w + 1, h + 1), right(w + 1, 1, w + 3, h + 3), bottom(1, h + 1, w + 3, h + 3);
    pDC->FrameRect(&frame, black);
    pDC->FillRect(&right, black);
    pDC->FillRect(&bottom, black);
    pDC->SetWindowOrg(windowOrg);
}
