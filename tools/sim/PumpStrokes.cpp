/*
 * Produces a limited number of breaths, each with the volume computed from its stroke number, then
 * reports the end.
 */
#include "PumpStrokes.h"

#include <cmath>

namespace {
constexpr double kCountsPerLitre = 102.4;
} // namespace

std::uint16_t CPumpStrokes::Counts(int n) const
{
    double litres = m_options.litres * m_options.gain;
    if (!m_options.unevenness.empty())
        litres *= 1.0 + m_options.unevenness[size_t(n) % m_options.unevenness.size()];
    if (m_options.outlierEvery > 0 && n % m_options.outlierEvery == 0)
        litres *= m_options.outlierFactor;
    // With the default options stroke 0 is 3.0 x 1.003 = 3.009 litres, times 102.4 is 308.12, sent
    // as 308.
    return std::uint16_t(std::lround(litres * kCountsPerLitre));
}

bool CPumpStrokes::Next(UnitBreath& breath)
{
    if (m_next >= m_options.count)
        return false;
    breath = UnitBreath{};
    breath.volume = Counts(m_next++);
    breath.durationMs = m_options.strokeMs;
    return true;
}
