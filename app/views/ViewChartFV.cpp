#include "views/ViewChartFV.h"

#include "documents/VamberDoc.h"

IMPLEMENT_DYNCREATE(CViewChartFV, CViewChart)
IMPLEMENT_DYNCREATE(CViewChartFV1, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV2, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV3, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV4, CViewChartFV)

void CViewChartFV::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint & HINT_NEW_BREATH)
        CViewChart::OnUpdate(pSender, lHint, pHint);
}
