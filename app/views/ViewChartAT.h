// The three threshold charts of a test window: CViewChartAT1 over the whole test, CViewChartAT2
// (V-slope or RCP axes) and CViewChartAT3 beside it.
#pragma once

#include "views/ViewChartAT1.h"
#include "views/ViewChartAT2.h"
#include "views/ViewChartAT3.h"
