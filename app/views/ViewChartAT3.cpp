#include "views/ViewChartAT3.h"

#include "measure/OnLineParamSet.h"
#include "shell/DlgTresholdsPresentationConfiguration.h"
#include "shell/VamberApp.h"
#include "views/ThresholdPlotList.h"

#include "ui/MessageLoop.h"

IMPLEMENT_DYNCREATE(CViewChartAT3, CThresholdPointChart)

namespace {
constexpr int TestTimeParam = 1;
constexpr int LoadParamIndex = 19;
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
        dialog.DoModal();
    }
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
    m_nChartType = CT_POINTS;
    CViewChart::SetDrawnParams(pSaved);
}
