// CPredictTorviParam: one predicted exercise value (VO2, VE, HR, ...) with its lower and upper
// limits; absent values are -1e-100.
#pragma once

#include "core/Object.h"
#include "core/String.h"

class CPredictTorviParam : public CObject {
public:
    CPredictTorviParam();
    CPredictTorviParam(CString name, double value, double low, double high);

    CString GetPredictName() const { return m_strName; }
    void SetPredictName(CString name) { m_strName = std::move(name); }
    double GetPredictValue() const { return m_value; }
    void SetPredictValue(double v) { m_value = v; }
    double GetPredictLowValue() const { return m_low; }
    void SetPredictLowValue(double v) { m_low = v; }
    double GetPredictHighValue() const { return m_high; }
    void SetPredictHighValue(double v) { m_high = v; }

private:
    CString m_strName;
    double m_value;
    double m_low;
    double m_high;
};
