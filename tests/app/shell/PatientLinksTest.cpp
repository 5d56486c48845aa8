// Test with ECG (the patient file, Kestrow, the Quenor bridge started and heard alone, a new
// laboratory test) and Select Patient through the stand-in of the patient-database program.
#include "ShellFixture.h"

#include "BridgeMessages.h"
#include "documents/DocCOTest.h"
#include "documents/DocTorviTest.h"
#include "ipc/Process.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int kAppEcgSystem = 0x8;

class PatientLinksTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        if (HWND quenor = FindWindow(BridgeMessages::QuenorClass, nullptr))
            ::PostMessage(quenor, WM_CLOSE, 0, 0);
        for (auto& peer : m_peers)
            if (peer->GetExitCode() == STILL_ACTIVE)
                peer->Terminate(0);
        ShellTest::TearDown();
    }
    static CString Text(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }
    bool Enabled(UINT id)
    {
        CCmdUI state;
        state.m_nID = id;
        return Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state) && state.m_enableChanged && state.m_enabled;
    }
    void Install(const char* from, const char* name)
    {
        std::filesystem::copy_file(from, m_dir.file(std::string("drive_c/KELM/") + name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void InstallDatabase(const std::string& options)
    {
        const std::string program = m_dir.file("drive_c/Kelm/KelmDtb");
        std::filesystem::create_directories(m_dir.file("drive_c/Kelm"));
        std::filesystem::copy_file(FAKE_KELMDTB, program, std::filesystem::copy_options::overwrite_existing);
        std::ofstream(program + ".options") << options;
        App().m_bDatabaseInstalled = TRUE;
    }
    void Command(UINT id) { ASSERT_TRUE(App().OnCmdMsg(id, CN_COMMAND, nullptr)); }
    CString Status()
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return App().m_strStatus;
    }
    double HeartRate()
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return App().m_dHR;
    }
    // The peer posts (code, value) to the frame; back when the post waits in the frame's queue.
    void Relay(HWND peer, WPARAM code, LPARAM value)
    {
        Post(peer, code, value);
        UiPump::Pump();
    }
    // The peer posts (code, value) to the frame, which has not handled it yet.
    void Post(HWND peer, WPARAM code, LPARAM value)
    {
        static const UINT relay = RegisterWindowMessage("Fake_Bridge_Relay");
        static const UINT target = RegisterWindowMessage("Fake_Bridge_Target");
        SendMessage(peer, target, 0, LPARAM(HandleValue(Frame()->GetSafeHwnd())));
        SendMessage(peer, relay, code, value);
    }

    std::vector<std::unique_ptr<CProcess>> m_peers;
};

