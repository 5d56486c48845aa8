// CAmbientSensor: the ambient conditions sensor on a serial port (9600 Bd, 8N1): the request '1'
// is answered by 11 bytes "PP HH-TT " CR LF, the pressure code P (pressure = 1118 - P hPa), the
// relative humidity in % and the temperature in half degrees, each as two hexadecimal digits,
// with '-' before a temperature below zero.
#pragma once

#include "core/Types.h"

struct AmbientReading {
    int temperature = 0; // degC
    int pressure = 0;    // hPa
    int humidity = 0;    // %
};

class CAmbientSensor {
public:
    static constexpr int kReplySize = 11;
    static constexpr BYTE kRequest = 0x31;

    // The values of a reply; FALSE unless it has the form above.
    static BOOL ParseReply(const BYTE* reply, int size, AmbientReading& reading);
    // One reading on COM 'port'. With 'messages' a failure is shown: the port's own error text,
    // or message 16022 for a reply of the wrong form.
    static BOOL Read(int port, BOOL messages, AmbientReading& reading);
};
