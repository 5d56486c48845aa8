// One phase of a phased test for the patient database.
#pragma once

#include "core/Archive.h"
#include "core/Object.h"
#include "core/String.h"

class CDtbIspaPhase : public CObject {
    DECLARE_SERIAL(CDtbIspaPhase)
public:
    CDtbIspaPhase();
    CDtbIspaPhase(const char* name, double value1, double value2, double value3, long number1, long number2,
                  long number3, long number4);
    ~CDtbIspaPhase() override;

    // Schema 0: the name, the three doubles, the four 32-bit integers.
    void Serialize(CArchive& ar) override;

    CString m_strName;
    double m_dValues[3] = {};
    LONG m_lValues[4] = {};
};
