// CSingleParam: one named value, with the time it was taken, as the spirometry program hands
// values over in a parameter file.
#pragma once

#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CSingleParam : public CObject {
    DECLARE_SERIAL(CSingleParam)
public:
    // The time has the null status until it is set.
    CSingleParam();
    CSingleParam(CString name, double value, COleDateTime time);
    CSingleParam(const CSingleParam& src);
    CSingleParam& operator=(const CSingleParam& src) = default;

    CString GetParamName() const { return m_strName; }
    void SetParamName(CString name) { m_strName = name; }
    double GetParamValue() const { return m_dValue; }
    void SetParamValue(double value) { m_dValue = value; }
    COleDateTime GetParamTime() const { return m_time; }
    void SetParamTime(COleDateTime time) { m_time = time; }

    void Serialize(CArchive& ar) override;

private:
    CString m_strName;
    double m_dValue = 0;
    COleDateTime m_time;
};
