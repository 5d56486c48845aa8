// GE T2000 treadmill: lines of a letter and four digits ended by CR ("B" alone starts the remote
// mode); every line is answered with its echo and CR.
#pragma once

#include "LineDevice.h"

class CT2000Device : public CLineDevice {
public:
    CT2000Device() : CLineDevice('\r') {}

    int m_speed = 0; // hundredths of a mile per hour
    int m_grade = 0; // hundredths of a percent
    bool m_remote = false;

protected:
    void OnLine(const std::string& line, ISimLink& link) override;
};
