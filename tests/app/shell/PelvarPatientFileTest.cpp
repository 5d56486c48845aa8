/*
 * Checks how a bridge's patient text becomes patient data, and how the file that carries it is
 * taken from drive C:. Parsing is tried on strings alone: seven lines, each a three-digit tag from
 * 000 to 012 followed directly by its value. Reading is tried on a real file in a temporary drive,
 * where a successful read also removes the file. The two steps are tested apart, so the reading
 * tests may use text that parsing would refuse.
 */
#include "shell/PelvarPatientFile.h"

#include "support/TempDir.h"

#include "patient/PatientData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The file as the bridge writes it.
const char* const kExample = "000K-17\r\n001Kowalski\r\n002Jan\r\n0031960-04-21\r\n004M\r\n011178\r\n01282\r\n";

TEST(PelvarPatientFile, ReadsTheBridgesFileAndRefusesAnythingElse)
{
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    // Rows 1 and 2 are used again by index after the loop, so a new row belongs below them. Each
    // accepted row must keep the birth date 1960-04-21, which the loop expects of them all.
    const Case cases[] = {
        {"the bridge's example", "000K-17\r\n001Kowalski\r\n002Jan\r\n0031960-04-21\r\n004M\r\n011178\r\n01282\r\n", true},
        {"last line without a break", "000K-17\r\n001Kowalski\r\n002Jan\r\n0031960-04-21\r\n004M\r\n011178\r\n01282", true},
        {"one-letter surname", "000\r\n001K\r\n002Jan\r\n0031960-04-21\r\n004F\r\n011165\r\n01258.5\r\n", true},
        {"missing tag", "000K-17\r\n001Kowalski\r\n0031960-04-21\r\n004M\r\n011178\r\n01282\r\n", false},
        {"tags out of order", "001Kowalski\r\n000K-17\r\n002Jan\r\n0031960-04-21\r\n004M\r\n011178\r\n01282\r\n", false},
        {"bad date", "000K-17\r\n001Kowalski\r\n002Jan\r\n0031960-13-45\r\n004M\r\n011178\r\n01282\r\n", false},
        {"date with letters", "000K-17\r\n001Kowalski\r\n002Jan\r\n003196x-04-21\r\n004M\r\n011178\r\n01282\r\n", false},
        {"height not a number", "000K-17\r\n001Kowalski\r\n002Jan\r\n0031960-04-21\r\n004M\r\n011tall\r\n01282\r\n", false},
        {"a line more", std::string(kExample) + "013x\r\n", false},
        {"shorter than a tag", "00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPatientData patient;
        // A marker that a refused text must leave in place, even when the fault comes after the
        // surname line, as in "011tall".
        patient.m_strLastName = "Before";
        const BOOL taken = CPelvarPatientFile::Parse(CString(c.text.c_str()), patient);
        EXPECT_EQ(taken != FALSE, c.taken);
        if (!c.taken) {
            EXPECT_EQ(patient.m_strLastName, "Before"); // nothing changed
            continue;
        }
        EXPECT_EQ(patient.m_dateOfBirth, COleDateTime(1960, 4, 21, 0, 0, 0));
    }

    // Row 2 has a bare "000", so the code is empty yet the text is accepted; "01258.5" is tag 012
    // with weight 58.5.
    CPatientData patient;
    ASSERT_TRUE(CPelvarPatientFile::Parse(cases[2].text.c_str(), patient));
    EXPECT_EQ(patient.m_strLastName, "K");
    EXPECT_EQ(patient.m_strFirstName, "Jan");
    EXPECT_EQ(patient.GetPatientCode(), "");
    EXPECT_TRUE(patient.IsFemale());
    EXPECT_EQ(patient.m_nHeight, 165);
    EXPECT_DOUBLE_EQ(patient.m_dWeight, 58.5);

    // The same patient is filled again, so each value left from row 2 must be replaced: the empty
    // code by K-17, height 165 by 178.
    ASSERT_TRUE(CPelvarPatientFile::Parse(cases[1].text.c_str(), patient));
    EXPECT_EQ(patient.GetPatientCode(), "K-17");
    EXPECT_EQ(patient.m_strLastName, "Kowalski");
    EXPECT_FALSE(patient.IsFemale());
    EXPECT_EQ(patient.m_nHeight, 178);
    EXPECT_DOUBLE_EQ(patient.m_dWeight, 82.0);
}

class PelvarPatientFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // ReadAndDelete is given no path, so the drive must be set before it is called.
        setenv("VAMBER_DRIVE_C", m_drive.path().c_str(), 1);
        std::filesystem::create_directories(m_drive.file("KELM"));
        m_path = m_drive.file("KELM/SmartFile.txt");
    }
    void TearDown() override { unsetenv("VAMBER_DRIVE_C"); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call; an existing file is replaced.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }

    TempDir m_drive;
    std::string m_path;
};

TEST_F(PelvarPatientFileOnDisk, IsReadOnceAndThenDeleted)
{
    Write(kExample);
    CString text;
    ASSERT_TRUE(CPelvarPatientFile::ReadAndDelete(text));
    EXPECT_EQ(text, kExample);
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_FALSE(CPelvarPatientFile::ReadAndDelete(text));
}

TEST_F(PelvarPatientFileOnDisk, AnOversizeFileOrALinkIsNotReadNorDeleted)
{
    Write(std::string(CPelvarPatientFile::MaxFileBytes + 1, 'x'));
    CString text;
    EXPECT_FALSE(CPelvarPatientFile::ReadAndDelete(text));
    EXPECT_TRUE(std::filesystem::exists(m_path));

    // Exactly the limit is read.
    Write(std::string(CPelvarPatientFile::MaxFileBytes, 'x'));
    // This read also deletes the file, which frees the name: symlink fails when its path already
    // exists.
    EXPECT_TRUE(CPelvarPatientFile::ReadAndDelete(text));
    EXPECT_EQ(text.GetLength(), CPelvarPatientFile::MaxFileBytes);

    // A link in the file's place, to a file the program must not take (or delete).
    const std::string other = m_drive.file("other.txt");
    // Short, valid text, so the refusal below comes from the link and not from size.
    std::ofstream(other) << kExample;
    ASSERT_EQ(symlink(other.c_str(), m_path.c_str()), 0);
    EXPECT_FALSE(CPelvarPatientFile::ReadAndDelete(text));
    EXPECT_TRUE(std::filesystem::exists(other));
    // exists follows a link while is_symlink looks at the link itself, so target and link are
    // checked separately.
    EXPECT_TRUE(std::filesystem::is_symlink(m_path));
}

} // namespace
