// The online signal charts: the measuring unit's signals as they arrive. They repaint only on
// updates that carry the online bit, not on every new row.
#pragma once

#include "views/ViewChart.h"

class CViewChartOnLine : public CViewChart {
    DECLARE_DYNCREATE(CViewChartOnLine)
public:
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The next repaint draws the whole signal again (a test's start).
    void RequestFullRedraw() { m_bRestart = TRUE; }
    BOOL m_bRestart = FALSE;
};

VAMBER_DECLARE_PANE(CViewChartOnLine1, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine2, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine3, CViewChartOnLine)
VAMBER_DECLARE_PANE(CViewChartOnLine4, CViewChartOnLine)
