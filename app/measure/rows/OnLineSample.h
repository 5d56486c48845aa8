// COnLineSample: one high-rate signal sample of a test, as the online and flow-volume charts draw it.
#pragma once

#include "core/Object.h"

class COnLineSample : public CObject {
    DECLARE_SERIAL(COnLineSample)
public:
    static constexpr int SchemaCurrent = 1;
    enum Value { Flow = 0, Volume = 1, O2 = 2, CO2 = 3, Time = 4, ValueCount = 5 };

    COnLineSample() = default;
    ~COnLineSample() override = default;

    void Serialize(CArchive& ar) override;

    // Value i (flow L/s, volume L, FO2 %, FCO2 %, time s); 0 for any other i.
    double GetValue(int i) const;
    void SetValue(int i, float value);

private:
    float m_values[ValueCount] = {};
};
