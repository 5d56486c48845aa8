/*
 * Turns DATE day counts into calendar parts and text and back, and does arithmetic on dates and
 * spans. Reading goes through Split, which rounds to the second and feeds the getters, the struct
 * conversions and the formatter; writing goes through Compose, which checks the parts before
 * joining them. Adding, subtracting and comparing dates first move the raw value onto the
 * continuous axis, and a sum is moved back to a DATE. A status travels beside each value: Combine
 * settles it for two operands, and the part readers refuse a date that is not valid.
 */
#include "core/DateTime.h"

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono;

constexpr double kSecondsPerDay = 86400.0;
// Days from 1970-01-01 (the host's epoch) to 1899-12-30 (DATE 0).
constexpr long kDateEpoch = -25569;
// DATE days of 100-01-01 and 9999-12-31.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;
// Half a second in days: the nudge a span gets before it is truncated to whole units.
constexpr double kHalfSecond = 0.5 / kSecondsPerDay;
constexpr const char* kInvalidText = "Invalid DateTime";

// Indexed by Parts::dayOfWeek, so Sunday must stay first. The short forms %a and %b are the first
// three letters of these names and of the months below.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// A date split into calendar parts; dayOfWeek 0 is Sunday, dayOfYear 1 is 1 January.
struct Parts {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// The integer part of a DATE names its day, so a value is in range when that day is.
bool InRange(DATE value) { return value > kFirstDay - 1.0 && value < kLastDay + 1.0; }


// Splits by truncating to the day and turning the rest into seconds. For -1.25 the day is -1
// (1899-12-29) and the rest 0.25, which gives 21600 seconds or 06:00. On false, p is left unset.
bool Split(DATE value, Parts& p)
{
    if (!InRange(value))
        return false;
    double day = std::trunc(value);
    long long days = static_cast<long long>(day);
    // The absolute value is needed because the fraction of a negative DATE still counts forwards
    // from midnight.
    long long seconds = std::llround(std::fabs(value - day) * kSecondsPerDay);
    if (seconds >= 86400) { // rounding reached midnight: the next day
        ++days;
        seconds -= 86400;
    }
    sys_days date{std::chrono::days{days + kDateEpoch}};
    year_month_day ymd{date};
    // Rounding can carry the last half second of 9999-12-31 into the year 10000, which InRange
    // could not see beforehand. Such a date has no parts even though its status is valid.
    if (int(ymd.year()) > 9999)
        return false;
    p.year = int(ymd.year());
    p.month = int(unsigned(ymd.month()));
    p.day = int(unsigned(ymd.day()));
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    p.dayOfWeek = int(weekday{date}.c_encoding());
    p.dayOfYear = int((date - sys_days{ymd.year() / January / 1}).count()) + 1;
    return true;
}

// The inverse of Split. On failure value is left as it was, so the caller has to reset it.
bool Compose(int year, int month, int day, int hour, int minute, int second, DATE& value)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}};
    // The checks above let 30 February or 31 April through; the calendar refuses them here.
    if (!ymd.ok())
        return false;
    double days = double(sys_days{ymd}.time_since_epoch().count() - kDateEpoch);
    double time = (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    // The time moves the value away from zero on either side: 1899-12-29 06:00 is day -1 and time
    // 0.25, hence -1.25. Adding it to a negative day would give -0.75, which reads back as 18:00
    // on 1899-12-30.
    value = days >= 0.0 ? days + time : days - time;
    return true;
}

// The status of a result from its operands: null wins over invalid, invalid over valid.
template <typename Status>
Status Combine(Status a, Status b)
{
    // The numbers 1 and 2 stand for invalid and null in both status enums, which must keep the
    // same numbering: the date operators also cast one enum to the other.
    if (a == Status(2) || b == Status(2))
        return Status(2);
    return a == Status(1) || b == Status(1) ? Status(1) : Status(0);
}

