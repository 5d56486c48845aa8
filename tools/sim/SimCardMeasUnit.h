// A measurement unit behind the simulated measuring card: every reading of the card hands out the
// unit's next sample. Word 0 counts the samples, word 1 carries the flow in sign and magnitude
// (steps of 1/102.4 L/s), word 3 a constant, words 5 and 6 the CO2 and O2 channels (steps of
// 20/102.4 %, as 12-bit values).
#pragma once

#include "SimMeasuringCard.h"

#include <cstdint>
#include <vector>

class CSimCardMeasUnit {
public:
    // Hooks itself to 'card' (which must outlive it).
    explicit CSimCardMeasUnit(CSimMeasuringCard& card);

    // Flows (L/s) of the next samples, taken in turn and over again.
    void SetFlows(std::vector<double> flows);
    void SetGases(double co2Percent, double o2Percent);
    void SetWord3(std::uint16_t value) { m_word3 = value; }
    // The next 'readings' readings repeat the last sample's counter.
    void HoldCounter(int readings) { m_hold = readings; }
    std::uint16_t Counter() const { return m_counter; }

    // The raw words of a flow and of a gas channel.
    static std::uint16_t FlowWord(double flow);
    static std::uint16_t GasWord(double percent);

private:
    void NextSample();

    CSimMeasuringCard& m_card;
    std::vector<double> m_flows{0.0};
    size_t m_next = 0;
    std::uint16_t m_word3 = 0;
    std::uint16_t m_co2 = 0;
    std::uint16_t m_o2 = 0;
    std::uint16_t m_counter = 0;
    int m_hold = 0;
};
