// The information of one test as the patient-database program keeps it. The main program fills the
// ambient values, the spirometry value for the predicted values and its two flags; the other fields
// belong to the database program and stay at their initial values.
#pragma once

#include "core/Archive.h"
#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CDtbTestInfo : public CObject {
    DECLARE_SERIAL(CDtbTestInfo)
public:
    CDtbTestInfo();
    ~CDtbTestInfo() override;

    // Schema 1. The archive holds the fields in declaration order except at the end, which the
    // database program writes as s, p, then r, q.
    void Serialize(CArchive& ar) override;

    WORD m_wTemperature = 0; // a
    WORD m_wPressure = 0;    // b
    WORD m_wHumidity = 0;    // c
    COleDateTime m_dtDate;   // null until set
    double m_dValues[9] = {};
    DWORD m_dwValues[2] = {};
    CString m_strTexts[2];
    double m_dMoreValues[4] = {};
    WORD m_wValues[4] = {};
    float m_fSpiroValue = 0.0f; // p: the spirometry value for the predicted values
    WORD m_wBicycle = 0;        // q: the test ran on a bicycle ergometer
    WORD m_wGas = 0;            // r: the gas flag
    DWORD m_dwValue = 0;        // s
};
