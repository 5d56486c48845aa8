/*
 * Handles single-letter commands: some change the stored state silently, others answer with a
 * value from it, and empty lines or unknown letters get no answer.
 */
#include "ErgosanaP10Device.h"

#include <cstdio>
#include <cstdlib>

void CErgosanaP10Device::OnLine(const std::string& line, ISimLink& link)
{
    if (line.empty())
        return;
    int value = 0;
    switch (line[0]) {
    case 'S':
    case 'F':
        m_remote = line[0] == 'S';
        return;
    case 'W':
        m_load = std::atoi(line.c_str() + 1);
        return;
    case 'B':
        value = m_load;
        break;
    case 'D':
        value = m_pedalRate;
        break;
    case 'H':
        value = m_heartRate;
        break;
    default:
        return;
    }
    char reply[8];
    // The modulo keeps the number within the fixed buffer: a load of 25 gives B025, 1200 gives
    // B200.
    std::snprintf(reply, sizeof(reply), "%c%03d\r", line[0], value % 1000);
    link.Reply(Bytes(reply));
}
