#include "views/ViewChart.h"

#include "shell/VamberApp.h"

IMPLEMENT_DYNCREATE(CViewChart, CBaseFlowView)
IMPLEMENT_DYNCREATE(CViewChart1, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart2, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart3, CViewChart)
IMPLEMENT_DYNCREATE(CViewChart4, CViewChart)

CViewChart::CViewChart() : m_dTimeWindow(theApp().m_dScrollRange) {}
