// Monark 839 bicycle: lines ended by CR LF; "power N" sets the load; "power", "pedal" and "pulse"
// ask for a value and are answered by a line of the form "power: 125.0 W" ended by LF.
#pragma once

#include "LineDevice.h"

class CMonark839Device : public CLineDevice {
public:
    CMonark839Device() : CLineDevice('\n') {}

    double m_load = 0;
    double m_pedalRate = 60;
    double m_heartRate = 90;

protected:
    void OnLine(const std::string& line, ISimLink& link) override;
};
