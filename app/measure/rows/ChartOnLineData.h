// CChartOnLineData: the high-rate signal samples of a test in time order, with the range of samples
// that belongs to each breath. Nothing in the system fills it yet; its readers draw nothing from an
// empty one, and its archive form is kept so that it can be filled without changing them.
#pragma once

#include "core/Array.h"
#include "measure/rows/OnLineSample.h"

// First and last online sample of one breath; first below 0 when the breath has none.
struct COnLineRange {
    LONG first;
    LONG last;
};
static_assert(sizeof(COnLineRange) == 8, "a range is archived as two 32-bit integers");

class CChartOnLineData : public CObArray {
    DECLARE_SERIAL(CChartOnLineData)
public:
    static constexpr int SchemaCurrent = 2;

    CChartOnLineData() = default;
    CChartOnLineData(const CChartOnLineData&) = delete;
    CChartOnLineData& operator=(const CChartOnLineData&) = delete;
    ~CChartOnLineData() override;

    void Serialize(CArchive& ar) override;

    COnLineSample* GetSample(int i) const { return static_cast<COnLineSample*>(GetAt(i)); }
    // Deletes every sample; the ranges stay.
    void DeleteAll();

    CArray<COnLineRange, const COnLineRange&> m_breathRanges;
    CArray<COnLineRange, const COnLineRange&> m_otherRanges; // no reader in the system
};
