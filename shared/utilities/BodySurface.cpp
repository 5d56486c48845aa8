/*
 * Computes body surface from height and weight with a power formula that takes metres, hence the
 * factor 0.01.
 */
#include "utilities/BodySurface.h"

#include <cmath>

double DuBoisSurface(double heightCm, double weightKg)
{
    if (heightCm <= 0 || weightKg <= 0)
        return 0;
    return 0.202 * std::pow(heightCm * 0.01, 0.725) * std::pow(weightKg, 0.425);
}
