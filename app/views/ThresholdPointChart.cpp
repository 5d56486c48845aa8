/*
 * Draws the exercise rows as point markers and inverts a vertical line at the cursor row on the
 * screen. A cursor hint runs from OnUpdate through SetCursorSample to ShowCursorAt and leaves the
 * rest of the picture alone. A screen repaint first forgets the old rectangle, lets the base class
 * draw, then inverts the line again. m_nCursorRow carries the row across repaints, while
 * m_rcCursor holds the rectangle to erase on the next move. Printing skips the cursor.
 */
#include "views/ThresholdPointChart.h"

#include "documents/VamberDoc.h"
#include "application/VamberApp.h"
#include "measure/rows/OnLineParamSet.h"
#include "views/ChartDrawing.h"

#include "ui/ClientDC.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CThresholdPointChart, CViewChart)

namespace {
// Marker sizes in device units: on the screen, and on paper in dots of a kPrintDpi page; the
// triangle's half width in logical units likewise.
constexpr int ScreenMarker = 6;
constexpr int PrintMarker = 17;
constexpr int ScreenTriangle = 15;
constexpr int PrintTriangle = 20;
constexpr int TriangleApex = 15;
constexpr int LegendMarkerGap = 30;
} // namespace

void CThresholdPointChart::ShowPlot(int x, std::initializer_list<int> curves)
{
    m_nParamX = x;
    // Selections from an earlier call would otherwise stay among the curves; ParseParams runs
    // last, once the new selection is complete.
    m_pParamSet->ClearSelection();
    for (int p : curves)
        if (p > 0 && p < m_pParamSet->GetCount())
            m_pParamSet->GetParam(p)->SetSelected(1);
    ParseParams();
}

bool CThresholdPointChart::ExerciseRows(int& first, int& last) const
{
    first = last = -1;
    const CVamberDoc* doc = VamberDoc();
    if (!doc)
        return false;
    doc->GetExerciseRows(first, last);
    // The chart may hold fewer samples than the document has rows: rows 10 to 50 with 30 samples
    // give 10 to 29, and with 10 samples last becomes 9 and the result is false.
    last = std::min(last, SampleCount() - 1);
    return first >= 0 && first <= last;
}

void CThresholdPointChart::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint != HINT_THRESHOLD_CURSOR) {
        CViewChart::OnUpdate(pSender, lHint, pHint);
        return;
    }
    // The rows and the chart data may grow under a test that records.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const CVamberDoc* doc = VamberDoc();
    // An unchanged row, or one outside the exercise rows, leaves the line where it is.
    int first = 0, last = 0;
    if (doc && doc->m_nThresholdCursorRow != m_nCursorRow && ExerciseRows(first, last) &&
        doc->m_nThresholdCursorRow >= first && doc->m_nThresholdCursorRow <= last)
        SetCursorSample(doc->m_nThresholdCursorRow);
}

void CThresholdPointChart::OnDraw(CDC* pDC)
{
    if (pDC->IsPrinting()) {
        CViewChart::OnDraw(pDC);
        return;
    }
    ForgetCursor();
    CSingleLock lock(&theApp().m_csShared, TRUE); // as the chart's own drawing
    CViewChart::OnDraw(pDC);
    int first = 0, last = 0;
    if (m_nCursorRow >= 0 && ExerciseRows(first, last) && m_nCursorRow >= first && m_nCursorRow <= last)
        ShowCursorAt(pDC, m_nCursorRow);
    else
        m_nCursorRow = -1;
}

// m_nCursorRow is left alone, because OnDraw still needs it to put the line back.
void CThresholdPointChart::ForgetCursor()
{
    m_overlay.Clear();
    m_rcCursor = HiddenCursor;
}

void CThresholdPointChart::SetCursorSample(int row)
{
    if (row < 0 || row >= SampleCount() || !GetSafeHwnd())
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    ShowCursorAt(&dc, row);
}

CPoint CThresholdPointChart::PlotToChart(CDC* pDC, CPoint plot) const
{
    {
        // The braces limit the plot origin to the first conversion; under one and the same origin
        // the point would come back unchanged.
        COriginAt origin(pDC, PlotOrigin());
        pDC->LPtoDP(&plot);
    }
    pDC->DPtoLP(&plot);
    return plot;
}

void CThresholdPointChart::ShowCursorAt(CDC* pDC, int row)
{
    m_nCursorRow = row;
    // One device pixel wide, its right edge at the row's x, over the plot's height.
    const CPoint right = PlotToChart(pDC, CPoint(SampleToX(row), 0));
    CRect line(right.x - ToLogical(pDC, 1, 0).cx, m_rcPlotL.top, right.x, m_rcPlotL.bottom);
    line.NormalizeRect();
    InvertKept(pDC, line);
    // On the first call after ForgetCursor there is no old line to erase.
    if (CRect(m_rcCursor) != CRect(HiddenCursor))
        InvertKept(pDC, m_rcCursor);
    m_rcCursor = line;
}

void CThresholdPointChart::DrawPointCurve(CDC* pDC, int p, int j)
{
    int first = 0, last = 0;
    if (SampleCount() == 0 || !ExerciseRows(first, last))
        return;
    CPen pen(PS_SOLID, m_nPenWidth, CurveColour(j));
    CSelected<CPen> selectPen(pDC, &pen);
    // Values beyond the plot stay on its edge: with m_nH at 400, a y of -450 becomes -400 and 12
    // becomes 0.
    for (int r = first; r <= last; ++r)
        DrawPointMarker(pDC, SampleToX(r), std::clamp(SampleToY(r, p), -m_nH, 0), j);
}

void CThresholdPointChart::DrawPointMarker(CDC* pDC, int x, int y, int j)
{
    const bool printing = pDC->IsPrinting();
    const int pixels = printing ? PaperDots(pDC, PrintMarker) : ScreenMarker;
    const CSize s = ToLogical(pDC, pixels, pixels);
    // Adding the full size to the left edge keeps odd sizes whole: x 100 and width 17 give 92 to
    // 109.
    const CRect box(x - s.cx / 2, y - s.cy / 2, x - s.cx / 2 + s.cx, y - s.cy / 2 + s.cy);
    CPen pen(PS_SOLID, 1, CurveColour(j));
    CSelected<CPen> selectPen(pDC, &pen);
    // Triangle, circle and outlined square are white inside; the other squares are solid.
    CBrush fill(j == 0 || j == 1 || j == 3 ? RGB(255, 255, 255) : CurveColour(j));
    CSelected<CBrush> selectBrush(pDC, &fill);
    if (j == 0) {
        const int d = printing ? PrintTriangle : ScreenTriangle;
        const POINT corners[3] = {{x - d, y + d}, {x + d, y + d}, {x, y - TriangleApex}};
        pDC->Polygon(corners, 3);
    } else if (j == 1) {
        pDC->Ellipse(&box);
    } else {
        pDC->Rectangle(&box);
    }
}

void CThresholdPointChart::DrawLegendMarker(CDC* pDC, int x, int y, int j)
{
    DrawPointMarker(pDC, x + LegendMarkerGap, y, j);
}
