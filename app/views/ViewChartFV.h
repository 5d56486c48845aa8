// The flow-volume charts: each breath's flow-volume loop, taken on updates that carry the
// new-breath bit.
#pragma once

#include "views/ViewChart.h"

class CViewChartFV : public CViewChart {
    DECLARE_DYNCREATE(CViewChartFV)
public:
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
};

VAMBER_DECLARE_PANE(CViewChartFV1, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV2, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV3, CViewChartFV)
VAMBER_DECLARE_PANE(CViewChartFV4, CViewChartFV)
