// CViewChartAT1: the first threshold chart, across the whole width above the other two. Its
// indicator is always on; moving the mouse over it moves the document's threshold cursor, which
// the two charts below and the results tables follow. With the grid it marks the first and the
// last exercise row.
#pragma once

#include "views/ViewChart.h"

class CViewChartAT1 : public CViewChart {
    DECLARE_DYNCREATE(CViewChartAT1)
public:
    static constexpr int ReportModeOfPane = 7;
    int GetReportSelector() const override { return ReportModeOfPane; }

    // The base's, then the indicator on and the threshold lines shown.
    void OnInitialUpdate() override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override { BeginChartReport(pDC, pInfo, ReportModeOfPane); }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override { PrintChartReport(pDC, pInfo, ReportModeOfPane); }

    void TrimContextMenu(CMenu* pPopup) override;
    void OnUpdateInsertAT(CCmdUI* pCmdUI) override;
    void OnMouseMoveChart(UINT nFlags, CPoint point) override;
    void DrawGrid(CDC* pDC) override;
};
