/*
 * Turns flow and gas values into the raw words of a measuring card: the constructor hooks
 * NextSample to the card's readings, and it puts one whole sample into the channels.
 */
#include "SimCardMeasUnit.h"

#include <cmath>

namespace {

constexpr double kFlowStep = 1.0 / 102.4;
constexpr double kGasStep = 20.0 / 102.4;

} // namespace

CSimCardMeasUnit::CSimCardMeasUnit(CSimMeasuringCard& card) : m_card(card)
{
    m_card.OnReadingStart([this] { NextSample(); });
}

void CSimCardMeasUnit::SetFlows(std::vector<double> flows)
{
    // Never empty, as NextSample takes its index modulo the size.
    m_flows = flows.empty() ? std::vector<double>{0.0} : std::move(flows);
    m_next = 0;
}

void CSimCardMeasUnit::SetGases(double co2Percent, double o2Percent)
{
    m_co2 = GasWord(co2Percent);
    m_o2 = GasWord(o2Percent);
}

std::uint16_t CSimCardMeasUnit::FlowWord(double flow)
{
    const long steps = std::lround(std::fabs(flow) / kFlowStep);
    const std::uint16_t magnitude = std::uint16_t(steps > 0x7FFF ? 0x7FFF : steps);
    return std::uint16_t(magnitude | (flow < 0 ? 0x8000 : 0));
}

std::uint16_t CSimCardMeasUnit::GasWord(double percent)
{
    long steps = std::lround(percent / kGasStep);
    // Clamped to signed 12 bits, then masked: 5 % is 26 steps (0x01A), -1 % is -5 (0xFFB).
    steps = steps > 2047 ? 2047 : steps < -2048 ? -2048 : steps;
    return std::uint16_t(steps & 0x0FFF);
}

void CSimCardMeasUnit::NextSample()
{
    // A held reading leaves the flow list where it is too, so no flow is skipped.
    if (m_hold > 0) {
        --m_hold; // the card hands out the previous sample again
        return;
    }
    ++m_counter;
    const double flow = m_flows[m_next];
    m_next = (m_next + 1) % m_flows.size();
    m_card.SetChannels({m_counter, FlowWord(flow), 0, m_word3, 0, m_co2, m_o2, 0, 0});
}
