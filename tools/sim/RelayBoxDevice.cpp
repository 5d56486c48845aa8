/*
 * Collects received bytes and carries out each complete command, in one of two protocols chosen at
 * construction; both change outputs through Switch.
 */
#include "RelayBoxDevice.h"

#include "EchoChecksumDevice.h"

void CRelayBoxDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    m_pending.insert(m_pending.end(), data, data + size);
    Handle(link);
}

void CRelayBoxDevice::Handle(ISimLink& link)
{
    while (!m_pending.empty()) {
        const std::uint8_t first = m_pending[0];
        if (m_attached) {
            // Byte 0x36 gives 27 - 27 = 0 and, its low bit being clear, switches output 0 on; 0x37
            // switches it off.
            const int output = (first >> 1) - 27;
            if (output >= 0 && output < 16) {
                Switch(output, !(first & 1));
                link.Reply({first});
            }
            m_pending.erase(m_pending.begin());
            continue;
        }
        const size_t length = first == 0x38 ? 5 : first == 0x39 ? 4 : 0;
        if (length == 0) { // not the start of a command: dropped
            m_pending.erase(m_pending.begin());
            continue;
        }
        // The incomplete command stays in m_pending until a later call brings the rest.
        if (m_pending.size() < length)
            return;
        const bool sumRight = CEchoChecksumDevice::Sum(m_pending.data(), length - 1) == m_pending[length - 1];
        const std::uint8_t index = m_pending[2];
        if (sumRight && first == 0x38 && index < 16) {
            Switch(index, m_pending[3] == 1);
            link.Reply({0x38});
        } else if (sumRight && first == 0x39 && index < 3) {
            link.Reply({m_inputs[index], 0x39});
        }
        // The whole command goes even when its sum or index was refused, so its remaining bytes
        // are not taken for a new start.
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(length));
    }
}

void CRelayBoxDevice::Switch(int output, bool on)
{
    // The callback runs before the state is stored, so Output still gives the old value inside it.
    if (m_onSwitch)
        m_onSwitch(output, on);
    m_outputs[size_t(output)] = on;
}
