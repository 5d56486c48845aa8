#include "views/ViewChartAT2.h"

#include "measure/OnLineParamSet.h"

IMPLEMENT_DYNCREATE(CViewChartAT2, CThresholdPointChart)

namespace {
constexpr int RerParam = 7;
constexpr int VeParam = 6;
constexpr int Vo2Param = 14;
constexpr int Vco2Param = 15;
} // namespace

void CViewChartAT2::OnInitialUpdate()
{
    CThresholdPointChart::OnInitialUpdate();
    ShowVSlopePlot(FALSE);
    m_dwStyle |= CHS_PREDICTS | CHS_THRESHOLDS;
    m_nChartType = CT_POINTS;
    m_rcCursor = HiddenCursor;
    m_rgnLowerBand.CreateRectRgnIndirect(&HiddenCursor);
    m_rgnUpperBand.CreateRectRgnIndirect(&HiddenCursor);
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
    ParseParams();
}

void CViewChartAT2::HideRER() { SelectRER(FALSE); }

void CViewChartAT2::ShowRER() { SelectRER(TRUE); }
