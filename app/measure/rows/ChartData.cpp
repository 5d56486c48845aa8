/*
 * Holds the value series and axis ranges that the charts draw from. AddRecord appends a row's
 * values, AutoScale then widens the axes to fit them, and RebuildAxisRefs takes a snapshot of the
 * ranges. Series and descriptors are created once in the constructor and share the parameter
 * index, so Reset empties the series without freeing them. The axes of VO2 and VCO2 are kept equal
 * whenever either is scaled or set.
 */
#include "measure/rows/ChartData.h"

#include "measure/rows/NoValue.h"
#include "measure/rows/OwnedObjects.h"
#include "measure/rows/Record.h"
#include "application/VamberApp.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CChartData, CObject, VERSIONABLE_SCHEMA | CChartData::SchemaCurrent)

namespace {

constexpr int VO2Index = 14;
constexpr int VCO2Index = 15;
// Old label lists: names, bracketed labels, units.
constexpr UINT IDS_CHART_NAME_FIRST = 3600;
constexpr UINT IDS_CHART_LABEL_FIRST = 3699;
constexpr UINT IDS_CHART_UNIT_FIRST = 3799;

struct DefaultAxis {
    double min;
    double max;
    int group;
};

// One entry per parameter, in index order: minimum, maximum and group. Entries 14 and 15 must keep
// equal ranges, because RestoreDefaultRanges copies them without coupling the two axes.
constexpr DefaultAxis DefaultAxes[ONLINE_PARAM_COUNT] = {
    {0, 20, -1},   {0, 180, -1},  {0, 180, -1},   {0, 20, -1},  {30, 50, 2},  {0, 5, -1},   {0, 35, 1},
    {0.5, 0.6, -1}, {0, 1, -1},   {0, 1, -1},     {0.4, 0.5, -1}, {0.4, 0.5, -1}, {0, 1, -1}, {0, 1, -1},
    {0, 1.5, 0},   {0, 1.5, -1},  {0, 8, -1},     {0, 15, -1},  {0, 0.25, -1}, {0, 100, -1}, {0, 2, -1},
    {0, 2, -1},    {0, 15, -1},   {0, 15, -1},    {0, 2, -1},   {0, 2, -1},   {0, 2, -1},   {0, 2, -1},
    {90, 100, -1}, {0, 0.5, -1},  {0, 20, -1},    {0, 20, -1},  {0, 20, -1},  {0, 20, -1},  {0, 25, 3},
    {0, 20, -1},   {0, 1, -1},    {0, 20, -1},    {0, 40, -1},  {30, 80, -1}, {0, 5, -1},   {0, 10, -1},
    {0, 5, -1},    {0, 50, -1},   {0, 40, -1},    {0, 40, -1},  {0, 40, -1},  {0, 40, -1},  {0, 40, -1},
    {0, 40, -1},   {30, 80, -1},  {0, 1.5, 0},    {0, 15, 0},   {0, 10, -1},
};

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id); // ids outside the old lists stay empty
    return text;
}

} // namespace

void CChartSeries::SetLastValue(double value)
{
    // An empty series has an upper bound of -1, which SetAt must not receive.
    if (!IsEmpty())
        SetAt(GetUpperBound(), value);
}

CChartData::CChartData()
{
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        m_series.Add(new CChartSeries);
        auto* info = new CChartParamInfo;
        m_params.Add(info);
        SetupParamInfo(*info, i);
    }
}

CChartData::~CChartData()
{
    DeleteOwnedObjects(m_series);
    DeleteOwnedObjects(m_params);
    DeleteAxisRefs();
}

void CChartData::SetupParamInfo(CChartParamInfo& info, int index)
{
    const DefaultAxis& axis = DefaultAxes[index];
    info.m_byIndex = BYTE(index);
    info.m_nGroup = axis.group;
    info.m_dMin = info.m_dDefaultMin = axis.min;
    info.m_dMax = info.m_dDefaultMax = axis.max;
    info.m_strName = LoadText(IDS_CHART_NAME_FIRST + index);
    info.m_strLabel = LoadText(IDS_CHART_LABEL_FIRST + index);
    info.m_strUnit = LoadText(IDS_CHART_UNIT_FIRST + index);
    // Mode 0 makes AutoScale skip parameter 0, whose series AddRecord never fills. The others
    // start with a maximum that may grow and a minimum that stays put.
    info.SetAutoScaleMode(index == 0 ? 0 : CChartParamInfo::GrowMaximum);
}

