// CChartParamInfo: the axis of one parameter on a chart: its current and default range, the step
// last chosen for its ticks, how it grows with the data, and the formatting of its labels (numbers,
// elapsed time, clock time).
#pragma once

#include "core/Object.h"
#include "core/String.h"

class CChartParamInfo : public CObject {
public:
    // Auto-scale bits.
    enum : int {
        ShrinkMinimum = 1,
        GrowMaximum = 2,
    };

    // Group -1, no auto-scaling, empty strings.
    CChartParamInfo() = default;
    CChartParamInfo(const CChartParamInfo&) = delete;
    CChartParamInfo& operator=(const CChartParamInfo&) = delete;
    ~CChartParamInfo() override = default;

    void SetAutoScaleMode(int mode) { m_nAutoScale = mode; }
    int GetAutoScaleMode() const { return m_nAutoScale; }

    // The largest "nice" step (1, 2, 5 x 10^k from 0.01 on; 1, 2, 5, 15, 30 x 60^k s for the time
    // parameters) that gives fewer than 'tickLimit' ticks over the current range; twice the range
    // with one tick when none does. The step is kept for FormatValue.
    double CalcAxisStep(int tickLimit, int& ticks);
    // The axis label of a value: elapsed time "m:ss" or "h:mm:ss" (index 1), clock time "h:mm:ss"
    // (index 2), otherwise a number with as many decimals as the kept step needs.
    CString FormatValue(double value) const { return FormatValueStep(value, m_dStep); }
    CString FormatValueStep(double value, double step) const;

    BYTE m_byIndex = 0;       // online parameter index 0..53
    int m_nGroup = -1;
    double m_dStep = 0.0;
    double m_dMax = 0.0;
    double m_dMin = 0.0;
    double m_dDefaultMax = 0.0;
    double m_dDefaultMin = 0.0;
    // Labels and units of an older list (string ids 3600, 3699 and 3799 + index); kept, not read.
    CString m_strName;
    CString m_strLabel;
    CString m_strUnit;

private:
    int m_nAutoScale = 0;
};
