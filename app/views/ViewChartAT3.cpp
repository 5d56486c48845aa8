/*
 * Draws one plot from a configured list as points and can be lent to the report for a different
 * plot. Borrowing saves the X parameter and style in members and returns a copy of the curve
 * selection; SetDrawnParams puts these back, so the two calls must come in pairs. There is one set
 * of saved members, hence a second borrowing before the return would overwrite the first. The load
 * chart also sets a mode bit that adds the phase band and drops the legend markers.
 */
#include "views/ViewChartAT3.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/OnLineParamSet.h"
#include "views/dialogs/DlgTresholdsPresentationConfiguration.h"
#include "application/VamberApp.h"
#include "reports/ThresholdPlotList.h"

#include "views/ChartDrawing.h"

#include "../../resources/Tolmar/resource.h"
#include "../../resources/Vamber/resource.h"
#include "ui/DC.h"
#include "ui/Menu.h"
#include "ui/MessageLoop.h"
#include "utilities/StringList.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CViewChartAT3, CThresholdPointChart)

namespace {
constexpr int TestTimeParam = 1;
constexpr int LoadParamIndex = 19;
// The phase band starts this many dots of a kPrintDpi page below the chart.
constexpr int PhaseBandGap = 20;
} // namespace

void CViewChartAT3::OnInitialUpdate()
{
    CThresholdPointChart::OnInitialUpdate();
    ApplyPresentation(FALSE);
    m_nChartType = CT_POINTS;
    m_dwStyle |= CHS_THRESHOLDS;
    m_rcCursor = HiddenCursor;
}

void CViewChartAT3::ApplyPresentation(BOOL ask)
{
    CVamberApp& app = theApp();
    if (ask) {
        CDlgTresholdsPresentationConfiguration dialog(&app.m_strViewAT3Config, AfxGetMainWnd());
        dialog.m_bSingleChoice = TRUE;
        // The dialog's result is not looked at: the string is read again below either way, so the
        // plot it then marks is shown.
        dialog.DoModal();
    }
    // The position of the first '1' is the plot's index: "0010" gives 2. Cutting the string to
    // ThresholdPlotCount keeps a longer setting from yielding an index past the list.
    const int plot = app.m_strViewAT3Config.Left(ThresholdPlotCount).Find('1');
    if (plot < 0)
        return;
    const ThresholdPlot& shown = ThresholdPlots[plot];
    ShowPlot(shown.x, {shown.curves[0], shown.curves[1], shown.curves[2], shown.curves[3]});
}

COnLineParamSet* CViewChartAT3::BeginBorrowing()
{
    m_nSavedX = m_nParamX;
    m_nSavedStyle = m_dwStyle;
    return new COnLineParamSet(*m_pParamSet);
}

COnLineParamSet* CViewChartAT3::PrepareReportChart(int nParamX, int y1, int y2, int y3, int y4, BOOL bSetX,
                                                   BOOL bReportFlag)
{
    // The copy is taken before ShowPlot, which replaces the very X parameter and curves that have
    // to come back.
    COnLineParamSet* saved = BeginBorrowing();
    m_bReportFlag = bReportFlag;
    if (bSetX)
        ShowPlot(nParamX, {y1, y2, y3, y4});
    m_dwStyle |= CHS_PREDICTS;
    return saved;
}

COnLineParamSet* CViewChartAT3::PrepareLoadChart()
{
    COnLineParamSet* saved = BeginBorrowing();
    m_bReportFlag = FALSE;
    ShowPlot(TestTimeParam, {LoadParamIndex});
    m_nMode |= ModeLoadChart;
    // Lines instead of points let DrawLineCurve draw the load over time as a staircase.
    m_nChartType = CT_LINEAR;
    m_dwStyle = (m_dwStyle & ~CHS_THRESHOLDS) | CHS_GRID;
    return saved;
}

void CViewChartAT3::SetDrawnParams(COnLineParamSet* pSaved)
{
    m_nParamX = m_nSavedX;
    m_dwStyle = m_nSavedStyle;
    m_nMode &= ~ModeLoadChart;
    m_bReportFlag = FALSE;
    // The chart type is not among the saved values; it returns to the one OnInitialUpdate sets.
    m_nChartType = CT_POINTS;
    CViewChart::SetDrawnParams(pSaved);
}

