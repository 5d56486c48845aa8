// CPatientFolders: what the patient directory index needs of the application: the maker's folder
// that holds the index file, the extension of the application's test files, the test results
// folder, and how a patient folder is recognised and gives its patient. The application base of
// the maker's programs provides it.
#pragma once

#include "core/String.h"

class CPatientData;

class CPatientFolders {
public:
    virtual ~CPatientFolders() = default;

    // Folders end in a backslash.
    virtual CString GetKelmDir() const = 0;
    virtual CString GetTestResultDir() const = 0;
    virtual CString GetExtension() const = 0;
    virtual int IsProperPatientDir(const CString& name) const = 0;
    // 1 with the file and its patient (owned by the caller) when the folder holds a test file of
    // the application's own kinds (FindFirstTestFile) or any readable test file (FindAnyTestFile).
    virtual int FindFirstTestFile(const CString& patientDir, CString& path, CPatientData*& patient) = 0;
    virtual int FindAnyTestFile(const CString& patientDir, CString& path, CPatientData*& patient) = 0;
};
