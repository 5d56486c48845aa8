// CKelmApp2: the application base with the maker's folders: the maker's folder, the working folder
// and the test results folder below it, where every patient has a folder of his tests, one
// sub-folder per test kind, each test a file named by its start.
#pragma once

#include "framework/KelmApp.h"
#include "framework/PatientName.h"

class CDocTemplate;
class CPatientData;

class CKelmApp2 : public CKelmApp {
public:
    // Sets the maker's registry key, takes the maker's folder (string 40100) as the working folder
    // and starts the base.
    BOOL InitInstance() override;

    CString GetKelmDir() const { return m_kelmDir; }
    CString GetWorkingDir() const { return m_workingDir; }
    CString GetTestResultDir() const { return m_testResultDir; }
    // The working folder (a final backslash added when missing) and the results folder in it
    // (string 40101); the results folder is created and becomes the current directory (a failure
    // leaves the current directory as it was).
    void SetWorkingDir(const char* folder);

    // "2004-03-03, 09-05-07" for a test started then.
    static CString TestDateToFileTitle(const COleDateTime& date);
    // "Last First[ Code], yyyy-mm-dd". Each name part is made safe to be part of one folder name
    // (separators and the characters that names may not hold become '_').
    static CString PatientDataToFileTitle(const CPatientName& patient);
    static CString PatientDataToFileTitle(const CPatientData* patient);
    // The results folder, the patient's title and a backslash; empty when the result would not lie
    // inside the results folder.
    CString GetPatientDir(const CPatientName& patient) const;
    CString GetPatientDir(const CPatientData* patient) const;
    // 1 when 'name' has the tail of a patient folder: a blank somewhere, its first "," followed by
    // exactly 11 characters, and its last "-" third from the end.
    static int IsProperPatientDir(CString name);

    // The first test file (by test kind, in the template map's order, files of the program's
    // extension in the kind's sub-folder) in 'patientDir' whose patient gives 'patientDir' back:
    // its path and its patient (without test information; the caller owns it); 0 when none.
    int FindFirstTestFile(CString patientDir, CString& path, CPatientData*& patient);
    // The same over every file of every sub-folder of 'patientDir', whatever its name.
    int FindAnyTestFile(CString patientDir, CString& path, CPatientData*& patient);

    // An empty file named by the template's extension alone (".vmr") in the results folder, so that
    // the file type shows up in the system's file dialogs.
    void CreateDummyExtFile(CDocTemplate* docTemplate);
    // "a.b.c.d\n" of the program, then of the library.
    CString GetAppVersion() const;

    // The extension of the program's test files (with its dot) and its number of test kinds.
    virtual CString GetExtension() { return CString(); }
    virtual int GetTestKindCount() { return 0; }

protected:
    explicit CKelmApp2(LPCTSTR appName = nullptr);
    ~CKelmApp2() override;

private:
    // The test file of 'pattern' whose patient lies in 'patientDir'.
    int FindInFolder(const CString& pattern, const CString& patientDir, CString& path, CPatientData*& patient);

    CString m_kelmDir;
    CString m_workingDir;
    CString m_testResultDir;
};

// The application object when it is a CKelmApp2, else null.
CKelmApp2* KelmGetApp2();
