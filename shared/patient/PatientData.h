// CPatientData: the patient record that every test document carries and that the patient database
// stores. Its archive form travels inside the test files, so the layout below is a stored format.
#pragma once

#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CTestInfo;

class CPatientData : public CObject {
    DECLARE_SERIAL(CPatientData)
public:
    // Bits of Validate and GetInvalid.
    enum {
        LastName = 0x01,
        FirstName = 0x02,
        MiddleName = 0x04,
        BirthDate = 0x08,
        Height = 0x10,
        Weight = 0x20,
        Identifier = 0x80,
        AllFields = 0xFF
    };

    CPatientData();
    CPatientData(const CPatientData& src);
    CPatientData& operator=(const CPatientData& src);
    ~CPatientData() override;

    // "First Last", or "Last First" when the interface speaks Hungarian.
    CString GetName() const;
    CString GetMiddleName() const { return m_strMiddleName; }
    // The patient code lives in the middle-name field.
    CString GetPatientCode() const { return m_strMiddleName; }

    void SetSex(const char* sex);
    CString GetSex() const { return m_nSex == 1 ? "F" : "M"; }
    CString GetLongSex() const;
    int IsFemale() const { return m_nSex == 1; }
    void SetFemale(int female) { m_nSex = female ? 1 : 0; }

    // The mask of the named fields that fail; on 0 the record takes the normalised form.
    int Validate(int mask);
    int GetInvalid(int mask) { return Validate(mask); }
    // 1 when every field is good and already in its normalised form.
    int Valid() const;

    bool operator==(const CPatientData& other) const;
    bool operator!=(const CPatientData& other) const { return !(*this == other); }
    int Differ(const CPatientData& other) const;

    // Whole years at 'date'; -1 when a date is not valid or 'date' lies before the birth.
    int GetAgeAtDate(const COleDateTime& date) const;
    int GetAge() const;
    // -1 without test information.
    int GetAgeAtTest() const;
    static CString GetAgeUnit(int age);
    // 1 when the age lies in min..max; throws CNotSupportedException for bad bounds or no age.
    // Outside the range, showMessage tells the user which ages the test allows.
    int AgeWithinRange(int min, int max, bool showMessage = false) const;

    // The patient data dialog for a new patient: 1 with the entered data on OK, 0 on cancel.
    int New();
    // The patient data dialog on this record with the enable mask of CDlgPatientData. '*result'
    // (when given) becomes 1 on OK, 2 on cancel; the return value is 1 when the entered data
    // differ from the record (0 on cancel). Only the names, the code, the birth date, height,
    // weight and sex are taken from the dialog.
    int Edit(int mask, int* result);

    CTestInfo* GetTestInfo() const { return m_pTestInfo; }
    // Takes pTestInfo over (null removes the test information).
    void SetTestInfo(CTestInfo* pTestInfo);

    void Serialize(CArchive& ar) override;

    LONG m_lPatientID = 0;
    CString m_strLastName;
    CString m_strFirstName;
    CString m_strMiddleName;
    COleDateTime m_dateOfBirth;
    WORD m_nHeight = 0;
    double m_dWeight = 0.0;
    CString m_strIdentifier;
    // Not stored; reset on every load.
    int m_nAux1 = 0;
    int m_nAux2 = 0;
    CString m_strAux;
    int m_nSex = 0; // 1 female, 0 male

private:
    // The fields that the patient data dialog enters.
    void TakeEntered(const CPatientData& entered);

    CTestInfo* m_pTestInfo = nullptr;
};

// Reads the patient out of a file whose archive holds a CPatientData among its first objects (the
// test files). Null, after a message when showErrors is set, when the file cannot be opened or
// holds no patient. Without needTestInfo the test information is dropped; with it, a patient
// without one counts as none. The caller owns the result.
CPatientData* ExtractPatientFromFile(const char* path, int showErrors, int needTestInfo, int attempts);
