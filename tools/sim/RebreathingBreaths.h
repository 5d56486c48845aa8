// The breaths of a patient who rebreathes from a bag while a control output of the lab says so (the
// cardiac-output test's gas sensor, switched on for each rebreathing phase): the expired CO2 of each
// rebreathed breath comes halfway closer to the mixed-venous CO2, which lies above the end-tidal CO2
// of the breaths before the phase. Between phases the breaths are the source's own.
#pragma once

#include "BreathSource.h"

#include <functional>
#include <memory>

class CRebreathingBreaths : public IBreathSource {
public:
    // Mixed-venous CO2 over the end-tidal CO2 of the free breaths.
    static constexpr double kVenousShare = 1.3;
    // The share of the way to the mixed-venous CO2 that each rebreathed breath goes.
    static constexpr double kApproach = 0.5;
    // Weight of a free breath in the running mean of the end-tidal CO2.
    static constexpr double kEndTidalWeight = 0.2;

    CRebreathingBreaths(std::shared_ptr<IBreathSource> breaths, std::function<bool()> rebreathing)
        : m_breaths(std::move(breaths)), m_rebreathing(std::move(rebreathing))
    {
    }

    bool Next(UnitBreath& breath) override;

private:
    std::shared_ptr<IBreathSource> m_breaths;
    std::function<bool()> m_rebreathing;
    double m_dEndTidal = 0; // % of the last free breath
    double m_dCO2 = -1;     // % of the last rebreathed breath, -1 outside a phase
};
