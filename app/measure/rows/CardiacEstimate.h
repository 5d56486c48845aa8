// Cardiac values estimated from the O2 uptake when no cardiac output was measured: the
// arterio-venous O2 difference grows linearly with the share of the peak O2 uptake (5.72 mL/100 mL
// at rest, 16.22 at the peak), and the Fick principle gives the cardiac output from it.
#pragma once

struct CardiacEstimate {
    double avDifference; // C(a-v)O2, mL O2 per 100 mL of blood
    double co;           // cardiac output, L/min
    double sv;           // stroke volume, mL
};

// From the O2 uptake (L/min) and heart rate (1/min) of one moment and the test's peak O2 uptake.
// Each value that cannot be computed (no peak uptake, no heart rate) is the no-value marker.
CardiacEstimate EstimateCardiac(double vo2, double hr, double vo2Peak);
