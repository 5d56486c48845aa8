/*
 * Plots gas exchange points on one of two sets of axes and keeps two inverted bands on the screen
 * that follow the threshold cursor. A cursor move goes through ShowCursorAt to DrawVSlopeBands,
 * which asks the document for two line segments and lets ShowBand replace the old bands. The bands
 * live in two regions, which are both the record of what is inverted and the means to erase it.
 * The stored threshold's line belongs to the curves instead and is redrawn with them.
 */
#include "views/ViewChartAT2.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/Record.h"
#include "views/ChartDrawing.h"

#include "../../resources/Vamber/resource.h"
#include "ui/DC.h"

IMPLEMENT_DYNCREATE(CViewChartAT2, CThresholdPointChart)

namespace {
constexpr int RerParam = 7;
constexpr int VeParam = 6;
constexpr int Vo2Param = 14;
constexpr int Vco2Param = 15;
// The bands lie this many logical units above their regression lines.
constexpr int BandHeight = 10;

void HideRegion(CRgn& region)
{
    const RECT& r = CThresholdPointChart::HiddenCursor;
    region.SetRectRgn(r.left, r.top, r.right, r.bottom);
}

// There is no separate flag for a band: its bounding box equal to HiddenCursor's rectangle is what
// marks it as not shown.
bool IsHidden(const CRgn& region)
{
    CRect box;
    region.GetRgnBox(&box);
    return box == CRect(CThresholdPointChart::HiddenCursor);
}

bool IsLine(double x0, double y0, double x1, double y1)
{
    // One missing coordinate is enough to make the segment undrawable.
    return x0 != NO_VALUE && y0 != NO_VALUE && x1 != NO_VALUE && y1 != NO_VALUE;
}
} // namespace

void CViewChartAT2::OnInitialUpdate()
{
    CThresholdPointChart::OnInitialUpdate();
    // The chart starts on the V-slope axes; OnRcpModeChanged later chooses them by the document's
    // mode.
    ShowVSlopePlot(FALSE);
    m_dwStyle |= CHS_PREDICTS | CHS_THRESHOLDS;
    m_nChartType = CT_POINTS;
    ForgetCursor();
}

void CViewChartAT2::TrimContextMenu(CMenu* pPopup)
{
    TrimChartMenu(pPopup, {ID_CHART_INSERT_EVENT, ID_CHART_SHOW_EVENTS, ID_CHART_INSERT_AT, ID_CHART_SHOW_THRESHOLDS,
                           ID_CHART_PARAMETERS, ID_CHART_X_PARAMETERS, ID_CHART_INDICATOR});
}

void CViewChartAT2::ShowVSlopePlot(BOOL rcpMode)
{
    if (rcpMode)
        ShowPlot(Vco2Param, {VeParam});
    else
        ShowPlot(Vo2Param, {Vco2Param, RerParam});
}

void CViewChartAT2::SelectRER(BOOL selected)
{
    m_pParamSet->GetParam(RerParam)->SetSelected(selected ? 1 : 0);
    // ParseParams has to follow the change so that the drawn curves agree with the selection.
    ParseParams();
}

void CViewChartAT2::HideRER() { SelectRER(FALSE); }

void CViewChartAT2::ShowRER() { SelectRER(TRUE); }

BOOL CViewChartAT2::IsRcpMode() const
{
    const auto* doc = dynamic_cast<const CDocTorviTest*>(GetDocument());
    return doc && doc->m_nRcpMode;
}

void CViewChartAT2::OnRcpModeChanged()
{
    ShowVSlopePlot(IsRcpMode());
    Invalidate();
}

void CViewChartAT2::ForgetCursor()
{
    CThresholdPointChart::ForgetCursor();
    HideRegion(m_rgnLowerBand);
    HideRegion(m_rgnUpperBand);
}

void CViewChartAT2::ShowCursorAt(CDC* pDC, int row)
{
    CThresholdPointChart::ShowCursorAt(pDC, row);
    DrawVSlopeBands(pDC, row);
}

