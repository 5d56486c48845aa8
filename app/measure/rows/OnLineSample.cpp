/*
 * Gives index-checked access to the five floats of a signal sample and archives them.
 */
#include "measure/rows/OnLineSample.h"

#include "core/Archive.h"

IMPLEMENT_SERIAL(COnLineSample, CObject, VERSIONABLE_SCHEMA | COnLineSample::SchemaCurrent)

double COnLineSample::GetValue(int i) const
{
    return i >= 0 && i < ValueCount ? double(m_values[i]) : 0.0;
}

void COnLineSample::SetValue(int i, float value)
{
    if (i >= 0 && i < ValueCount)
        m_values[i] = value;
}

// The time goes first, then the four signals.
void COnLineSample::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The archive order is not the array order: Time has index 4 but is written first. Looping
        // over m_values here or in the load below would no longer match stored samples.
        ar << m_values[Time] << m_values[Flow] << m_values[Volume] << m_values[O2] << m_values[CO2];
        return;
    }
    if (ar.GetObjectSchema() != SchemaCurrent)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> m_values[Time] >> m_values[Flow] >> m_values[Volume] >> m_values[O2] >> m_values[CO2];
}
