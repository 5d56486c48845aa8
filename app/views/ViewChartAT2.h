// CViewChartAT2: the V-slope chart, below left among the threshold charts. It plots VCO2 and RER
// against VO2 as points of the exercise rows (VE against VCO2 in RCP mode) and shows, at the
// threshold cursor, a vertical line and the two regression lines of VCO2 on VO2 below and above
// the cursor row as inverted bands.
#pragma once

#include "views/ThresholdPointChart.h"

#include "ui/Gdi.h"

class CViewChartAT2 : public CThresholdPointChart {
    DECLARE_DYNCREATE(CViewChartAT2)
public:
    // The base's, then the V-slope plot in place of the stored curves.
    void OnInitialUpdate() override;

    // RER (parameter 7) out of or back into the curves; the report prints the V-slope box without it.
    void HideRER();
    void ShowRER();

    CRgn m_rgnLowerBand;
    CRgn m_rgnUpperBand;

protected:
    // VCO2 and RER against VO2, or VE against VCO2 in RCP mode.
    void ShowVSlopePlot(BOOL rcpMode);
    void SelectRER(BOOL selected);
};
