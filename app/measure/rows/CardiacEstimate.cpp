/*
 * Derives three values in a chain, each left at NO_VALUE when its input is missing.
 */
#include "measure/rows/CardiacEstimate.h"

#include "measure/rows/NoValue.h"

CardiacEstimate EstimateCardiac(double vo2, double hr, double vo2Peak)
{
    CardiacEstimate e{NO_VALUE, NO_VALUE, NO_VALUE};
    if (vo2Peak <= 0 || vo2 == NO_VALUE)
        return e;
    e.avDifference = 5.72 + 0.105 * (100.0 * vo2 / vo2Peak);
    if (e.avDifference <= 0)
        return e;
    // Uptake 2 of peak 4 gives a difference of 10.97 and an output of about 18.2.
    e.co = 100.0 * vo2 / e.avDifference;
    if (hr > 0)
        e.sv = 1000.0 * e.co / hr;
    return e;
}
