/*
 * Narrows the owning object array to charts: loading accepts only CDtbChart elements or nulls.
 */
#include "DtbCharts.h"

#include "DtbChart.h"

IMPLEMENT_SERIAL(CDtbCharts, CDtbObArray, 0)

CDtbChart* CDtbCharts::GetChart(int index)
{
    return static_cast<CDtbChart*>(GetAt(index));
}

const CRuntimeClass* CDtbCharts::ElementClass() const
{
    return RUNTIME_CLASS(CDtbChart);
}
