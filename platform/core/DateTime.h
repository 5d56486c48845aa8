// COleDateTime and COleDateTimeSpan: a date-time as a day count (DATE) from 1899-12-30 with a status.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class COleDateTimeSpan;

class COleDateTime {
public:
    enum DateTimeStatus : LONG { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE value) : m_dt(value), m_status(valid) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
