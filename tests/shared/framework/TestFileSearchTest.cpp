// The search for a patient's test file in a results tree: by test kind and extension, or in any
// sub-folder; the patient is read from the files themselves.
#include "core/Archive.h"
#include "core/File.h"
#include "core/Paths.h"
#include "framework/KelmApp2.h"
#include "parameters/TestInfo.h"
#include "parameters/TestTemplateMap.h"
#include "patient/PatientData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class SearchApp : public CKelmApp2 {
public:
    SearchApp() : CKelmApp2("Vamber")
    {
        SetAppType(1);
        InitInstance();
    }
    CString GetExtension() override { return ".vmr"; }
};

CPatientData Patient(const char* last, const char* code)
{
    CPatientData p;
    p.m_strLastName = last;
    p.m_strFirstName = "Jan";
    p.m_strMiddleName = code;
    p.m_dateOfBirth.SetDate(1960, 7, 5);
    p.m_nHeight = 180;
    p.m_dWeight = 80.5;
    return p;
}

// A test file: the patient first, as the program's test files begin.
void WriteTestFile(const CString& path, const CPatientData& patient)
{
    std::filesystem::create_directories(std::filesystem::path(Paths::ToHost(path)).parent_path());
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << static_cast<const CObject*>(&patient);
    ar << CString("the rest of the test");
    ar.Close();
}

void WriteGarbage(const CString& path)
{
    std::filesystem::create_directories(std::filesystem::path(Paths::ToHost(path)).parent_path());
    std::ofstream(Paths::ToHost(path)) << "not an archive";
}

class TestFileSearch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_app.GetTestTemplateMap(), nullptr);
        ASSERT_GE(m_app.GetTestTemplateMap()->GetTestCount(), 2);
        m_kowalski = Patient("Kowalski", "");
        m_dir = m_app.GetPatientDir(&m_kowalski);
        ASSERT_FALSE(m_dir.IsEmpty());
    }
    // The results folder is the process's: the next case starts without this one's files.
    void TearDown() override { std::filesystem::remove_all(Paths::ToHost(m_dir)); }
    CString Kind(int i) { return m_app.GetTestTemplateMap()->TestIndexToTestName(i); }

    SearchApp m_app;
    CPatientData m_kowalski;
    CString m_dir;
};

} // namespace

TEST_F(TestFileSearch, FirstFileWhosePatientOwnsTheFolder)
{
    EXPECT_STREQ(m_dir, m_app.GetTestResultDir() + "Kowalski Jan, 1960-07-05\\");
    // In the first kind: a damaged file, a file of another patient (copied into the wrong folder)
    // and a file of another extension; in the second kind the patient's own test.
    WriteGarbage(m_dir + Kind(0) + "\\2004-01-01, 08-00-00.vmr");
    WriteTestFile(m_dir + Kind(0) + "\\2004-01-02, 08-00-00.vmr", Patient("Nowak", ""));
    WriteTestFile(m_dir + Kind(0) + "\\2004-01-03, 08-00-00.lmr", m_kowalski);
    CPatientData withInfo = Patient("Kowalski", "");
    withInfo.SetTestInfo(new CTestInfo);
    const CString own = m_dir + Kind(1) + "\\2004-01-04, 08-00-00.vmr";
    WriteTestFile(own, withInfo);

    CString path;
    CPatientData* found = nullptr;
    ASSERT_EQ(m_app.FindFirstTestFile(m_dir, path, found), 1);
    std::unique_ptr<CPatientData> owned(found);
    EXPECT_STREQ(path, own);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == m_kowalski);
    EXPECT_EQ(found->GetTestInfo(), nullptr); // dropped

    // A patient code makes another folder: the same files do not belong to it.
    CPatientData coded = Patient("Kowalski", "X1");
    CPatientData* none = nullptr;
    EXPECT_EQ(m_app.FindFirstTestFile(m_app.GetPatientDir(&coded), path, none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TestFileSearch, AnyFileInAnySubFolder)
{
    // Only a file of another extension, in a folder that is no test kind.
    const CString other = m_dir + "Imported\\old test.lmr";
    WriteTestFile(other, m_kowalski);
    WriteTestFile(m_dir + "stray.vmr", m_kowalski); // not in a sub-folder
    CString path;
    CPatientData* found = nullptr;
    EXPECT_EQ(m_app.FindFirstTestFile(m_dir, path, found), 0);
    ASSERT_EQ(m_app.FindAnyTestFile(m_dir, path, found), 1);
    std::unique_ptr<CPatientData> owned(found);
    EXPECT_STREQ(path, other);
    EXPECT_TRUE(*found == m_kowalski);
}
