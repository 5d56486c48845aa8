/*
 * Shows the indicator from the start and turns mouse movement into a time that the document keeps
 * as its threshold cursor. A move first has to be accepted by the base's tracking, then the
 * indicator's column is converted to a time and handed on, and last the mark on the screen
 * follows. The grid adds two vertical lines in the threshold colour.
 */
#include "views/ViewChartAT1.h"

#include "documents/VamberDoc.h"
#include "application/VamberApp.h"
#include "views/ChartDrawing.h"

#include "../../resources/Vamber/resource.h"
#include "ui/CmdTarget.h"
#include "ui/Menu.h"

IMPLEMENT_DYNCREATE(CViewChartAT1, CViewChart)

void CViewChartAT1::OnInitialUpdate()
{
    CViewChart::OnInitialUpdate();
    m_bIndicatorMode = TRUE;
    m_dwStyle |= CHS_THRESHOLDS;
}

void CViewChartAT1::TrimContextMenu(CMenu* pPopup)
{
    TrimChartMenu(pPopup, {ID_CHART_INSERT_EVENT, ID_CHART_SHOW_EVENTS, ID_CHART_SHOW_THRESHOLDS, ID_CHART_PREDICTS,
                           ID_CHART_X_PARAMETERS, ID_CHART_INDICATOR});
}

void CViewChartAT1::OnUpdateInsertAT(CCmdUI* pCmdUI)
{
    // The threshold chart marks the AT without any phase programme.
    pCmdUI->Enable(m_bIndicatorMode && (theApp().m_nState & VS_RESULTS));
}

void CViewChartAT1::OnMouseMoveChart(UINT, CPoint point)
{
    if (!TrackIndicator(point))
        return;
    if (CVamberDoc* doc = VamberDoc())
        doc->SetThresholdCursor(TimeByXAxis(m_ptIndicator.x));
    MoveIndicator();
}

void CViewChartAT1::DrawGrid(CDC* pDC)
{
    CViewChart::DrawGrid(pDC);
    const CVamberDoc* doc = VamberDoc();
    int first = -1, last = -1;
    if (doc)
        doc->GetExerciseRows(first, last);
    // Without a range, or with one the chart's samples do not reach, there is nothing to mark.
    if (first < 0 || last < first || last >= SampleCount())
        return;
    CPen pen(PS_SOLID, m_nPenWidth, m_colours[ATLine]);
    CSelected<CPen> selectPen(pDC, &pen);
    COriginAt origin(pDC, PlotOrigin());
    for (int row : {first, last}) {
        // In scroll mode X counts from the window's start, so a row outside the window lands
        // outside 0..m_nW and is skipped.
        const int x = m_bScrollMode ? SampleToXScrolled(row) : SampleToX(row);
        if (x < 0 || x > m_nW)
            continue;
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, -m_nH);
    }
}
