// A calibration pump of V litres on a flow sensor that reads k times the true volume: each stroke
// arrives as a breath of V x k (in counts of 1/102.4 L). The strokes are uneven by a repeating
// pattern of small deviations, and every so often one is an outlier (a stroke not pushed home).
#pragma once

#include "BreathSource.h"

#include <vector>

class CPumpStrokes : public IBreathSource {
public:
    struct Options {
        double litres = 3.0;
        double gain = 1.0;                             // what the sensor reads of one litre
        std::vector<double> unevenness{0.003, -0.003}; // relative deviations, repeating
        int outlierEvery = 0; // 0: none; else strokes 0, n, 2n, ... are outliers
        double outlierFactor = 0.8;
        int strokeMs = 3000;
        int count = 1000;                              // strokes before the pump stops
    };

    explicit CPumpStrokes(Options options) : m_options(std::move(options)) {}

    bool Next(UnitBreath& breath) override;

    // The counts of stroke 'n' (from 0), as the sensor sends them.
    std::uint16_t Counts(int n) const;

private:
    Options m_options;
    int m_next = 0;
};