// Kestrow gets the file, the Quenor bridge is started, the ergometer follows the ECG system and a
// laboratory test opens; Quenor's messages are heard from the Quenor started and from no other
// program that takes its window class.
TEST_F(PatientLinksTest, TestWithEcgStartsQuenorAndALaboratoryTestAndHearsOnlyThatQuenor)
{
    SetCurrentPatient();
    Calibrate();
    App().m_nAplicationType = kAppEcgSystem;
    App().m_nErgometrCooperationMode = 2;
    Install(FAKE_STARTED, "Kestrow.exe");
    Install(FAKE_BRIDGE_PEER, "Quenor.exe");
    EXPECT_TRUE(Enabled(ID_TEST_WITH_ECG));

    Command(ID_TEST_WITH_ECG);
    EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.LastText().GetString();
    EXPECT_TRUE(App().m_bEcgTest);
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
    EXPECT_EQ(OpenDocuments(), 1);
    EXPECT_FALSE(Enabled(ID_TEST_WITH_ECG)); // a test is open
    ASSERT_TRUE(UiPump::RunUntil([] { return FindWindow(BridgeMessages::QuenorClass, nullptr) != nullptr; }));
    ASSERT_TRUE(UiPump::RunUntil([&] { return std::filesystem::exists(m_dir.file("drive_c/KELM/Kestrow.exe.log")); }));
    // Kestrow found the current patient's file.
    std::ifstream got(m_dir.file("drive_c/KELM/Kestrow.exe.patient"), std::ios::binary);
    std::string line;
    std::getline(got, line);
    std::getline(got, line);
    EXPECT_EQ(line, "001Kowalski\r");

    HWND quenor = FindWindow(BridgeMessages::QuenorClass, nullptr);
    Relay(quenor, WELCH_HR, 86);
    EXPECT_EQ(HeartRate(), 86.0);

    // Quenor posts the recording's stop and closes at once: its last message is heard though its
    // window is gone by the time the frame handles it.
    Post(quenor, WELCH_HR, 88);
    ::PostMessage(quenor, WM_CLOSE, 0, 0);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FindWindow(BridgeMessages::QuenorClass, nullptr) && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the frame's queue left as it is
    ASSERT_EQ(FindWindow(BridgeMessages::QuenorClass, nullptr), nullptr);
    UiPump::Pump();
    EXPECT_EQ(HeartRate(), 88.0);

    // Once it has ended, another program that takes Quenor's class and message is not heard.
    std::filesystem::copy_file(FAKE_BRIDGE_PEER, m_dir.file("Foreign.exe"));
    auto foreign = CProcess::Start(m_dir.file("Foreign.exe").c_str(),
                                   {"--class", BridgeMessages::QuenorClass, "--message", BridgeMessages::WelchImport},
                                   "", SW_SHOWMINIMIZED);
    ASSERT_TRUE(foreign);
    ASSERT_EQ(foreign->WaitForInputIdle(20000), CProcess::Idle::Ready);
    m_peers.push_back(std::move(foreign));
    HWND impostor = FindWindow(BridgeMessages::QuenorClass, nullptr);
    ASSERT_NE(impostor, nullptr);
    Relay(impostor, WELCH_HR, 120);
    EXPECT_EQ(HeartRate(), 88.0);
}

// Without Quenor the command ends with 37702 and nothing is open; without the ECG system, a patient
// or with a test open it is disabled.
TEST_F(PatientLinksTest, TestWithEcgWithoutQuenorOrItsConditions)
{
    SetCurrentPatient();
    App().m_nAplicationType = 0;
    EXPECT_FALSE(Enabled(ID_TEST_WITH_ECG));
    App().m_nAplicationType = kAppEcgSystem;
    EXPECT_TRUE(Enabled(ID_TEST_WITH_ECG));
    Install(FAKE_STARTED, "Kestrow.exe");
    Command(ID_TEST_WITH_ECG);
    EXPECT_EQ(m_boxes.LastText(), Text(IDS_QUENOR_FAILED));
    EXPECT_FALSE(App().m_bEcgTest);
    EXPECT_EQ(OpenDocuments(), 0);
    App().SetPatient(nullptr);
    EXPECT_FALSE(Enabled(ID_TEST_WITH_ECG));
}

