/*
 * Computes each parameter's mean and deviation from running sums of the values and their squares;
 * without rows the results stay 0.
 */
#include "documents/StabilStatistics.h"

#include <algorithm>
#include <cmath>

CStabilStatistics::CStabilStatistics(const std::function<double(int row, int param)>& value, int rows)
{
    const int params[3] = {P_O2_IN, P_TEMP_IN, P_HMD_IN};
    if (rows <= 0)
        return;
    for (size_t i = 0; i < 3; ++i) {
        double sum = 0, squares = 0;
        for (int r = 0; r < rows; ++r) {
            const double x = value(r, params[i]);
            sum += x;
            squares += x * x;
        }
        Value& v = m_values[i];
        v.mean = sum / rows;
        // Values 20 and 22 give sqrt(442 - 441) = 1. Rounding can make the difference slightly
        // negative for steady values, and the square root would then be NaN.
        v.sd = std::sqrt(std::max(0.0, squares / rows - v.mean * v.mean));
        v.relative = v.mean != 0 ? 100 * v.sd / v.mean : 0;
    }
}