std::string Number(int value, int width, bool noZeros)
{
    std::string s = std::to_string(value);
    if (!noZeros && int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

// Declared ahead because Field and FormatParts call each other: %c, %x and %X expand to further
// formats. The recursion ends because those expansions never lead back to the code that started
// them.
std::string FormatParts(const char* format, const Parts& p);

std::string Field(char code, bool noZeros, const Parts& p)
{
    switch (code) {
    case 'a': return std::string(kDayNames[p.dayOfWeek], 3);
    case 'A': return kDayNames[p.dayOfWeek];
    case 'b': return std::string(kMonthNames[p.month - 1], 3);
    case 'B': return kMonthNames[p.month - 1];
    case 'c': return noZeros ? FormatParts("%#x, %H:%M:%S", p) : FormatParts("%m/%d/%y %H:%M:%S", p);
    case 'd': return Number(p.day, 2, noZeros);
    case 'H': return Number(p.hour, 2, noZeros);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'I': return Number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, noZeros);
    case 'j': return Number(p.dayOfYear, 3, noZeros);
    case 'm': return Number(p.month, 2, noZeros);
    case 'M': return Number(p.minute, 2, noZeros);
    case 'p': return p.hour < 12 ? "AM" : "PM";
    case 'S': return Number(p.second, 2, noZeros);
    case 'w': return Number(p.dayOfWeek, 1, noZeros);
    case 'x': return noZeros ? FormatParts("%A, %B %#d, %Y", p) : FormatParts("%m/%d/%y", p);
    case 'X': return FormatParts("%H:%M:%S", p);
    case 'y': return Number(p.year % 100, 2, noZeros);
    // A width of 1 means no padding, so the year 100 is written "100".
    case 'Y': return Number(p.year, 1, noZeros);
    case '%': return "%";
    default: return std::string(noZeros ? "%#" : "%") + code;
    }
}

std::string FormatParts(const char* format, const Parts& p)
{
    std::string out;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        bool noZeros = f[1] == '#';
        if (noZeros)
            ++f;
        // Stopping here keeps the step below from moving past the terminating null.
        if (f[1] == '\0') { // a lone '%' at the end stays as written
            out += noZeros ? "%#" : "%";
            break;
        }
        out += Field(*++f, noZeros, p);
    }
    return out;
}

// The nudge is added after scaling, so it is about 0.0000058 of whichever unit is asked for. Five
// seconds that subtraction left as 4.9999999 become 5.0000057 and truncate to 5; copysign makes
// -4.9999999 give -5 in the same way.
double WholeUnits(double days, double unitsPerDay)
{
    return std::trunc(days * unitsPerDay + std::copysign(kHalfSecond, days));
}

// Parts of a date that is valid and in range.
bool SplitValid(const COleDateTime& date, Parts& p)
{
    return date.m_status == COleDateTime::valid && Split(date.m_dt, p);
}

// Each part of a date that is not valid reads as -1.
int Part(const COleDateTime& date, int Parts::*part)
{
    Parts p;
    return SplitValid(date, p) ? p.*part : -1;
}

// 'format' null picks the default form by what the value holds.
CString FormatDate(const COleDateTime& date, const char* format)
{
    if (date.m_status == COleDateTime::null)
        return CString();
    Parts p;
    if (!SplitValid(date, p))
        return CString(kInvalidText);
    if (!format) {
        // The zero day stands for "no date", so only its time is shown, midnight included: the
        // default date prints "12:00:00 AM".
        bool zeroDay = p.year == 1899 && p.month == 12 && p.day == 30;
        bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
        format = zeroDay ? "%#I:%M:%S %p" : midnight ? "%#m/%#d/%Y" : "%#m/%#d/%Y %#I:%M:%S %p";
    }
    return CString(FormatParts(format, p));
}

} // namespace

// ---- COleDateTimeSpan ----

COleDateTimeSpan::COleDateTimeSpan(double days) : m_span(days) { CheckRange(); }

