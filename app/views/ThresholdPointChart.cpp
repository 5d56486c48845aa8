#include "views/ThresholdPointChart.h"

#include "measure/OnLineParamSet.h"

IMPLEMENT_DYNCREATE(CThresholdPointChart, CViewChart)

void CThresholdPointChart::ShowPlot(int x, std::initializer_list<int> curves)
{
    m_nParamX = x;
    m_pParamSet->ClearSelection();
    for (int p : curves)
        if (p > 0 && p < m_pParamSet->GetCount())
            m_pParamSet->GetParam(p)->SetSelected(1);
    ParseParams();
}
