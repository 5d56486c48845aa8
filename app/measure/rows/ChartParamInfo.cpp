/*
 * Picks an axis's tick step from its range and keeps it in m_dStep, which sets the decimals of
 * number labels, so CalcAxisStep has to run before FormatValue.
 */
#include "measure/rows/ChartParamInfo.h"

#include <cmath>
#include <span>

namespace {

constexpr int ElapsedTimeIndex = 1;
constexpr int ClockTimeIndex = 2;

int DecimalsOfStep(double step)
{
    // A nonzero second decimal shows as a difference: 0.05 gives 5 against 0, while 0.5 gives 50
    // against 50.
    if (std::trunc(100 * step) != 10 * std::trunc(10 * step))
        return 2;
    if (std::trunc(10 * step) != 10 * std::trunc(step))
        return 1;
    return 0;
}

} // namespace

double CChartParamInfo::CalcAxisStep(int tickLimit, int& ticks)
{
    const bool time = m_byIndex == ElapsedTimeIndex || m_byIndex == ClockTimeIndex;
    static constexpr double TimeMultipliers[] = {1, 2, 5, 15, 30};
    static constexpr double NumberMultipliers[] = {1, 2, 5};
    const std::span<const double> multipliers = time ? std::span<const double>(TimeMultipliers)
                                                     : std::span<const double>(NumberMultipliers);
    double base = time ? 1.0 : 0.01;
    const double factor = time ? 60.0 : 10.0;
    const double range = m_dMax - m_dMin;
    while (base < range) {
        for (double m : multipliers) {
            // Candidates rise, so the first that fits is the smallest: range 100 with limit 6
            // rejects 10 (10 ticks) and takes 20 (5 ticks).
            const double n = std::trunc(range / (m * base));
            if (n < tickLimit) {
                ticks = int(n);
                return m_dStep = m * base;
            }
        }
        base *= factor;
    }
    // A range of 0 skips the loop and leaves a step of 0.
    ticks = 1;
    return m_dStep = 2 * range;
}

CString CChartParamInfo::FormatValueStep(double value, double step) const
{
    CString text;
    const int seconds = int(value);
    // Elapsed time gains its hours at 3600 s: 3599 gives "59:59", 3600 " 1:00:00".
    if (m_byIndex == ClockTimeIndex || (m_byIndex == ElapsedTimeIndex && value >= 3600))
        text.Format("%2d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    else if (m_byIndex == ElapsedTimeIndex)
        text.Format("%2d:%02d", seconds / 60, seconds % 60);
    else
        text.Format("%.*f", DecimalsOfStep(step), value);
    return text;
}