void CChartData::AddRecord(const CRecord& row)
{
    for (int i = 1; i < ONLINE_PARAM_COUNT; ++i)
        GetSeries(i).AddValue(row.GetParamValue(i));
    // Rows are counted separately because series 0 stays empty and cannot give the number.
    ++m_nRecordCount;
}

// Ranges only widen here, so an axis stretched by one high value stays that way until
// RestoreDefaultRanges or SetParamRange.
void CChartData::AutoScale()
{
    if (m_nRecordCount == 0)
        return;
    // A finished or reopened test is scaled to all of it, a running one to its newest row.
    const bool whole = (theApp().m_nState & (VS_RESULTS | VS_FIELD_REOPENED)) != 0;
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        CChartParamInfo& info = GetParamInfo(i);
        const int mode = info.GetAutoScaleMode();
        if (mode == 0)
            continue;
        const CChartSeries& series = GetSeries(i);
        bool any = false;
        double v = 0;
        if (whole) {
            for (int k = 0; k < series.GetSize(); ++k) {
                // The first real value is taken whatever its sign; otherwise the initial 0 would
                // hide a series of negative values.
                if (series[k] != NO_VALUE && (!any || series[k] > v)) {
                    v = series[k];
                    any = true;
                }
            }
        } else {
            v = series.GetLastValue();
            any = v != NO_VALUE;
        }
        // A row without a value says nothing about the range.
        if (any) {
            // A tenth of the value is left as headroom: 22 on an axis ending at 20 moves the end
            // to 24.2. The absolute value keeps the margin pointing outwards for negative values.
            const double margin = std::fabs(v * 0.1);
            if ((mode & CChartParamInfo::GrowMaximum) && v > info.m_dMax)
                info.m_dMax = v + margin;
            if ((mode & CChartParamInfo::ShrinkMinimum) && v < info.m_dMin)
                info.m_dMin = v - margin;
        }
        // Coupling inside the loop lets the pair grow to the larger need. From a shared end of
        // 1.5, a VO2 of 2.0 sets both to 2.2; a VCO2 of 2.5 then exceeds that and sets both to
        // 2.75.
        CoupleGasAxes(i);
    }
}

void CChartData::CoupleGasAxes(int index)
{
    if (index != VO2Index && index != VCO2Index)
        return;
    const CChartParamInfo& from = GetParamInfo(index);
    CChartParamInfo& to = GetParamInfo(index == VO2Index ? VCO2Index : VO2Index);
    to.m_dMin = from.m_dMin;
    to.m_dMax = from.m_dMax;
}

// Axis ranges are left as they are, so a refill keeps the current scaling.
void CChartData::Reset()
{
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i)
        GetSeries(i).RemoveAllValues();
    m_nRecordCount = 0;
}

void CChartData::RestoreDefaultRanges()
{
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        CChartParamInfo& info = GetParamInfo(i);
        info.m_dMin = info.m_dDefaultMin;
        info.m_dMax = info.m_dDefaultMax;
    }
}

void CChartData::SetParamRange(double min, double max, int index)
{
    // An index outside the table is ignored without any report.
    if (index < 0 || index >= ONLINE_PARAM_COUNT)
        return;
    CChartParamInfo& info = GetParamInfo(index);
    info.m_dMin = min;
    info.m_dMax = max;
    CoupleGasAxes(index);
}

void CChartData::DeleteAxisRefs()
{
    DeleteOwnedObjects(m_axisRefs);
}

BOOL CChartData::RebuildAxisRefs()
{
    // The old snapshots are freed first, since this appends a full new set. Later range changes do
    // not reach the snapshots until the next call.
    DeleteAxisRefs();
    for (int i = 0; i < ONLINE_PARAM_COUNT; ++i) {
        const CChartParamInfo& info = GetParamInfo(i);
        m_axisRefs.Add(new CChartAxisRef(info.m_byIndex, info.m_dMax, info.m_dMin));
    }
    return TRUE;
}
