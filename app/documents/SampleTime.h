// CSampleTime: a time stamp as the measuring unit's clock gives it: hours, minutes, seconds and the
// fraction of a second in units of 1/255 s.
#pragma once

#include "core/Types.h"

class CSampleTime {
public:
    CSampleTime() = default;
    CSampleTime(BYTE hours, BYTE minutes, BYTE seconds, BYTE fraction)
        : m_nHours(hours), m_nMinutes(minutes), m_nSeconds(seconds), m_nFraction(fraction)
    {
    }

    BYTE m_nHours = 0;
    BYTE m_nMinutes = 0;
    BYTE m_nSeconds = 0;
    BYTE m_nFraction = 0; // 1/255 s
};
