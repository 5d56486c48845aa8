/*
 * Lays out the folder tree for test results and finds a patient's stored tests in it. Start-up
 * fixes the working folder and the results folder below it before the base class creates the
 * shared engine and template map. A patient's folder name is built from name, code and birth date,
 * and the searches accept a file only when the patient read from it leads back to that same
 * folder.
 */
#include "framework/KelmApp2.h"

#include "core/File.h"
#include "core/FileFind.h"
#include "core/FileSystem.h"
#include "core/Paths.h"
#include "parameters/TestTemplateMap.h"
#include "patient/PatientData.h"
#include "ui/DocTemplate.h"
#include "utilities/Files.h"

#include "../../resources/Tolmar/resource.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#ifndef TOLMAR_VERSION
#error "TOLMAR_VERSION (the project's version) must be defined by the build"
#endif

namespace {

CPatientName NameOf(const CPatientData& patient)
{
    return CPatientName{patient.m_strLastName, patient.m_strFirstName, patient.GetPatientCode(), patient.m_dateOfBirth};
}

CString WithBackslash(CString folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

// "a.b.c.d" from a version of up to four dotted numbers (missing parts are 0).
CString FourPartVersion(const char* version)
{
    unsigned part[4] = {0, 0, 0, 0};
    std::sscanf(version, "%u.%u.%u.%u", &part[0], &part[1], &part[2], &part[3]);
    CString text;
    text.Format("%u.%u.%u.%u", part[0] & 0xFFFF, part[1] & 0xFFFF, part[2] & 0xFFFF, part[3] & 0xFFFF);
    return text;
}

} // namespace

CKelmApp2::CKelmApp2(LPCTSTR appName) : CKelmApp(appName) {}

CKelmApp2::~CKelmApp2() = default;

BOOL CKelmApp2::InitInstance()
{
    SetRegistryKey(RegistryKey);
    CString kelmDir;
    if (!kelmDir.LoadString(IDS_KELM_DIR))
        kelmDir = "C:\\KELM\\";
    m_kelmDir = kelmDir;
    SetWorkingDir(kelmDir);
    return CKelmApp::InitInstance();
}

void CKelmApp2::SetWorkingDir(const char* folder)
{
    m_workingDir = WithBackslash(folder ? folder : "");
    CString results;
    if (!results.LoadString(IDS_TEST_RESULTS_DIR))
        results = "Test Results\\";
    m_testResultDir = m_workingDir + results;
    // The process moves into the results folder only when that folder exists, and a failed move is
    // tolerated.
    if (CreateDir(m_testResultDir) && IsPathExist(m_testResultDir))
        (void)chdir(Paths::ToHost(m_testResultDir).c_str());
}

CString CKelmApp2::TestDateToFileTitle(const COleDateTime& date)
{
    // 14:07:09 becomes 14-07-09, as Windows file names cannot hold a colon.
    return date.Format("%Y-%m-%d, %H-%M-%S");
}

CString CKelmApp2::PatientDataToFileTitle(const CPatientName& patient)
{
    CString title = FileSystem::SanitizeNamePart(patient.lastName) + " " + FileSystem::SanitizeNamePart(patient.firstName);
    if (!patient.code.IsEmpty())
        title += " " + FileSystem::SanitizeNamePart(patient.code);
    return title + ", " + patient.birthDate.Format("%Y-%m-%d");
}

CString CKelmApp2::PatientDataToFileTitle(const CPatientData* patient)
{
    return patient ? PatientDataToFileTitle(NameOf(*patient)) : CString();
}

CString CKelmApp2::GetPatientDir(const CPatientData* patient) const
{
    return patient ? GetPatientDir(NameOf(*patient)) : CString();
}

// The result ends in a backslash, or is empty when the path would leave the results folder, so
// callers must test for that.
CString CKelmApp2::GetPatientDir(const CPatientName& patient) const
{
    CString dir = m_testResultDir + PatientDataToFileTitle(patient) + "\\";
    // Sanitised parts cannot leave the folder; checked all the same, as a wrong folder would mix
    // one patient's tests into another's.
    return FileSystem::IsPathUnder(dir, m_testResultDir) ? dir : CString();
}

int CKelmApp2::IsProperPatientDir(CString name)
{
    if (name.Find(' ') < 0)
        return 0;
    int comma = name.Find(',');
    // For "Doe Jane, 1980-05-07" the comma is at 8 and the length is 20, so 11 characters follow:
    // a space and the date. The last dash, at 17, must precede a two-character day. Digits are not
    // checked, and a trailing backslash fails.
    if (comma < 0 || name.GetLength() - comma - 1 != 11)
        return 0;
    return name.ReverseFind('-') == name.GetLength() - 3;
}

int CKelmApp2::FindInFolder(const CString& pattern, const CString& patientDir, CString& path, CPatientData*& patient)
{
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    while (more) {
        // FindNextFile loads the current entry and tells whether another follows, so the last file
        // is still examined after this turns false.
        more = finder.FindNextFile();
        if (finder.IsDirectory())
            continue;
        CString file = finder.GetFilePath();
        // No messages (a damaged file is simply not the one), test information dropped, and a
        // second attempt for a file that is being written.
        std::unique_ptr<CPatientData> found(ExtractPatientFromFile(file, 0, 0, 2));
        // A file holding another patient's data is passed over. On a match the caller owns the
        // patient; otherwise path and patient stay as they were.
        if (found && GetPatientDir(found.get()) == patientDir) {
            path = file;
            patient = found.release();
            return 1;
        }
    }
    return 0;
}

// patientDir must end in a backslash, as GetPatientDir returns it, since it is both joined and
// compared as text. Test names are tried in the map's index order.
int CKelmApp2::FindFirstTestFile(CString patientDir, CString& path, CPatientData*& patient)
{
    CTestTemplateMap* map = GetTestTemplateMap();
    if (!map || patientDir.IsEmpty())
        return 0;
    for (int i = 0; i < map->GetTestCount(); ++i) {
        const char* testName = map->TestIndexToTestName(i);
        if (testName && FindInFolder(patientDir + testName + "\\*" + GetExtension(), patientDir, path, patient))
            return 1;
    }
    return 0;
}

int CKelmApp2::FindAnyTestFile(CString patientDir, CString& path, CPatientData*& patient)
{
    if (patientDir.IsEmpty())
        return 0;
    CFileFind folders;
    BOOL more = folders.FindFile(patientDir + "*");
    while (more) {
        more = folders.FindNextFile();
        // Without the IsDots test the search would also enter the patient folder itself and its
        // parent.
        if (!folders.IsDirectory() || folders.IsDots())
            continue;
        if (FindInFolder(folders.GetFilePath() + "\\*", patientDir, path, patient))
            return 1;
    }
    return 0;
}

void CKelmApp2::CreateDummyExtFile(CDocTemplate* docTemplate)
{
    if (!docTemplate)
        return;
    for (const CString& ext : docTemplate->GetFilterExtensions()) {
        // Only a plain extension names a file of its own in the results folder.
        if (ext.GetLength() < 2 || ext[0] != '.' || FileSystem::SanitizeNamePart(ext) != ext)
            continue;
        CFile file;
        // The extension is the file's whole name, and an existing file is emptied. The loop ends
        // after the first usable extension, even when opening fails.
        if (file.Open(m_testResultDir + ext, CFile::modeCreate | CFile::modeWrite))
            file.Close();
        break;
    }
}

CString CKelmApp2::GetAppVersion() const
{
    // The program and the library are built together from one project and carry its version.
    CString version = FourPartVersion(TOLMAR_VERSION);
    // The same number appears twice, each time ended by a line break.
    return version + "\n" + version + "\n";
}

CKelmApp2* KelmGetApp2()
{
    return dynamic_cast<CKelmApp2*>(AfxGetApp());
}
