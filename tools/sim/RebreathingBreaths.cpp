#include "RebreathingBreaths.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGasStep = 0.05; // % per step of the unit's CO2 byte

std::uint8_t Steps(double percent)
{
    return std::uint8_t(std::clamp(std::lround(percent / kGasStep), 0L, 255L));
}

} // namespace

bool CRebreathingBreaths::Next(UnitBreath& breath)
{
    if (!m_breaths->Next(breath))
        return false;
    if (!m_rebreathing()) {
        // The end-tidal byte is in whole percent (a short frame has none: the expired CO2 stands in);
        // a running mean smooths its steps.
        const double endTidal = breath.endTidalCo2 > 0 ? breath.endTidalCo2 : breath.co2 * kGasStep;
        m_dEndTidal = m_dEndTidal > 0 ? m_dEndTidal + (endTidal - m_dEndTidal) * kEndTidalWeight : endTidal;
        m_dCO2 = -1;
        return true;
    }
    const double venous = kVenousShare * m_dEndTidal;
    if (m_dCO2 < 0)
        m_dCO2 = breath.co2 * kGasStep;
    m_dCO2 += (venous - m_dCO2) * kApproach;
    breath.co2 = Steps(m_dCO2);
    breath.endTidalCo2 = std::uint8_t(std::clamp(std::lround(m_dCO2), 0L, 255L));
    return true;
}
