/*
 * Keeps the breaths of a test as owned CSample pointers and decides which frames count as breaths.
 * The array stores bare pointers, so copies are allocated on adding and freed through the delete
 * methods or the destructor. AcceptSample only judges a sample against the criteria; adding it is
 * a separate call.
 */
#include "measure/rows/BreathMap.h"

#include "measure/rows/NoValue.h"
#include "measure/rows/OwnedObjects.h"

#include <cmath>

IMPLEMENT_SERIAL(CBreathMap, CObArray, VERSIONABLE_SCHEMA | CBreathMap::SchemaCurrent)

namespace {

bool IsSet(const CBreathBounds& bounds)
{
    return bounds.min != NO_VALUE && bounds.max != NO_VALUE;
}

bool IsWithin(const CBreathBounds& bounds, double value)
{
    return bounds.min <= value && value <= bounds.max;
}

} // namespace

CBreathCriteria CBreathCriteria::Default()
{
    return {{0, 10}, {0, 10}, {0, 10}, {0, 255}, {0, 60}, -1, 0};
}

CBreathMap::CBreathMap() : m_criteria(CBreathCriteria::Default()) {}

CBreathMap::~CBreathMap()
{
    DeleteAll();
}

void CBreathMap::AddCopy(const CSample& sample)
{
    Add(new CSample(sample));
}

void CBreathMap::DeleteAll()
{
    DeleteOwnedObjects(*this);
}

void CBreathMap::DeleteAt(int i)
{
    // RemoveAt drops only the pointer, so the sample is freed first; later breaths then move down
    // one index.
    delete GetAt(i);
    RemoveAt(i);
}

void CBreathMap::Serialize(CArchive& ar)
{
    SerializeOwnedObjects(ar, *this, RUNTIME_CLASS(CSample));
    if (ar.IsStoring())
        ar << m_dwReserved1 << m_dwReserved2;
    else
        ar >> m_dwReserved1 >> m_dwReserved2;
}

BOOL CBreathMap::AcceptSample(CSample& sample) const
{
    if (IsSet(m_criteria.volume) && !IsWithin(m_criteria.volume, sample.GetVolume()))
        return FALSE;
    if (m_bGasAnalysis) {
        // Fields hold raw steps: with a step of 0.05, a raw 201 gives 10.05 and fails the default
        // maximum of 10.
        if (IsSet(m_criteria.o2) && !IsWithin(m_criteria.o2, sample.GetField(CSample::O2) * CSample::GasStep))
            return FALSE;
        if (IsSet(m_criteria.co2) && !IsWithin(m_criteria.co2, sample.GetField(CSample::CO2) * CSample::GasStep))
            return FALSE;
    }
    // This changes the caller's sample even if the duration or kind test below then rejects it.
    if (IsSet(m_criteria.heartRate) && !IsWithin(m_criteria.heartRate, sample.GetField(CSample::HeartRate)))
        sample.SetMeasured(CSample::HeartRate, 0.0);
    // Times that are no time of day (minute 70, hour 30) could still make a duration in the
    // bounds: the frame is damaged, not a breath.
    if (!sample.HasTimesOfDay() || !IsWithin(m_criteria.duration, sample.GetEndSeconds() - sample.GetStartSeconds()))
        return FALSE;
    return sample.GetFrameKind() == m_criteria.kind;
}

double CBreathMap::GetMeanVolume(int n) const
{
    const int count = GetSize();
    if (n <= 0 || n > count)
        return 0.0;
    double sum = 0.0;
    // With 10 breaths and n = 3 this adds indexes 7, 8 and 9.
    for (int i = count - n; i < count; ++i)
        sum += GetSample(i)->GetVolume();
    return sum / n;
}

BOOL CBreathMap::IsVolumeNear(double v, double p, int i) const
{
    // For v = 2.0 and p = 10 the tolerance is 0.2 L, so 1.9 passes and 1.7 does not.
    return std::fabs(GetSample(i)->GetVolume() - v) <= p * v * 0.01;
}
