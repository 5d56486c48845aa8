/*
 * Gives the three threshold chart classes their run-time class and dynamic creation.
 */
#include "views/ViewChartAT.h"

IMPLEMENT_DYNCREATE(CViewChartAT1, CViewChart)
IMPLEMENT_DYNCREATE(CViewChartAT2, CViewChart)
IMPLEMENT_DYNCREATE(CViewChartAT3, CViewChart)
