/*
 * Keeps the values and two times of one result row and answers reads by catalogue index. Row
 * values are numbered from 1, which leaves 0 free to mean that an index has no value in the row.
 * The test time is shared by all rows.
 */
#include "measure/rows/Record.h"

#include "measure/rows/TimeBase.h"

#include <atomic>

IMPLEMENT_SERIAL(CRecord, CObject, VERSIONABLE_SCHEMA | CRecord::SchemaCurrent)

namespace {

// Row value behind each catalogue index 0..53 (0: none). The order of the row differs from the
// catalogue's around the equivalents and after the 16 ECG values.
constexpr int ValueOfIndex[54] = {
    0,  0,  0,  1,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 3,  2,  22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    34, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
};

// Atomic, so that a thread reading it while another sets it gets a whole value.
std::atomic<double> g_testTime{0.0};

COleDateTime ZeroTime()
{
    COleDateTime t;
    t.SetTime(0, 0, 0);
    return t;
}

} // namespace

CRecord::CRecord()
{
    Reset();
}

CRecord::CRecord(const CRecord& other) : CObject()
{
    *this = other;
}

CRecord& CRecord::operator=(const CRecord& other)
{
    if (this != &other) {
        std::copy(std::begin(other.m_adValues), std::end(other.m_adValues), std::begin(m_adValues));
        m_time = other.m_time;
        m_time2 = other.m_time2;
    }
    return *this;
}

void CRecord::Reset()
{
    std::fill(std::begin(m_adValues), std::end(m_adValues), 0.0);
    m_time = ZeroTime();
    m_time2 = ZeroTime();
}

// Maps value numbers 1..ValueCount to array positions from 0; the 0 that stands for no value
// throws too.
size_t CRecord::Checked(int value)
{
    if (value < 1 || value > ValueCount)
        AfxThrowNotSupportedException();
    return size_t(value - 1);
}

int CRecord::ValueOfParam(int index)
{
    return index >= 0 && index < 54 ? ValueOfIndex[index] : 0;
}

// Indexes 1 and 2 are times, which the table maps to 0, so they are answered first. With a row
// time of 90 s and a test time of 36000 s they give 90 and 36090.
double CRecord::GetParamValue(int index) const
{
    if (index == 1)
        return GetSecondsOfDay(m_time);
    if (index == 2)
        return GetSecondsOfDay(m_time) + GetTestTime();
    const int value = ValueOfParam(index);
    return value ? (*this)[value] : 0.0;
}

void CRecord::SetTestTime(double secondsOfDay)
{
    g_testTime = secondsOfDay;
}

double CRecord::GetTestTime()
{
    return g_testTime;
}
