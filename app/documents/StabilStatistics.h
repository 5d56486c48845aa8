// CStabilStatistics: how steady the inhaled mixture of a stabilised test was: the mean of the
// inspired O2, temperature and humidity over every result row, with the population standard
// deviation and that deviation in percent of the mean.
#pragma once

#include <array>
#include <functional>

class CStabilStatistics {
public:
    // Catalogue indices of the inspired values.
    enum Param { P_O2_IN = 37, P_TEMP_IN = 38, P_HMD_IN = 39 };
    struct Value {
        double mean = 0;
        double sd = 0;
        double relative = 0; // 100 x SD / mean; 0 when the mean is 0
    };

    // 'value' gives a row's catalogue value; 'rows' the number of rows.
    CStabilStatistics(const std::function<double(int row, int param)>& value, int rows);

    const Value& O2() const { return m_values[0]; }
    const Value& Temperature() const { return m_values[1]; }
    const Value& Humidity() const { return m_values[2]; }

private:
    std::array<Value, 3> m_values{};
};
