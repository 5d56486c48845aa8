#include "views/ViewChartOnLine.h"

#include "documents/VamberDoc.h"

IMPLEMENT_DYNCREATE(CViewChartOnLine, CViewChart)
IMPLEMENT_DYNCREATE(CViewChartOnLine1, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine2, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine3, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine4, CViewChartOnLine)

void CViewChartOnLine::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint & HINT_ONLINE)
        CViewChart::OnUpdate(pSender, lHint, pHint);
}
