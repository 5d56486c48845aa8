// CChartData: the model behind the test charts. One value series per online parameter, filled row by
// row from the result rows, and one axis descriptor per parameter. Rebuilt from the rows whenever
// they change; never stored.
#pragma once

#include "core/Array.h"
#include "measure/rows/ChartParamInfo.h"
#include "measure/rows/OnLineParam.h"

class CRecord;

// What a chart reads of a series of values.
class IValueSeries {
public:
    virtual ~IValueSeries() = default;
    virtual double GetValue(int i) const = 0;
    virtual void SetValue(int i, double value) = 0;
    // 0.0 when the series is empty.
    virtual double GetLastValue() const = 0;
    virtual void SetLastValue(double value) = 0;
    virtual int GetValueCount() const = 0;
    virtual void AddValue(double value) = 0;
    virtual void RemoveAllValues() = 0;
};

// The values of one parameter, one per row.
class CChartSeries : public CArray<double, double>, public IValueSeries {
public:
    double GetValue(int i) const override { return GetAt(i); }
    void SetValue(int i, double value) override { SetAt(i, value); }
    double GetLastValue() const override { return IsEmpty() ? 0.0 : GetAt(GetUpperBound()); }
    void SetLastValue(double value) override;
    int GetValueCount() const override { return GetSize(); }
    void AddValue(double value) override { Add(value); }
    void RemoveAllValues() override { RemoveAll(); }
};

// A snapshot of one axis' range.
class CChartAxisRef : public CObject {
public:
    CChartAxisRef(int index, double max, double min) : m_nIndex(index), m_dMax(max), m_dMin(min) {}
    int m_nIndex;
    double m_dMax;
    double m_dMin;
};

class CChartData : public CObject {
    DECLARE_SERIAL(CChartData)
public:
    static constexpr int SchemaCurrent = 1;

    // 54 empty series and the default axes.
    CChartData();
    CChartData(const CChartData&) = delete;
    CChartData& operator=(const CChartData&) = delete;
    ~CChartData() override;

    // The chart data is rebuilt from the rows and never stored; the archive is left untouched.
    void Serialize(CArchive&) override {}

    CChartSeries& GetSeries(int index) const { return *static_cast<CChartSeries*>(m_series[index]); }
    CChartParamInfo& GetParamInfo(int index) const { return *static_cast<CChartParamInfo*>(m_params[index]); }
    int GetRecordCount() const { return m_nRecordCount; }
    const CObArray& GetAxisRefs() const { return m_axisRefs; }

    // One value to every series 1..53 (series 0 stays empty).
    void AddRecord(const CRecord& row);
    // Widens the axes that may grow to the newest value (to the largest value of a finished test).
    void AutoScale();
    void Reset();
    void RestoreDefaultRanges();
    // VO2 and VCO2 share one axis: setting either sets both.
    void SetParamRange(double min, double max, int index);
    BOOL RebuildAxisRefs();

private:
    void SetupParamInfo(CChartParamInfo& info, int index);
    void CoupleGasAxes(int index);
    void DeleteAxisRefs();

    CObArray m_series; // owned CChartSeries, by index
    CObArray m_params; // owned CChartParamInfo, by index
    int m_nRecordCount = 0;
    CObArray m_axisRefs; // owned CChartAxisRef
};
