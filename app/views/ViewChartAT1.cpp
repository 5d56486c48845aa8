#include "views/ViewChartAT1.h"

IMPLEMENT_DYNCREATE(CViewChartAT1, CViewChart)

void CViewChartAT1::OnInitialUpdate()
{
    CViewChart::OnInitialUpdate();
    m_bIndicatorMode = TRUE;
    m_dwStyle |= CHS_THRESHOLDS;
}
