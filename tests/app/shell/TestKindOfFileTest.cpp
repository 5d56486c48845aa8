#include "../application/VamberAppFixture.h"

#include "core/Archive.h"
#include "core/File.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes the objects as the first objects of a test file.
void WriteObjects(const std::string& path, std::initializer_list<const CObject*> objects)
{
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    for (const CObject* object : objects)
        ar.WriteObject(object);
    ar.Close();
    file.Close();
}

CPatientData PatientOfKind(const char* key)
{
    CPatientData patient;
    patient.m_strLastName = "Kowalski";
    if (key) {
        auto* info = new CTestInfo;
        info->m_strTestKind = key;
        patient.SetTestInfo(info);
    }
    return patient;
}

TEST_F(VamberAppTest, TheFilesPatientRecordNamesItsTemplate)
{
    struct Case {
        const char* key; // null: no test information
        int kind;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"Torvi_Online", 0},
        {"Torvi_Offline", 1},
        {"Calib_Spiro", 2},
        {"Calib_Gas", 3},
        {"Torvi_Big", 4},
        {"Calib_Gas_Torvi_Big", 5},
        {"Test_From_Device", 6},
        {"Torvi_Stabil_O2_Air", 7},
        {"Torvi_Cardiac_Output", 8},
        {"Torvi_Unknown", 0},
        {"torvi_offline", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(no test info)");
        const std::string path = m_dir.file("test.vmr");
        const CPatientData patient = PatientOfKind(c.key);
        WriteObjects(path, {&patient});
        EXPECT_EQ(App().GetTestKindOfFile(path.c_str()), c.kind);
    }
}

TEST_F(VamberAppTest, AFileThatHoldsNoPatientOpensAsALaboratoryTest)
{
    const std::string path = m_dir.file("odd.vmr");
    // Empty.
    std::ofstream(path, std::ios::trunc).close();
    EXPECT_EQ(App().GetTestKindOfFile(path.c_str()), 0);

    // Cut in the middle of a field-test file.
    const CPatientData field = PatientOfKind("Torvi_Offline");
    WriteObjects(path, {&field});
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_EQ(App().GetTestKindOfFile(path.c_str()), 0);

    // Another object first (a test information record naming a calibration): nothing of it is
    // taken and no other object is made from the file.
    CTestInfo foreign;
    foreign.m_strTestKind = "Calib_Gas";
    WriteObjects(path, {&foreign});
    EXPECT_EQ(App().GetTestKindOfFile(path.c_str()), 0);

    // Missing.
    EXPECT_EQ(App().GetTestKindOfFile(m_dir.file("missing.vmr").c_str()), 0);
}

} // namespace