void CViewChartAT3::TrimContextMenu(CMenu* pPopup)
{
    TrimChartMenu(pPopup, {ID_CHART_INSERT_EVENT, ID_CHART_SHOW_EVENTS, ID_CHART_INSERT_AT, ID_CHART_SHOW_THRESHOLDS,
                           ID_CHART_PREDICTS, ID_CHART_X_PARAMETERS, ID_CHART_INDICATOR});
}

void CViewChartAT3::OnParameters()
{
    ApplyPresentation(TRUE);
    Invalidate();
}

void CViewChartAT3::OnRcpModeChanged()
{
    const auto* doc = dynamic_cast<const CDocTorviTest*>(GetDocument());
    if (doc && doc->m_nRcpMode)
        ShowPlot(TestTimeParam, {3, 23, 29, 31});
    else
        ApplyPresentation(FALSE);
    Invalidate();
}

void CViewChartAT3::DrawLegendMarker(CDC* pDC, int x, int y, int j)
{
    if (!(m_nMode & ModeLoadChart))
        CThresholdPointChart::DrawLegendMarker(pDC, x, y, j);
}

void CViewChartAT3::DrawBackground(CDC* pDC)
{
    CThresholdPointChart::DrawBackground(pDC);
    if (m_nMode & ModeLoadChart)
        DrawPhaseBand(pDC);
}

void CViewChartAT3::DrawPhaseBand(CDC* pDC)
{
    // Below the chart's drawing area, as wide as the chart's frame, a fifth of the plot high.
    const int top = m_rcWholeD.bottom + PaperDots(pDC, PhaseBandGap);
    // The left edge uses the same sum as the frame in DrawBackground: the first curve's axis
    // column lies outside, so one curve adds no column and three curves add two. A plot 500 dots
    // high gets a band of 100.
    CRect band(m_rcPlotD.left - std::max(GetParamCount() - 1, 0) * m_nAxisColumnD, top, m_rcPlotD.right,
               top + m_rcPlotD.Height() / 5);
    // The report clips the chart to its box; the band lies outside it by design and is clipped to
    // itself instead (and its outline).
    CRgn clip;
    CRect outline = band;
    outline.InflateRect(1, 1);
    if (!clip.CreateRectRgnIndirect(&outline))
        return;
    // Saving the context brings back the report's clip region afterwards, together with the text
    // colour, alignment and background mode the cells change.
    const int saved = pDC->SaveDC();
    pDC->SelectClipRgn(&clip);
    DrawPhaseBandCells(pDC, band);
    pDC->RestoreDC(saved);
}

void CViewChartAT3::DrawPhaseBandCells(CDC* pDC, CRect band)
{
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    CBrush hollow;
    hollow.CreateStockObject(HOLLOW_BRUSH);
    CSelected<CPen> selectPen(pDC, &pen);
    CSelected<CBrush> selectBrush(pDC, &hollow);
    COriginAt origin(pDC, PlotOrigin());
    // Converted only after the origin has moved, so the band shares its coordinates with ValueToX.
    pDC->DPtoLP(&band);
    pDC->Rectangle(&band);

    int first = 0, last = 0;
    // Without exercise rows the band stays an empty outline.
    if (!ExerciseRows(first, last))
        return;
    const int xs = ValueToX(XValue(first)), xe = ValueToX(XValue(last));
    for (int x : {xs, xe}) {
        pDC->MoveTo(x, band.top);
        pDC->LineTo(x, band.bottom);
    }
    CFont font;
    if (!CreateChartFont(font, m_nLegendHeight, 0, FW_BOLD, LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_colours[Frame]);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    // Four edges bound three cells: with 0, 400, 1600 and 2000 the middle text is centred on 1000
    // and the last on 1800. A text wider than its cell is left out.
    const int cells[4] = {band.left, xs, xe, band.right};
    for (int i = 0; i < 3; ++i) {
        const CString text = LoadListItem(IDS_PHASE_BAND_TEXTS, i);
        const CSize size = pDC->GetTextExtent(text);
        if (size.cx > cells[i + 1] - cells[i])
            continue;
        // The text hangs from its top edge, so half its height is taken off: a band from 100 to
        // 300 and a text 40 high give 180.
        pDC->TextOut((cells[i] + cells[i + 1]) / 2, (band.top + band.bottom - size.cy) / 2, text);
    }
}
