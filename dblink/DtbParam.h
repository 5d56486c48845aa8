// One named value of a test for the patient database.
#pragma once

#include "core/Archive.h"
#include "core/Object.h"
#include "core/String.h"

class CDtbParam : public CObject {
    DECLARE_SERIAL(CDtbParam)
public:
    CDtbParam();
    CDtbParam(const char* name, double value);
    ~CDtbParam() override;

    // Schema 0: the name, then the value.
    void Serialize(CArchive& ar) override;

    CString m_strName;
    double m_dValue = 0.0;
};
