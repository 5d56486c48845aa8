#include "views/ViewChartCO.h"

IMPLEMENT_DYNCREATE(CViewChartCO, CView)
