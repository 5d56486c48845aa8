// CBreathMap: the breaths of a test, oldest first, with the criteria that decide breath by breath
// whether a frame of the measuring unit is kept.
#pragma once

#include "core/Array.h"
#include "measure/rows/Sample.h"

// A (minimum, maximum) pair of an acceptance criterion; a bound holding NO_VALUE switches the pair
// off (except the duration, which is always tested).
struct CBreathBounds {
    double min;
    double max;
};

struct CBreathCriteria {
    CBreathBounds volume;   // L
    CBreathBounds o2;       // O2 value x 0.05
    CBreathBounds co2;      // CO2 value x 0.05
    CBreathBounds heartRate;
    CBreathBounds duration; // s
    int nReserved;          // carried with the criteria, not tested
    BYTE kind;              // the frame kind a breath must have

    static CBreathCriteria Default();
};

class CBreathMap : public CObArray {
    DECLARE_SERIAL(CBreathMap)
public:
    static constexpr int SchemaCurrent = 1;

    CBreathMap();
    CBreathMap(const CBreathMap&) = delete;
    CBreathMap& operator=(const CBreathMap&) = delete;
    ~CBreathMap() override;

    void Serialize(CArchive& ar) override;

    CSample* GetSample(int i) const { return static_cast<CSample*>(GetAt(i)); }
    // Appends a copy of the sample's fields and values.
    void AddCopy(const CSample& sample);
    void DeleteAll();
    void DeleteAt(int i);

    void SetDefaultCriteria() { m_criteria = CBreathCriteria::Default(); }
    void SetCriteria(const CBreathCriteria& criteria) { m_criteria = criteria; }
    const CBreathCriteria& GetCriteria() const { return m_criteria; }

    // Whether the system measures gases: FALSE when bit APPLICATION_TYPE_NO_GAS of the setting
    // "Aplication Type" is set. The owner copies it from the application; the acceptance test runs
    // on every breath and must not read the settings store.
    void SetGasAnalysis(BOOL bGasAnalysis) { m_bGasAnalysis = bGasAnalysis; }
    BOOL HasGasAnalysis() const { return m_bGasAnalysis; }

    // Whether the breath meets the criteria. A heart rate outside its bounds does not reject the
    // breath; it is set to 0 (field and value) as not measured.
    BOOL AcceptSample(CSample& sample) const;
    // Mean volume in L of the last n breaths; 0 when n is 0 or more than there are.
    double GetMeanVolume(int n) const;
    // |volume of breath i - v| <= p % of v.
    BOOL IsVolumeNear(double v, double p, int i) const;

private:
    CBreathCriteria m_criteria;
    DWORD m_dwReserved1 = 0; // stored with the breaths, read by nobody
    DWORD m_dwReserved2 = 0;
    BOOL m_bGasAnalysis = TRUE;
};