// The cardiac-output command is offered while its valves' relay box has a port; run, it hands the
// patient to the ECG system first when "CO with EKG" is 1, and without Kestrow it says so and opens
// no test.
TEST_F(PatientLinksTest, CardiacOutputTestWritesThePatientFileFirstWhenItGoesWithTheEcg)
{
    SetCurrentPatient();
    Calibrate();
    App().m_nAplicationType = kAppEcgSystem;
    App().m_nCOCtrlPort = 0;
    EXPECT_FALSE(Enabled(ID_TEST_CARDIAC_OUTPUT));
    App().m_nCOCtrlPort = 4;
    EXPECT_TRUE(Enabled(ID_TEST_CARDIAC_OUTPUT));
    const std::string kestrow = m_dir.file("drive_c/KELM/Kestrow.exe");
    const struct {
        const char* label;
        int withEcg;
        bool installed;
        UINT box; // 0: none
        bool handed;
        int documents;
    } cases[] = {
        {"without the ECG", 0, true, 0, false, 1},
        {"with the ECG, no Kestrow", 1, false, IDS_KESTROW_FAILED, false, 0},
        {"with the ECG", 1, true, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        for (const char* suffix : {"", ".log", ".patient"})
            std::filesystem::remove(kestrow + suffix);
        if (c.installed)
            Install(FAKE_STARTED, "Kestrow.exe");
        const size_t boxes = m_boxes.Boxes().size();
        App().m_nCOWithEkg = c.withEcg;
        Command(ID_TEST_CARDIAC_OUTPUT);
        if (c.box)
            EXPECT_EQ(m_boxes.LastText(), Text(c.box));
        else
            EXPECT_EQ(m_boxes.Boxes().size(), boxes) << m_boxes.LastText().GetString();
        EXPECT_EQ(OpenDocuments(), c.documents);
        if (c.documents)
            EXPECT_NE(dynamic_cast<CDocCOTest*>(Frame()->GetActiveDocument()), nullptr);
        if (c.handed) {
            // Kestrow got the current patient's file.
            ASSERT_TRUE(UiPump::RunUntil([&] { return std::filesystem::exists(kestrow + ".log"); }));
            std::ifstream got(kestrow + ".patient", std::ios::binary);
            std::string line;
            std::getline(got, line);
            std::getline(got, line);
            EXPECT_EQ(line, "001Kowalski\r");
        } else {
            EXPECT_FALSE(std::filesystem::exists(m_dir.file("drive_c/KELM/ECGCCPAT.TXT")));
        }
    }
}

struct SelectCase {
    const char* name;
    const char* options;
    const char* lastName;    // the current patient afterwards; null: unchanged
    const char* firstName;
    UINT box;                // the message shown, 0 for none
    UINT status;
};

class SelectPatientTest : public PatientLinksTest, public testing::WithParamInterface<SelectCase> {};

// Capitals made proper; a failed selection says so; a cancelled one changes nothing.
TEST_P(SelectPatientTest, ThePatientChosenInTheDatabaseBecomesCurrent)
{
    const SelectCase c = GetParam();
    SetCurrentPatient();
    InstallDatabase(c.options);
    EXPECT_TRUE(Enabled(ID_DATABASE_SELECT_PATIENT));
    Command(ID_DATABASE_SELECT_PATIENT);
    UiPump::Pump();
    EXPECT_EQ(App().m_pPatient->m_strLastName, CString(c.lastName ? c.lastName : "Kowalski")) << c.name;
    EXPECT_EQ(App().m_pPatient->m_strFirstName, CString(c.firstName ? c.firstName : "Jan")) << c.name;
    if (c.box)
        EXPECT_EQ(m_boxes.LastText(), Text(c.box)) << c.name;
    else
        EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.LastText().GetString();
    EXPECT_EQ(Status(), Text(c.status)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectPatientTest,
    testing::Values(SelectCase{"Capitals", "--patient NOWAK aNNA 165", "Nowak", "Anna", 0, IDS_STATUS_BLANK},
                    SelectCase{"Failed", "--reply 3", nullptr, nullptr, IDS_SELECT_PATIENT_FAILED,
                               IDS_SELECT_TEST_STATUS},
                    SelectCase{"Cancelled", "--reply 2", nullptr, nullptr, 0, IDS_SELECT_TEST_STATUS}),
    [](const auto& info) { return std::string(info.param.name); });

// With a modified test open the save prompt comes first: cancelled, the patient stays and the test
// with it. With a test window active the command is disabled; without a database it only shows
// the status.
TEST_F(PatientLinksTest, SelectPatientAsksToSaveTheOpenTestAndIsDisabledOverATest)
{
    SetCurrentPatient();
    Calibrate();
    InstallDatabase("");
    CDocument* doc = App().NewTestDocument(TEST_KIND_ONLINE);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Enabled(ID_DATABASE_SELECT_PATIENT));
    doc->SetModifiedFlag(TRUE);
    m_boxes.Answer(IDCANCEL);
    Command(ID_DATABASE_SELECT_PATIENT);
    EXPECT_EQ(App().m_pPatient->m_strLastName, CString("Kowalski"));
    EXPECT_EQ(OpenDocuments(), 1);
    ASSERT_FALSE(m_boxes.Boxes().empty());

    doc->SetModifiedFlag(FALSE);
    Command(ID_DATABASE_SELECT_PATIENT);
    EXPECT_EQ(App().m_pPatient->m_strLastName, CString("Nowak"));
    EXPECT_EQ(OpenDocuments(), 0);

    App().m_bDatabaseInstalled = FALSE;
    EXPECT_FALSE(Enabled(ID_DATABASE_SELECT_PATIENT));
    App().SetPatient(nullptr);
    Command(ID_DATABASE_SELECT_PATIENT);
    EXPECT_EQ(Status(), Text(IDS_SELECT_PATIENT_STATUS));
}

} // namespace
