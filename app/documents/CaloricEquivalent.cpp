#include "documents/CaloricEquivalent.h"

#include <cmath>

namespace {

// kcal per litre of O2; index 0 is RQ 0.707, index i > 0 is RQ 0.70 + i / 100.
constexpr double CaloricEquivalents[CaloricEquivalentCount] = {
    4.686, 4.690, 4.702, 4.714, 4.724, 4.739, 4.752, 4.764, 4.776, 4.788, 4.801,
    4.813, 4.825, 4.838, 4.850, 4.862, 4.875, 4.887, 4.899, 4.911, 4.924, 4.936,
    4.948, 4.961, 4.973, 4.985, 4.998, 5.010, 5.022, 5.035, 5.047,
};

} // namespace

int CaloricEquivalentIndex(double rq)
{
    if (!(rq >= 0.0 && rq <= 2.0))
        return -1; // far outside the table (and no value at all), without an integer overflow
    const int index = int(std::trunc(100.0 * (rq + 0.005))) - 70;
    return index >= 0 && index < CaloricEquivalentCount ? index : -1;
}

double GetCaloricEquivalent(double rq)
{
    const int index = CaloricEquivalentIndex(rq);
    return index < 0 ? -1.0 : CaloricEquivalents[index];
}