void CViewChartAT2::DrawVSlopeBands(CDC* pDC, int row)
{
    const CVamberDoc* doc = VamberDoc();
    if (!doc)
        return;
    // The regression lines are VCO2 on VO2: they mean nothing on the VE-on-VCO2 axes.
    const BOOL shown = !IsRcpMode();
    double x0 = NO_VALUE, y0 = NO_VALUE, x1 = NO_VALUE, y1 = NO_VALUE;
    if (shown)
        doc->GetVSlopeLineFromStart(&x0, &y0, &x1, &y1, row);
    const BOOL lower = shown && IsLine(x0, y0, x1, y1);
    ShowBand(pDC, m_rgnLowerBand, lower, x0, y0, x1, y1);
    // The coordinates are cleared again so that the lower line's values cannot pass for an upper
    // line when the document supplies none. The upper band is asked for only if the lower one
    // exists.
    x0 = y0 = x1 = y1 = NO_VALUE;
    if (lower)
        doc->GetVSlopeLineFromRow(&x0, &y0, &x1, &y1, row);
    ShowBand(pDC, m_rgnUpperBand, lower && IsLine(x0, y0, x1, y1), x0, y0, x1, y1);
}

void CViewChartAT2::ShowBand(CDC* pDC, CRgn& band, BOOL shown, double x0, double y0, double x1, double y1)
{
    // The band shown before goes whether or not a new one replaces it: a band of another row
    // would be wrong.
    if (!IsHidden(band))
        InvertKept(pDC, band);
    HideRegion(band);
    if (!shown)
        return;
    const int X0 = ValueToX(x0), Y0 = ValueToY(y0, Vco2Param);
    const int X1 = ValueToX(x1), Y1 = ValueToY(y1, Vco2Param);
    // The band is a parallelogram standing on the line; up is negative. A line from (100, -200) to
    // (300, -500) gives the corners (100, -210), (100, -200), (300, -500) and (300, -510).
    POINT corners[4] = {{X0, Y0 - BandHeight}, {X0, Y0}, {X1, Y1}, {X1, Y1 - BandHeight}};
    {
        COriginAt origin(pDC, PlotOrigin());
        // The corners count from the plot's origin, so they must become device units while that
        // origin is still set. The region is then independent of the mapping.
        pDC->LPtoDP(corners, 4);
    }
    band.CreatePolygonRgn(corners, 4, ALTERNATE);
    // Inverting the same region a second time restores the pixels, which is how the next call
    // erases this band.
    InvertKept(pDC, band);
}

void CViewChartAT2::DrawCurves(CDC* pDC)
{
    CThresholdPointChart::DrawCurves(pDC);
    if (!IsRcpMode()) {
        COriginAt origin(pDC, PlotOrigin());
        DrawATVSlopeLine(pDC);
    }
}

void CViewChartAT2::DrawATVSlopeLine(CDC* pDC)
{
    const CVamberDoc* doc = VamberDoc();
    if (!doc || !doc->m_pFullBreathMap->m_dwAT)
        return;
    const CFullBreathMap& map = *doc->m_pFullBreathMap;
    const double t = map.GetATRecord().GetParamValue(ElapsedTime);
    // The row wanted is the first one later than the AT, or the row count if there is none. With
    // rows at 10, 20 and 30 seconds an AT at 20 gives row 2 and an AT at 30 gives row 3.
    int row = map.GetSize();
    for (int r = 0; r < map.GetSize(); ++r)
        if (map.GetParamValue(r, ElapsedTime) > t) {
            row = r;
            break;
        }
    double x0 = NO_VALUE, y0 = NO_VALUE, x1 = NO_VALUE, y1 = NO_VALUE;
    doc->GetVSlopeLineFromStart(&x0, &y0, &x1, &y1, row);
    if (!IsLine(x0, y0, x1, y1))
        return;
    CPen pen(PS_DASHDOT, m_nPenWidth, m_colours[ATLine]);
    CSelected<CPen> selectPen(pDC, &pen);
    pDC->MoveTo(ValueToX(x0), ValueToY(y0, Vco2Param));
    pDC->LineTo(ValueToX(x1), ValueToY(y1, Vco2Param));
}
