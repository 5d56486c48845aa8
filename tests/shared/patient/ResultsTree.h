// A test results tree on drive C: for the patient directory index: patient folders holding test
// files, and the application's side of the index over them.
#pragma once

#include "core/Archive.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "patient/PatientData.h"
#include "patient/PatientFolders.h"
#include "platform/core/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

inline const CString Results = "C:\\Kelm\\Test Results\\";

// The application's side of the index over a results folder on drive C: test files of its own
// kind lie in the sub-folder "Torvi_Online" of a patient folder with the extension ".vmr". A test
// gives its own results folder and index name when others of the same process build theirs.
class TestFolders : public CPatientFolders {
public:
    explicit TestFolders(const CString& results = Results, const CString& extension = ".vmr")
        : m_results(results), m_extension(extension)
    {
    }
    CString GetKelmDir() const override { return "C:\\Kelm\\"; }
    CString GetTestResultDir() const override { return m_results; }
    CString GetExtension() const override { return m_extension; }
    int IsProperPatientDir(const CString& name) const override
    {
        const int comma = name.Find(',');
        return name.Find(' ') >= 0 && comma >= 0 && name.GetLength() - comma - 1 == 11 &&
               name.ReverseFind('-') == name.GetLength() - 3;
    }
    int FindFirstTestFile(const CString& patientDir, CString& path, CPatientData*& patient) override
    {
        if (onFolder)
            onFolder();
        return FirstPatientIn(patientDir + "Torvi_Online\\", ".vmr", path, patient);
    }
    // Called as each patient folder is read.
    std::function<void()> onFolder;

    int FindAnyTestFile(const CString& patientDir, CString& path, CPatientData*& patient) override
    {
        std::vector<FileSystem::FolderEntry> kinds;
        FileSystem::ListFolder(patientDir, kinds);
        for (const auto& kind : kinds)
            if (kind.isDirectory && FirstPatientIn(patientDir + kind.name + "\\", "", path, patient))
                return 1;
        return 0;
    }

private:
    CString m_results, m_extension;

    static int FirstPatientIn(const CString& folder, const char* extension, CString& path, CPatientData*& patient)
    {
        std::vector<FileSystem::FolderEntry> files;
        FileSystem::ListFolder(folder, files);
        for (const auto& file : files) {
            if (file.isDirectory || file.name.Right(CString(extension).GetLength()) != extension)
                continue;
            path = folder + file.name;
            patient = ExtractPatientFromFile(path, 0, 0, 2);
            if (patient)
                return 1;
        }
        return 0;
    }
};

// A test file of the patient in results\<folder>\<kind>\<name>.
inline void WriteTestFile(const CString& folder, const char* kind, const char* name, const char* last,
                          const char* first, int year, const CString& results = Results)
{
    CPatientData patient;
    patient.m_strLastName = last;
    patient.m_strFirstName = first;
    patient.m_dateOfBirth.SetDate(year, 1, 2);
    const std::vector<BYTE> bytes = StoreWith([&](CArchive& ar) { ar.WriteObject(&patient); });
    const CString dir = results + folder + "\\" + kind + "\\";
    ASSERT_TRUE(FileSystem::CreateDirectories(dir));
    CFile file(dir + name, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), UINT(bytes.size()));
}