COleDateTimeSpan::COleDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds)
{
    // Summed in seconds so that whole seconds stay exact before the one division.
    m_span = (days * kSecondsPerDay + hours * 3600.0 + minutes * 60.0 + seconds) / kSecondsPerDay;
    // CheckRange can only set invalid, so valid has to be set before it; otherwise a reused span
    // would keep its old status.
    m_status = valid;
    CheckRange();
}

// A span longer than the whole range of dates has no meaning; nor has one that is not a number.
void COleDateTimeSpan::CheckRange()
{
    // Written as a negated "<=" because a comparison with a NaN is false, which makes a NaN
    // invalid as well. The limit works out at 3615900 days.
    if (!(std::fabs(m_span) <= kLastDay - kFirstDay + 1.0))
        m_status = invalid;
}

double COleDateTimeSpan::GetTotalDays() const { return WholeUnits(m_span, 1.0); }
double COleDateTimeSpan::GetTotalHours() const { return WholeUnits(m_span, 24.0); }
double COleDateTimeSpan::GetTotalMinutes() const { return WholeUnits(m_span, 24.0 * 60.0); }
double COleDateTimeSpan::GetTotalSeconds() const { return WholeUnits(m_span, kSecondsPerDay); }

// The four parts below share this one rounded total, so they always add up to it: 93785 seconds
// are 1 day, 2 hours, 3 minutes and 5 seconds. Since integer division truncates toward zero,
// -93785 gives -1, -2, -3 and -5.
LONGLONG COleDateTimeSpan::WholeSeconds() const { return static_cast<LONGLONG>(GetTotalSeconds()); }
LONG COleDateTimeSpan::GetDays() const { return LONG(WholeSeconds() / 86400); }
LONG COleDateTimeSpan::GetHours() const { return LONG(WholeSeconds() / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return LONG(WholeSeconds() / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return LONG(WholeSeconds() % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan result(m_span + other.m_span);
    // The constructor has already checked the length of the sum. Its verdict stands when both
    // operands are valid; otherwise their combined status replaces it.
    if (DateTimeSpanStatus status = Combine(m_status, other.m_status); status != valid)
        result.m_status = status;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const { return *this + -other; }

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    COleDateTimeSpan result(-m_span);
    result.m_status = m_status;
    return result;
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& other) const
{
    return m_status == other.m_status && m_span == other.m_span;
}

// ---- COleDateTime ----

COleDateTime::COleDateTime(DATE value) : m_dt(value), m_status(InRange(value) ? valid : invalid) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime() { return FromTimeT(std::time(nullptr)); }

// A time stamp the host cannot convert gives an invalid date with value 0; one outside the years
// 100 to 9999 is turned down later, by Compose.
COleDateTime COleDateTime::FromTimeT(std::time_t time)
{
    std::tm local{};
    if (!localtime_r(&time, &local)) {
        COleDateTime result;
        result.m_status = invalid;
        return result;
    }
    return FromTm(local);
}

COleDateTime COleDateTime::FromTm(const std::tm& time)
{
    return COleDateTime(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min,
                        time.tm_sec == 60 ? 59 : time.tm_sec);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (Compose(year, month, day, hour, minute, second, m_dt)) {
        m_status = valid;
    } else {
        // Compose leaves m_dt alone when it fails, so the old value is cleared here rather than
        // kept under an invalid status.
        m_dt = 0.0;
        m_status = invalid;
    }
    return m_status;
}

int COleDateTime::GetYear() const { return Part(*this, &Parts::year); }
int COleDateTime::GetMonth() const { return Part(*this, &Parts::month); }
int COleDateTime::GetDay() const { return Part(*this, &Parts::day); }
int COleDateTime::GetHour() const { return Part(*this, &Parts::hour); }
int COleDateTime::GetMinute() const { return Part(*this, &Parts::minute); }
int COleDateTime::GetSecond() const { return Part(*this, &Parts::second); }
int COleDateTime::GetDayOfYear() const { return Part(*this, &Parts::dayOfYear); }

int COleDateTime::GetDayOfWeek() const
{
    int day = Part(*this, &Parts::dayOfWeek);
    // Parts counts Sunday as 0 but callers get 1, and the -1 for a date without parts must not be
    // shifted to 0.
    return day < 0 ? -1 : day + 1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const
{
    Parts p;
    if (!SplitValid(*this, p))
        return false;
    // The values follow the member order of SYSTEMTIME, where the day of the week comes before the
    // day. Milliseconds are 0 because Split rounds to whole seconds.
    time = SYSTEMTIME{WORD(p.year),  WORD(p.month),  WORD(p.dayOfWeek), WORD(p.day),
                      WORD(p.hour), WORD(p.minute), WORD(p.second),    0};
    return true;
}

bool COleDateTime::GetAsTm(std::tm& time) const
{
    Parts p;
    if (!SplitValid(*this, p))
        return false;
    time = std::tm{};
    time.tm_year = p.year - 1900;
    time.tm_mon = p.month - 1;
    time.tm_mday = p.day;
    time.tm_hour = p.hour;
    time.tm_min = p.minute;
    time.tm_sec = p.second;
    time.tm_wday = p.dayOfWeek;
    time.tm_yday = p.dayOfYear - 1;
    time.tm_isdst = -1; // let the host decide for local time
    return true;
}

bool COleDateTime::GetAsTimeT(std::time_t& time) const
{
    std::tm local;
    if (!GetAsTm(local))
        return false;
    // mktime answers -1 both for failure and for 1969-12-31 23:59:59 local time; tm_wday tells
    // them apart, since mktime sets it only on success.
    local.tm_wday = -1;
    std::time_t result = std::mktime(&local);
    if (result == std::time_t(-1) && local.tm_wday == -1)
        return false;
    time = result;
    return true;
}

// Works on the continuous axis so that a sum can cross 1899-12-30: -1.25 lies at -0.75, one day
// more is 0.25, which is 06:00 on the zero day. The constructor marks a sum outside the valid
// years invalid.
COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime result(ContinuousToDate(DateToContinuous(m_dt) + span.m_span));
    if (DateTimeStatus status = Combine(m_status, DateTimeStatus(span.m_status)); status != valid)
        result.m_status = status;
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + -span; }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    COleDateTimeSpan result(DateToContinuous(m_dt) - DateToContinuous(other.m_dt));
    if (DateTimeStatus status = Combine(m_status, other.m_status); status != valid)
        result.m_status = COleDateTimeSpan::DateTimeSpanStatus(status);
    return result;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Comparing on the axis makes -0.25 and 0.25 equal, as both mean 06:00 on 1899-12-30.
    return m_status == other.m_status && DateToContinuous(m_dt) == DateToContinuous(other.m_dt);
}

// The status plays no part in the order. Two dates of the same moment but different status are
// therefore unequal, yet neither comes before the other.
bool COleDateTime::operator<(const COleDateTime& other) const
{
    return DateToContinuous(m_dt) < DateToContinuous(other.m_dt);
}

// A null pointer would select the default form in FormatDate, so it is replaced by an empty
// format, which gives a valid date an empty text.
CString COleDateTime::Format(const char* format) const { return FormatDate(*this, format ? format : ""); }

CString COleDateTime::Format() const { return FormatDate(*this, nullptr); }

double DateToContinuous(DATE value)
{
    if (value >= 0.0)
        return value;
    double day = std::ceil(value);
    // For -1.25, ceil gives the day -1 and the remainder -0.25 is turned round: -1 + 0.25 = -0.75.
    return day - (value - day);
}

DATE ContinuousToDate(double x)
{
    if (x >= 0.0)
        return x;
    // Here floor finds the day, since on this axis the time runs forwards from it: -0.75 belongs
    // to day -1, is 0.25 past its start and becomes -1.25.
    double day = std::floor(x);
    return day + (day - x);
}
