#include "DtbChart.h"

#include <climits>

IMPLEMENT_SERIAL(CDtbChart, CByteArray, 0)

CDtbChart::CDtbChart() = default;

CDtbChart::CDtbChart(int count)
{
    SetSampleCount(count);
}

CDtbChart::~CDtbChart() = default;

int CDtbChart::GetSampleCount() const
{
    return GetSize() / GetSampleSize();
}

void CDtbChart::SetSampleCount(int count)
{
    if (count > INT_MAX / GetSampleSize())
        AfxThrowNotSupportedException();
    SetSize(count > 0 ? count * GetSampleSize() : 0);
}

float* CDtbChart::GetSample(int index)
{
    // The byte store of the array is allocated for any type, and samples start at multiples of 8.
    return reinterpret_cast<float*>(GetData() + std::size_t(index) * GetSampleSize());
}
