// The DuBois body surface, which every "per m^2" value of the system refers to.
#pragma once

#include <cmath>

// m^2 from the height in cm and the weight in kg; 0 when either is not positive.
inline double DuBoisBodySurface(double heightCm, double weightKg)
{
    if (heightCm <= 0 || weightKg <= 0)
        return 0;
    return 0.202 * std::pow(heightCm * 0.01, 0.725) * std::pow(weightKg, 0.425);
}
