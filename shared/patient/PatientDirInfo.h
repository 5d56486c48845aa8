// CPatientDirInfo: one entry of the patient directory index, a patient folder with the patient's
// names and birth date as the folder's test files give them.
#pragma once

#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CPatientDirInfo : public CObject {
    DECLARE_SERIAL(CPatientDirInfo)
public:
    // Sort kinds of Compare and of the index.
    enum { ByFolder = 0, ByFirstName = 1, ByLastName = 2, ByBirthDate = 3, ByFolderName = 4 };

    CPatientDirInfo();
    // A null birth date gives a null date; the entry starts shown.
    CPatientDirInfo(const char* folder, const char* firstName, const char* lastName, const COleDateTime* birthDate,
                    int hasAppTests);

    void SetAppTests(int has) { m_nHasAppTests = has; }
    int HasAppTests() const { return m_nHasAppTests; }
    // The "shown" flag: 1 when the entry passes the current filter.
    void SetValid(int shown) { m_nShown = shown; }
    int GetValid() const { return m_nShown; }

    // Same folder.
    bool operator==(const CPatientDirInfo& other) const { return m_strFolder == other.m_strFolder; }
    // <0, 0, >0 by the sort kind; 0 for an unknown kind.
    int Compare(const CPatientDirInfo* other, short kind) const;

    void Serialize(CArchive& ar) override;

    CString m_strFolder; // full path with a final backslash
    CString m_strFirstName;
    CString m_strLastName;
    COleDateTime m_dateOfBirth;

private:
    int m_nShown = 1;
    int m_nHasAppTests = 1;
};
