#include "T2000Device.h"

#include <cstdlib>

void CT2000Device::OnLine(const std::string& line, ISimLink& link)
{
    if (line.empty())
        return;
    int value = std::atoi(line.c_str() + 1);
    switch (line[0]) {
    case 'B':
        m_remote = true;
        break;
    case 'S':
        m_speed = value;
        break;
    case 'G':
        m_grade = value;
        break;
    default:
        return;
    }
    link.Reply(Bytes(line + "\r"));
}
