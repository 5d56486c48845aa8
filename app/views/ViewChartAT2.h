// CViewChartAT2: the V-slope chart, below left among the threshold charts. It plots VCO2 and RER
// against VO2 as points of the exercise rows (VE against VCO2 in RCP mode) and shows, at the
// threshold cursor, a vertical line and the two regression lines of VCO2 on VO2 below and above
// the cursor row as inverted bands; the stored AT's lower regression line is drawn dash-dotted.
#pragma once

#include "views/ThresholdPointChart.h"

#include "ui/Gdi.h"

class CViewChartAT2 : public CThresholdPointChart, public CVSlopePane {
    DECLARE_DYNCREATE(CViewChartAT2)
public:
    static constexpr int ReportModeOfPane = 8;
    int GetReportSelector() const override { return ReportModeOfPane; }

    // The base's, then the V-slope plot in place of the stored curves.
    void OnInitialUpdate() override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override { BeginChartReport(pDC, pInfo, ReportModeOfPane); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { PrintChartReport(pDC, pInfo, ReportModeOfPane); }
    void TrimContextMenu(CMenu* pPopup) override;
    void OnRcpModeChanged() override;

    // RER (parameter 7) out of or back into the curves; the report prints the V-slope box without it.
    void HideRER() override;
    void ShowRER() override;

    void DrawCurves(CDC* pDC) override;
    // The bands of the two regression lines at 'row' (the lower up to the row, the upper from it);
    // the bands shown before are erased.
    void DrawVSlopeBands(CDC* pDC, int row);
    // The stored AT's lower regression line, dash-dotted in the threshold colour.
    void DrawATVSlopeLine(CDC* pDC);

    // The bands now inverted on the screen, in device units (see CChartOverlay); HiddenCursor's
    // rectangle when none.
    CRgn m_rgnLowerBand;
    CRgn m_rgnUpperBand;

protected:
    void ShowCursorAt(CDC* pDC, int row) override;
    void ForgetCursor() override;
    // VCO2 and RER against VO2, or VE against VCO2 in RCP mode.
    void ShowVSlopePlot(BOOL rcpMode);
    void SelectRER(BOOL selected);
    BOOL IsRcpMode() const;
    // One band 10 units above the line (x0, y0)-(x1, y1) in place of 'band' ('shown' FALSE: none).
    void ShowBand(CDC* pDC, CRgn& band, BOOL shown, double x0, double y0, double x1, double y1);
};
