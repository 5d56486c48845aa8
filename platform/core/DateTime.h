// COleDateTime and COleDateTimeSpan: a date-time as a day count (DATE) from 1899-12-30 with a status.
//
// The DATE value counts days from 1899-12-30 00:00. Its integer part is the day and its fraction the
// time of day, measured forwards from midnight even for days before 1899-12-30, where the value is
// negative: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00. Arithmetic and comparison therefore go
// through a continuous day axis, never through the raw DATE. Valid dates run from 100-01-01 to
// 9999-12-31; a date is split into parts after rounding to the nearest second.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <ctime>

// A date and time of day in parts, as date pickers exchange them. wDayOfWeek is 0 for Sunday.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// A length of time in days, with a status like COleDateTime's.
class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus : LONG { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double days);
    COleDateTimeSpan(LONG days, int hours, int minutes, int seconds);

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);

    // Whole units in the span, truncated toward zero after a nudge of 1/172800 (half a second in
    // days) away from zero that absorbs the rounding error of subtracting dates: whole hours are
    // truncate(days x 24 + 1/172800), so 10:00:05 - 10:00:00 is 5 seconds, not 4.
    double GetTotalDays() const;
    double GetTotalHours() const;
    double GetTotalMinutes() const;
    double GetTotalSeconds() const;
    // The span's whole seconds (GetTotalSeconds) split into days and the hours (0..23), minutes and
    // seconds (0..59) of the rest; all negative for a negative span.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    // A null operand makes the result null, else an invalid one makes it invalid.
    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }

    // Equal spans have the same status and length; the order compares the lengths.
    bool operator==(const COleDateTimeSpan& other) const;
    bool operator!=(const COleDateTimeSpan& other) const { return !(*this == other); }
    bool operator<(const COleDateTimeSpan& other) const { return m_span < other.m_span; }
    bool operator>(const COleDateTimeSpan& other) const { return m_span > other.m_span; }
    bool operator<=(const COleDateTimeSpan& other) const { return m_span <= other.m_span; }
    bool operator>=(const COleDateTimeSpan& other) const { return m_span >= other.m_span; }

    double m_span = 0.0;
    DateTimeSpanStatus m_status = valid;

private:
    LONGLONG WholeSeconds() const;
    void CheckRange();
};

class COleDateTime {
public:
    enum DateTimeStatus : LONG { valid = 0, invalid = 1, null = 2 };

    // Valid, at 1899-12-30 00:00:00.
    COleDateTime() = default;
    // Invalid when the value lies outside 100-01-01 .. 9999-12-31 (or is not a number).
    COleDateTime(DATE value);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& time);

    // The local date and time, to the second.
    static COleDateTime GetCurrentTime();
    // Local date and time of a host time stamp; invalid when it has none in the valid range.
    static COleDateTime FromTimeT(std::time_t time);
    // The calendar fields of 'time' (tm_year from 1900, tm_mon from 0); a leap second counts as 59.
    static COleDateTime FromTm(const std::tm& time);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }
    COleDateTime& operator=(DATE value) { return *this = COleDateTime(value); }

    // Each returns 0 and makes the date valid, or returns non-zero and makes it invalid (value 0)
    // when a part is out of range: years 100..9999, a real calendar day, 0..23 h, 0..59 min and s.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // The time of day on 1899-12-30, the zero day.
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    // Parts after rounding to the nearest second; -1 for a date that is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // False, leaving the output alone, for a date that is not valid (or, for time_t, one the host
    // cannot represent in local time).
    bool GetAsSystemTime(SYSTEMTIME& time) const;
    bool GetAsTm(std::tm& time) const;
    bool GetAsTimeT(std::time_t& time) const;

    // A null operand makes the result null, else an invalid one (or a result out of range) invalid.
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    // Equal dates have the same status and moment; the order is the order in time.
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    // The date as strftime would write it, with English names whatever the user's locale:
    // %a %A %b %B %c %d %H %I %j %m %M %p %S %w %x %X %y %Y %%. The '#' flag (%#d, %#H, ...) drops
    // leading zeros; %#x and %#c give the long date ("Wednesday, March 3, 2004"). An unknown code is
    // copied as it stands. A null date gives an empty text, an invalid one "Invalid DateTime".
    CString Format(const char* format) const;
    // "3/3/2004 9:05:07 AM"; only the date when the time is midnight, only the time on the zero day.
    CString Format() const;

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

// A DATE on a continuous day axis and back: before 1899-12-30 the fraction of a DATE counts forwards
// from the start of its (negative) day, so -1.25 (1899-12-29 06:00) lies at -0.75.
double DateToContinuous(DATE value);
DATE ContinuousToDate(double x);
