// The threshold charts shown while AT and RCP are found: CViewChartAT1 over the whole test,
// CViewChartAT2 (V-slope or RCP axes) and CViewChartAT3 beside it.
#pragma once

#include "views/ViewChart.h"

VAMBER_DECLARE_PANE(CViewChartAT1, CViewChart)
VAMBER_DECLARE_PANE(CViewChartAT2, CViewChart)
VAMBER_DECLARE_PANE(CViewChartAT3, CViewChart)
