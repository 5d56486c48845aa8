// The ECG patient file for Kestrow: its bytes, its mode, its end with Kestrow, and the messages
// when it cannot be written or Kestrow cannot be started (the file then goes at once).
#include "ShellFixture.h"

#include "shell/EcgPatientFile.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Starts the program before each test, so that App() and the current patient can be used in the
// test bodies.
class EcgPatientFileTest : public ShellTest {
protected:
    // The base fixture goes first because Start() builds on it; a failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }
    std::string FilePath() { return m_dir.file("drive_c/KELM/ECGCCPAT.TXT"); }
    // Binary mode keeps the CR LF pairs for comparison. A file that cannot be opened reads as an
    // empty string.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static CString Text(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }
};

TEST_F(EcgPatientFileTest, BytesAsKestrowReadsThem)
{
    const COleDateTime born(1960, 4, 21, 0, 0, 0);
    // Formatted with the same locale-dependent "%x" that the expected lines need, so no fixed date
    // layout is assumed.
    const std::string date = std::string(born.Format("%x").GetString());
    // Each line is a three-digit field number followed directly by its value: height 175 gives
    // "011175", weight 58.04 gives "01258.0" with one decimal. An empty code is written as "0",
    // hence "0000". CR and LF inside a name each become a space, so a name cannot break the line
    // structure.
    const struct {
        const char* code;
        const char* surname;
        int female;
        WORD height;
        double weight;
        std::string expected;
    } cases[] = {
        {"", "Kowalski", 0, 175, 72.5, "0000\r\n001Kowalski\r\n002Jan\r\n003" + date + "\r\n004M\r\n011175\r\n01272.5\r\n"},
        {"A7", "N", 1, 160, 58.04, "000A7\r\n001N\r\n002Jan\r\n003" + date + "\r\n004F\r\n011160\r\n01258.0\r\n"},
        {"X", "Two\r\nLines", 1, 0, 0.0, "000X\r\n001Two  Lines\r\n002Jan\r\n003" + date + "\r\n004F\r\n0110\r\n0120.0\r\n"},
    };
    for (const auto& c : cases) {
        CPatientData patient;
        patient.m_strMiddleName = c.code;
        patient.m_strLastName = c.surname;
        patient.m_strFirstName = "Jan";
        patient.m_dateOfBirth = born;
        patient.SetFemale(c.female);
        patient.m_nHeight = c.height;
        patient.m_dWeight = c.weight;
        EXPECT_EQ(std::string(CEcgPatientFile::Compose(patient).GetString()), c.expected) << c.surname;
    }
}

TEST_F(EcgPatientFileTest, KestrowIsStartedAndTheFileGoesWhenItEnds)
{
    VirtualClock clock(0, true);
    SetCurrentPatient();
    std::filesystem::copy_file(FAKE_STARTED, m_dir.file("drive_c/KELM/Kestrow.exe"));
    // A link in the file's place is replaced, not followed.
    const std::string elsewhere = m_dir.file("elsewhere.txt");
    // The temporary stream closes at the end of this statement, so "keep" is on disk before the
    // link points to it.
    std::ofstream(elsewhere) << "keep";
    std::filesystem::create_symlink(elsewhere, FilePath());

    ASSERT_TRUE(App().WriteEcgPatientFile());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(Read(elsewhere), "keep");
    // The stand-in copies the file it finds, then logs its start.
    ASSERT_TRUE(UiPump::RunUntil([&] { return std::filesystem::exists(m_dir.file("drive_c/KELM/Kestrow.exe.log")); }));
    // Checked after the log has appeared: a missing file alone would not tell a finished Kestrow
    // from a failed start, which removes the file too.
    ASSERT_TRUE(UiPump::RunUntil([&] { return !std::filesystem::exists(FilePath()); }));
    // Started without arguments, in the maker's folder, minimised.
    const std::string log = Read(m_dir.file("drive_c/KELM/Kestrow.exe.log"));
    // "args" followed at once by a line end means an empty argument list.
    EXPECT_EQ(log.substr(0, 5), "args\n") << log;
    EXPECT_NE(log.find("show " + std::to_string(SW_SHOWMINIMIZED)), std::string::npos) << log;
}

TEST_F(EcgPatientFileTest, FileWrittenWithMode0600)
{
    SetCurrentPatient();
    // Write() is called directly, without starting Kestrow, so the file stays to be examined.
    ASSERT_TRUE(CEcgPatientFile::Write(CEcgPatientFile::Compose(*App().m_pPatient)));
    struct stat st {};
    ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(FilePath()).substr(0, 5), "0000\r");
}

TEST_F(EcgPatientFileTest, MissingKestrowOrFolderIsReported)
{
    VirtualClock clock(0, true);
    SetCurrentPatient();
    // The folder exists but holds no Kestrow.exe, so the start is what fails.
    EXPECT_FALSE(App().WriteEcgPatientFile());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.LastText(), Text(IDS_KESTROW_FAILED));
    EXPECT_FALSE(std::filesystem::exists(FilePath())) << "the patient's data stay for nobody";

    // Without the folder the file itself cannot be written, which has its own message; the boxes
    // accumulate, so the count becomes 2.
    std::filesystem::remove_all(m_dir.file("drive_c/KELM"));
    EXPECT_FALSE(App().WriteEcgPatientFile());
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.LastText(), Text(IDS_ECG_FILE_FAILED));
}

} // namespace
