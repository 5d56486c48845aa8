#include "measure/rows/Sample.h"

#include "measure/rows/NoValue.h"

#include "measure/rows/TimeBase.h"

#include <cmath>

IMPLEMENT_SERIAL(CSample, CObject, VERSIONABLE_SCHEMA | CSample::SchemaCurrent)

namespace {

// The record order moved the pedal rate (field 40) behind the block that came before it.
constexpr int FirstMovedValue = 40;
constexpr int PedalRateValue = 46;

int FieldOfValue(int value)
{
    if (value == PedalRateValue)
        return CSample::PedalRate;
    if (value >= FirstMovedValue && value < PedalRateValue)
        return value + 1;
    return value;
}

// Values that an archive of each schema holds, counted from value 0 (schemas 3 to 7).
int ValuesOfSchema(UINT schema)
{
    switch (schema) {
    case 3: return 35;
    case 4: return 44;
    case 5: return 46;
    case 6: return 47;
    default: return CSample::FieldCount;
    }
}

// A breath's numbers are the frame's bytes and the live values (heart rate, pressures, speed, ECG
// intervals, ...): none comes near a billion. A stored value beyond that, or no number at all, is a
// damaged record, which the row computation could not take: it converts fields to integers.
constexpr double MaxValueMagnitude = 1e9;

// x truncated toward zero, kept to its low 16 bits as two bytes hold it; a value outside any
// sensible volume (or not a number) counts as 0 rather than overflowing the conversion.
DWORD TruncateToWord(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
        return 0;
    return DWORD(ULONGLONG(LONGLONG(x)) & 0xFFFF);
}

} // namespace

CSample::CSample() = default;

CSample::CSample(const double* record)
{
    m_values.SetSize(FieldCount);
    for (int v = 0; v < FieldCount; ++v) {
        m_values[v] = record[v];
        m_fields[FieldOfValue(v)] = record[v];
    }
}

CSample::CSample(const CSample& other) : CObject()
{
    *this = other;
}

CSample& CSample::operator=(const CSample& other)
{
    if (this != &other) {
        std::copy(std::begin(other.m_fields), std::end(other.m_fields), std::begin(m_fields));
        m_values.Copy(other.m_values);
    }
    return *this;
}

size_t CSample::Checked(int field)
{
    if (field < 0 || field >= FieldCount)
        AfxThrowNotSupportedException();
    return size_t(field);
}

int CSample::ValueIndexOfField(int field)
{
    Checked(field);
    if (field == PedalRate)
        return PedalRateValue;
    if (field > PedalRate && field <= PedalRateValue)
        return field - 1;
    return field;
}

void CSample::SetMeasured(int field, double value)
{
    m_fields[Checked(field)] = value;
    const int v = ValueIndexOfField(field);
    if (v >= m_values.GetSize())
        m_values.SetSize(FieldCount);
    m_values[v] = value;
}

double CSample::GetVolumeCounts() const
{
    return double((LONGLONG(m_fields[VolumeHigh]) & 255) * 256) + m_fields[VolumeLow];
}

double CSample::GetStartSeconds() const
{
    return m_fields[StartHour] * 3600.0 + m_fields[StartMinute] * 60.0 + m_fields[StartSecond] +
           m_fields[StartTicks] * SECONDS_PER_TICK;
}

double CSample::GetEndSeconds() const
{
    double hour = m_fields[StartHour];
    if (m_fields[EndMinute] < m_fields[StartMinute])
        hour = double((LONGLONG(hour) + 1) % 24);
    return hour * 3600.0 + m_fields[EndMinute] * 60.0 + m_fields[EndSecond] + m_fields[EndTicks] * SECONDS_PER_TICK;
}

bool CSample::HasTimesOfDay() const
{
    const auto below = [this](int field, double limit) { return m_fields[field] >= 0 && m_fields[field] < limit; };
    return below(StartHour, 24) && below(StartMinute, 60) && below(StartSecond, 60) && below(EndMinute, 60) &&
           below(EndSecond, 60);
}

bool CSample::HasEndTidal(int field) const
{
    const double value = GetField(field);
    return value != 0 && value != NO_VALUE;
}

BYTE CSample::GetFrameKind() const
{
    return BYTE(LONGLONG(m_fields[FrameKind]));
}

void CSample::ScaleVolume(double coefficient)
{
    const DWORD counts = TruncateToWord(GetVolumeCounts() * coefficient);
    SetMeasured(VolumeLow, double(counts & 0xFF));
    SetMeasured(VolumeHigh, double(counts >> 8));
}

void CSample::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        m_values.Serialize(ar);
    else
        Load(ar, ar.GetObjectSchema());
}

void CSample::Load(CArchive& ar, UINT schema)
{
    if (schema < 1 || schema > SchemaCurrent)
        AfxThrowArchiveException(CArchiveException::badSchema);

    std::fill(std::begin(m_fields), std::end(m_fields), 0.0);
    m_legacyBytes.RemoveAll();
    m_values.RemoveAll();
    if (schema <= 2) {
        // The first archives held the frame's bytes; later frames grew, so the old ones are padded.
        m_legacyBytes.Serialize(ar);
        const int padding = schema == 1 ? 21 : 5;
        for (int i = 0; i < padding; ++i)
            m_legacyBytes.Add(0);
        for (int i = 0; i < m_legacyBytes.GetSize(); ++i)
            m_values.Add(double(m_legacyBytes[i]));
    } else {
        m_values.Serialize(ar);
    }
    for (int v = 0; v < m_values.GetSize(); ++v)
        if (!(std::fabs(m_values[v]) <= MaxValueMagnitude))
            AfxThrowArchiveException(CArchiveException::genericException);
    if (m_values.GetSize() < FieldCount)
        m_values.SetSize(FieldCount);

    const int count = schema <= 2 ? FrameKind + 1 : ValuesOfSchema(schema);
    for (int v = 0; v < count; ++v)
        m_fields[FieldOfValue(v)] = m_values[v];
    // The breath's clock is the frame's time stamp, one byte a part: the row computation takes the
    // seconds it gives as whole numbers, which a clock of other parts could overflow.
    for (int field : {StartHour, StartMinute, StartSecond, StartTicks, EndMinute, EndSecond, EndTicks})
        if (!(m_fields[field] >= 0.0 && m_fields[field] < 256.0))
            AfxThrowArchiveException(CArchiveException::genericException);
}
