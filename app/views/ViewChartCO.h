// CViewChartCO: the cardiac-output test's chart in a window of its own, an online signal chart fixed
// on the CO2 fraction (FCO2) whatever its stored channel string holds. The test asks it for a full
// redraw when its first phase and its rebreathing phase start, so the live window starts clean.
#pragma once

#include "views/ViewChartOnLine.h"

class CViewChartCO : public CViewChartOnLine {
    DECLARE_DYNCREATE(CViewChartCO)
    DECLARE_MESSAGE_MAP()
public:
    // The channel string becomes FCO2 alone ('1' at channel 3, '0' elsewhere, at least four
    // characters), then the shown channels are read from it.
    void ParseParams() override;
    bool IsCardiacOutputChart() const override { return true; }
};
