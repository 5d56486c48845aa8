/*
 * Takes ESC and the byte handed over after it before they can enter a line, because the greeting
 * has no terminator, and handles the other commands as whole lines.
 */
#include "KTR90Device.h"

#include <cstdlib>

bool CKTR90Device::OnByte(std::uint8_t byte, ISimLink& link)
{
    if (byte == 0x1B) {
        m_escape = true;
        return true;
    }
    if (!m_escape)
        return false;
    m_escape = false;
    if (byte == 'm')
        ReplyLoad(link);
    return true;
}

void CKTR90Device::OnLine(const std::string& line, ISimLink& link)
{
    if (line == "S")
        m_remote = true;
    else if (line == "m")
        ReplyLoad(link);
    else if (line.size() == 4 && line[0] == 'W')
        m_load = std::atoi(line.c_str() + 1);
}
