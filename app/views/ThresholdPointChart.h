// CThresholdPointChart: what the two lower threshold charts share. Both plot the exercise rows as
// point markers with a marker after each legend name, and both show the threshold cursor's row as
// a vertical line inverted on the screen.
#pragma once

#include "views/ViewChart.h"

class CThresholdPointChart : public CViewChart {
    DECLARE_DYNCREATE(CThresholdPointChart)
public:
    // Where the cursor rectangle rests when no cursor line is shown.
    static constexpr RECT HiddenCursor{5000, 5000, 5010, 5010};

    // The cursor line now on the screen (logical units), HiddenCursor when none.
    CRect m_rcCursor{HiddenCursor};

protected:
    // Shows parameter x against the given curves (catalogue indexes; those not above 0 are none).
    void ShowPlot(int x, std::initializer_list<int> curves);
};
