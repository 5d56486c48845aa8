/*
 * Runs a three-state parser whose state outlives the call, so a command may arrive split anywhere.
 * The value map is both the storage and the list of accepted letters.
 */
#include "Q418CDevice.h"

#include <cctype>

void CQ418CDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    for (size_t i = 0; i < size; ++i) {
        std::uint8_t byte = data[i];
        switch (m_state) {
        case State::Idle:
            if (byte == 0x1B)
                m_state = State::Letter;
            break;
        case State::Letter: {
            m_letter = char(byte);
            // Unknown letters and queries end the command here; only an accepted capital moves on
            // to Value.
            m_state = State::Idle;
            char capital = char(std::toupper(std::uint8_t(m_letter)));
            if (!m_values.count(capital))
                break;
            if (m_letter == capital)
                m_state = State::Value;
            else
                link.Reply({std::uint8_t(m_letter), m_values[capital]});
            break;
        }
        case State::Value:
            m_values[m_letter] = byte;
            m_state = State::Idle;
            link.Reply({'\r'});
            break;
        }
    }
}
