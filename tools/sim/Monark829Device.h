// Monark 829 bicycle: lines ended by CR. "P" and a number sets the load, "F" the F value; "B2"
// confirms; "U0", "G0" and "G1" start the remote mode (answered by "829"); "?P", "?S", "?0H" and
// "?F" ask for load, pedal rate, heart rate and F and are answered by the number and CR.
#pragma once

#include "LineDevice.h"

class CMonark829Device : public CLineDevice {
public:
    CMonark829Device() : CLineDevice('\r') {}

    int m_load = 0;
    int m_pedalRate = 55;
    int m_heartRate = 95;
    int m_f = 0;
    int m_confirmed = 0;

protected:
    void OnLine(const std::string& line, ISimLink& link) override;
};
