// CViewChartAT1: the first threshold chart, across the whole width above the other two. Its
// indicator is always on; moving the mouse over it moves the document's threshold cursor, which
// the two charts below and the results tables follow.
#pragma once

#include "views/ViewChart.h"

class CViewChartAT1 : public CViewChart {
    DECLARE_DYNCREATE(CViewChartAT1)
public:
    // The base's, then the indicator on and the threshold lines shown.
    void OnInitialUpdate() override;
};
