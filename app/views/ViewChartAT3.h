// CViewChartAT3: the third threshold chart, below right. It shows one plot of the threshold plot
// list (the setting "View AT3 Configuration") as points of the exercise rows, or a fixed plot over
// time in RCP mode. The report borrows it for one drawing of a threshold plot or of the load chart
// and gives it back through SetDrawnParams.
#pragma once

#include "views/ThresholdPointChart.h"

class CViewChartAT3 : public CThresholdPointChart, public CAtPlotPane {
    DECLARE_DYNCREATE(CViewChartAT3)
public:
    // Bits of m_nMode.
    static constexpr int ModeLoadChart = 0x1;

    static constexpr int ReportModeOfPane = 9;
    int GetReportSelector() const override { return ReportModeOfPane; }

    // The base's, then the configured plot, points, the threshold lines and no cursor.
    void OnInitialUpdate() override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override { BeginChartReport(pDC, pInfo, ReportModeOfPane); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { PrintChartReport(pDC, pInfo, ReportModeOfPane); }
    void TrimContextMenu(CMenu* pPopup) override;
    // "Parameters...": the plot chosen in dialog 208.
    void OnParameters() override;
    // The chart has no time window.
    void OnDoubleClick(UINT, CPoint) override {}
    void OnRcpModeChanged() override;
    // In load-chart mode the phase band below the chart.
    void DrawBackground(CDC* pDC) override;
    void DrawLegendMarker(CDC* pDC, int x, int y, int j) override;

    // The configured plot: with 'ask' dialog 208 first offers the plots (one choice), then the
    // first plot marked in "View AT3 Configuration" is shown; no marked plot changes nothing.
    void ApplyPresentation(BOOL ask);

    // Report borrowing. Both return a copy of the curves' selection as it was; the caller owns it
    // and hands it back through SetDrawnParams, which restores the chart as it was.
    COnLineParamSet* PrepareReportChart(int nParamX, int y1, int y2, int y3, int y4, BOOL bSetX,
                                        BOOL bReportFlag) override;
    COnLineParamSet* PrepareLoadChart() override;
    void SetDrawnParams(COnLineParamSet* pSaved) override;

    int m_nSavedX = 1;
    DWORD m_nSavedStyle = 0;
    int m_nMode = 0;
    BOOL m_bReportFlag = FALSE;

protected:
    // "Reference", "Load" and "Resting" under the rest, the exercise rows and what follows them.
    void DrawPhaseBand(CDC* pDC);
    // The band's outline and cells in 'band' (device units).
    void DrawPhaseBandCells(CDC* pDC, CRect band);
    // The chart's X parameter and style kept for the report's one drawing; the selection copied.
    COnLineParamSet* BeginBorrowing();
};
