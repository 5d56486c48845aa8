/*
 * Collects bytes into a line across calls and passes it on at the terminator, after OnByte has had
 * first claim on each other byte.
 */
#include "LineDevice.h"

void CLineDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    for (size_t i = 0; i < size; ++i) {
        std::uint8_t byte = data[i];
        if (byte == m_terminator) {
            if (!m_overlong)
                OnLine(m_line, link);
            m_line.clear();
            m_overlong = false;
        } else if (!OnByte(byte, link)) {
            if (m_line.size() < kMaxLine)
                m_line.push_back(char(byte));
            else
                m_overlong = true;
        }
    }
}
