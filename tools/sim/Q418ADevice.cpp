/*
 * Parses bytes one at a time, so a command may arrive split over several calls; m_command holds
 * the opcode whose digits are being collected, 0 for none.
 */
#include "Q418ADevice.h"

#include <cstdlib>

// The treadmill never answers.
void CQ418ADevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& /*link*/)
{
    for (size_t i = 0; i < size; ++i) {
        std::uint8_t byte = data[i];
        // Opcodes are tested before digits, so a new one abandons a half-received number.
        if (byte == 0xA1) {
            ++m_resets;
            m_command = 0;
        } else if (byte == 0xA3 || byte == 0xA4) {
            m_command = byte;
            m_digits.clear();
        } else if (m_command) {
            m_digits.push_back(char(byte));
            if (m_digits.size() == 4) {
                (m_command == 0xA3 ? m_speed : m_grade) = std::atoi(m_digits.c_str());
                m_command = 0;
            }
        }
    }
}
