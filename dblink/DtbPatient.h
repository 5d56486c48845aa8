// A patient as the patient-database program KelmDtb keeps it. The main program reads the first
// six fields of a patient the database returns; fields 7 to 13 belong to the database program,
// the main program only fills them when it saves a test.
#pragma once

#include "core/Archive.h"
#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CDtbPatient : public CObject {
    DECLARE_SERIAL(CDtbPatient)
public:
    CDtbPatient();
    ~CDtbPatient() override;

    // The database program's layout, schema 2: the fields in declaration order.
    void Serialize(CArchive& ar) override;

    CString m_strLastName;
    CString m_strFirstName;
    COleDateTime m_dtBirthDate; // null until set
    WORD m_wHeight = 0;         // cm
    double m_dWeight = 0.0;     // kg
    DWORD m_dwSex = 0;          // 1 = female, 0 = male
    CString m_strSource;        // the main program writes its own name
    COleDateTime m_dtDate;      // null until set; the main program writes the date of the test
    CString m_strComment;       // the main program writes the test's comment lines, each ending "\r\n"
    DWORD m_dwValue1 = 0;
    DWORD m_dwValue2 = 0;
    DWORD m_dwValue3 = 0;
    CString m_strExtra;
};
