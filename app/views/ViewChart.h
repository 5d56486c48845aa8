// The chart views of a test window. CViewChart is the base of every chart; the test charts
// CViewChart1..4, the online signal charts, the flow-volume charts and the threshold charts derive
// from it. Each pane class is its own class because its name keys the view's settings.
#pragma once

#include "views/BaseFlowView.h"

class CViewChart : public CBaseFlowView {
    DECLARE_DYNCREATE(CViewChart)
public:
    CViewChart();

    // Width of the scrolling time window in seconds ("Scroll Range [sek.]" at construction).
    double m_dTimeWindow;
};

#define VAMBER_DECLARE_PANE(name, base)                                                                \
    class name : public base {                                                                         \
        DECLARE_DYNCREATE(name)                                                                        \
    };

VAMBER_DECLARE_PANE(CViewChart1, CViewChart)
VAMBER_DECLARE_PANE(CViewChart2, CViewChart)
VAMBER_DECLARE_PANE(CViewChart3, CViewChart)
VAMBER_DECLARE_PANE(CViewChart4, CViewChart)
