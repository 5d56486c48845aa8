/*
 * Sets the load from a line with a number and answers three bare words from the public fields; any
 * other line is ignored.
 */
#include "Monark839Device.h"

#include <cstdio>
#include <cstdlib>

void CMonark839Device::OnLine(const std::string& received, ISimLink& link)
{
    std::string line = received;
    // Lines end at LF, so the CR before it is still attached and would defeat the exact
    // comparisons below.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.rfind("power ", 0) == 0) {
        m_load = std::atof(line.c_str() + 6);
        return;
    }
    double value = 0;
    const char* unit = nullptr;
    if (line == "power") {
        value = m_load;
        unit = " W";
    } else if (line == "pedal") {
        value = m_pedalRate;
        unit = " R";
    } else if (line == "pulse") {
        value = m_heartRate;
        unit = " P";
    } else {
        return;
    }
    char reply[40];
    std::snprintf(reply, sizeof(reply), "%s: %.1f%s\n", line.c_str(), value, unit);
    link.Reply(Bytes(reply));
}
