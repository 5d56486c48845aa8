// Ergosana P10 bicycle: lines of a letter and optionally three digits ended by CR. "W" sets the
// load; "B", "D" and "H" ask for the load, the pedal rate and the heart rate and are answered by
// the letter, three digits and CR; "S" and "F" start and end the remote mode.
#pragma once

#include "LineDevice.h"

class CErgosanaP10Device : public CLineDevice {
public:
    CErgosanaP10Device() : CLineDevice('\r') {}

    int m_load = 25;
    int m_pedalRate = 60;
    int m_heartRate = 80;
    bool m_remote = false;

protected:
    void OnLine(const std::string& line, ISimLink& link) override;
};
