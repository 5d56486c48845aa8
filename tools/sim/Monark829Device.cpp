/*
 * Matches a line against the known commands, stores set values in the public fields and answers
 * queries from them; an unknown line gets no reply.
 */
#include "Monark829Device.h"

#include <cstdlib>

void CMonark829Device::OnLine(const std::string& line, ISimLink& link)
{
    int value = 0;
    if (line == "U0" || line == "G0" || line == "G1") {
        link.Reply(Bytes("829\r"));
        return;
    }
    if (line == "B2") {
        ++m_confirmed;
        return;
    }
    if (line.size() > 1 && line[0] == 'P') {
        // Reading starts at the second character, so "P125" gives 125; text that is no number
        // gives 0.
        m_load = std::atoi(line.c_str() + 1);
        return;
    }
    if (line.size() > 1 && line[0] == 'F') {
        m_f = std::atoi(line.c_str() + 1);
        return;
    }
    if (line == "?P")
        value = m_load;
    else if (line == "?S")
        value = m_pedalRate;
    else if (line == "?0H")
        value = m_heartRate;
    else if (line == "?F")
        value = m_f;
    else
        return;
    link.Reply(Bytes(std::to_string(value) + "\r"));
}
