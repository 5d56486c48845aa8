// The main frame's end of the bridges: code sequences from a stand-in peer program, in virtual time,
// against the real phases, ergometer states and live values they produce; the links to the
// heart-rate program and the Tombel bridge as the stand-ins log them; and messages from any other
// process changing nothing.
#include "ShellFixture.h"

#include "BridgeMessages.h"

#include "documents/DocTorviTest.h"
#include "ipc/Bus.h"
#include "ipc/Process.h"
#include "measure/phases/Phase.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// Starts just before the 32-bit tick count wraps, so that stages run across the wrap.
constexpr ULONGLONG kClockStart = 0xFFFFFFFFull - 30000;

struct Step {
    WPARAM code;
    LPARAM value;
    ULONGLONG advanceMs = 0; // after the message
};

struct ExpectedPhase {
    const char* name;
    double value1; // load (W) or speed (km/h)
    double value2; // -1 or grade (%)
    int seconds;
};

// Moves the virtual clock through the frame's short waits once the peer's window is up (the wait
// for the peer's readiness itself ends when the peer reports it).
class PeerWaitStepper {
public:
    PeerWaitStepper(VirtualClock& clock, const char* windowClass, const char* title = nullptr)
        : m_thread([this, &clock, windowClass, title] {
              while (!m_stop)
                  if (clock.TimedWaits() > 0 && FindWindow(windowClass, title))
                      clock.Advance(10);
                  else
                      std::this_thread::yield();
          })
    {
    }
    ~PeerWaitStepper()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class BridgeHandlersTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        SetCurrentPatient();
        Calibrate();
        m_doc = dynamic_cast<CDocTorviTest*>(App().NewTestDocument(TEST_KIND_ONLINE));
        ASSERT_NE(m_doc, nullptr);
        ASSERT_NE(m_doc->m_pPhaseData, nullptr);
    }
    void TearDown() override
    {
        for (auto& peer : m_peers)
            if (peer->GetExitCode() == STILL_ACTIVE)
                peer->Terminate(0);
        ShellTest::TearDown();
    }

    // The stand-in copied into the maker's folder under 'name'; its host path.
    std::string InstallPeer(const char* name)
    {
        const std::string path = m_dir.file(std::string("drive_c/KELM/") + name);
        std::filesystem::copy_file(FAKE_BRIDGE_PEER, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Runs the stand-in as 'name' with 'args' and waits until its window is up; its window.
    HWND RunPeer(const char* name, const char* windowClass, std::vector<CString> args = {})
    {
        auto process = CProcess::Start(InstallPeer(name).c_str(), args, "", SW_SHOWMINIMIZED);
        EXPECT_TRUE(process);
        if (!process)
            return nullptr;
        EXPECT_EQ(process->WaitForInputIdle(20000), CProcess::Idle::Ready);
        m_peers.push_back(std::move(process));
        return FindWindow(windowClass, nullptr);
    }
    // The peer posts (code, value) to the frame; back when the post waits in the frame's queue,
    // which is then handled.
    void Relay(HWND peer, WPARAM code, LPARAM value)
    {
        static const UINT relay = RegisterWindowMessage("Fake_Bridge_Relay");
        SendMessage(peer, relay, code, value);
        UiPump::Pump();
    }
    // The peer posts WM_COMMAND 'id' to the frame; back when the post waits in the frame's queue,
    // which is then handled.
    void Command(HWND peer, UINT id)
    {
        static const UINT command = RegisterWindowMessage("Fake_Bridge_Command");
        SendMessage(peer, command, id, LPARAM(HandleValue(Frame()->GetSafeHwnd())));
        UiPump::Pump();
    }
    void AimAtFrame(HWND peer)
    {
        static const UINT target = RegisterWindowMessage("Fake_Bridge_Target");
        SendMessage(peer, target, 0, LPARAM(HandleValue(Frame()->GetSafeHwnd())));
    }
    void Play(VirtualClock& clock, HWND peer, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            Relay(peer, step.code, step.value);
            if (step.advanceMs)
                clock.Advance(step.advanceMs);
        }
    }
    void ExpectPhases(const std::vector<ExpectedPhase>& expected, const std::string& label)
    {
        const std::vector<CPhase> phases = m_doc->m_pPhaseData->GetRealPhases();
        ASSERT_EQ(phases.size(), expected.size()) << label;
        const BOOL bicycle = App().m_nLoadType == 1;
        for (size_t i = 0; i < phases.size(); ++i) {
            const CPhase& p = phases[i];
            EXPECT_EQ(p.m_strName, CString(expected[i].name)) << label << " phase " << i;
            EXPECT_EQ(p.GetSeconds(), expected[i].seconds) << label << " phase " << i;
            if (bicycle) {
                EXPECT_EQ(p.m_nStartLoad, int(expected[i].value1)) << label << " phase " << i;
            } else {
                EXPECT_DOUBLE_EQ(p.m_dStartSpeed, expected[i].value1) << label << " phase " << i;
                EXPECT_DOUBLE_EQ(p.m_dStartGrade, expected[i].value2) << label << " phase " << i;
            }
        }
    }
    double HeartRate()
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return App().m_dHR;
    }
    double EcgImport(int element)
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return App().m_adEcgImport[element];
    }
    std::string Log(const char* name)
    {
        std::ifstream in(m_dir.file(std::string("drive_c/KELM/") + name + ".log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CDocTorviTest* m_doc = nullptr;
    std::vector<std::unique_ptr<CProcess>> m_peers;
};

TEST_F(BridgeHandlersTest, QuenorRunsRecordOneRealPhasePerStage)
{
    VirtualClock clock(kClockStart);
    HWND quenor = RunPeer("Quenor.exe", BridgeMessages::QuenorClass);
    ASSERT_NE(quenor, nullptr);
    AimAtFrame(quenor);
    const struct {
        const char* label;
        std::vector<Step> steps;
        std::vector<ExpectedPhase> phases;
        WORD load;
        double speed, grade;
    } cases[] = {
        // The start opens a stage, so the first load closes it with no load.
        {"bicycle over the tick count's wrap",
         {{WELCH_MODE, 1}, {WELCH_REC_START, 0, 10000}, {WELCH_LOAD, 50, 60000}, {WELCH_LOAD, 100, 90000},
          {WELCH_REC_STOP, 0}},
         {{"Phase nr 1", 0, -1, 10}, {"Phase nr 2", 50, -1, 60}, {"", 100, -1, 90}},
         100, 0.0, 0.0},
        {"treadmill pairs",
         {{WELCH_MODE, 0}, {WELCH_REC_START, 0, 5000}, {WELCH_SPEED, 4000}, {WELCH_GRADE, 50, 120000},
          {WELCH_SPEED, 5500}, {WELCH_GRADE, -25, 30000}, {WELCH_REC_STOP, 0}},
         {{"Phase nr 1", 0, 0, 5}, {"Phase nr 2", 4.0, 5.0, 120}, {"", 5.5, -2.5, 30}},
         WORD(std::max(0, App().CalcTreadmillLoad(-2.5, 5.5, 0))), 5.5, -2.5},
        {"grade without speed after a reset",
         {{WELCH_RESET, 0}, {WELCH_MODE, 0}, {WELCH_REC_START, 0}, {WELCH_GRADE, 30, 10000}, {WELCH_REC_STOP, 0}},
         {{"Phase nr 1", 0, 0, 0}, {"", 0, 3.0, 10}},
         WORD(App().CalcTreadmillLoad(3.0, 0.0, 0)), 0.0, 3.0},
        {"values out of range are dropped",
         {{WELCH_MODE, 1}, {WELCH_REC_START, 0, 4000}, {WELCH_LOAD, 2001}, {WELCH_SPEED, 40001},
          {WELCH_GRADE, 401}, {WELCH_GRADE, -301}, {WELCH_LOAD, -1, 7000}, {WELCH_REC_STOP, 0}},
         {{"", 0, -1, 11}},
         0, 0.0, 0.0},
        {"a second stop records nothing",
         {{WELCH_MODE, 1}, {WELCH_REC_START, 0, 3000}, {WELCH_REC_STOP, 0, 3000}, {WELCH_REC_STOP, 0}},
         {{"", 0, -1, 3}},
         0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        m_doc->m_pPhaseData->DeleteRealPhases();
        m_doc->m_pFullBreathMap->SetErgometerState(0, 0.0, 0.0);
        App().m_bEcgTest = TRUE;
        Play(clock, quenor, c.steps);
        ExpectPhases(c.phases, c.label);
        WORD load = 0;
        double speed = 0, grade = 0;
        m_doc->m_pFullBreathMap->GetErgometerState(load, speed, grade);
        EXPECT_EQ(load, c.load) << c.label;
        EXPECT_DOUBLE_EQ(speed, c.speed) << c.label;
        EXPECT_DOUBLE_EQ(grade, c.grade) << c.label;
        EXPECT_FALSE(App().m_bEcgTest) << c.label;
    }
}

TEST_F(BridgeHandlersTest, PelvarRunsRecordStagesPressuresAndHeartRates)
{
    VirtualClock clock(kClockStart);
    HWND pelvar = RunPeer("Pelvar.exe", BridgeMessages::PelvarClass);
    ASSERT_NE(pelvar, nullptr);
    AimAtFrame(pelvar);
    const auto words = [](int high, int low) { return LPARAM((high << 16) | low); };
    const struct {
        const char* label;
        std::vector<Step> steps;
        std::vector<ExpectedPhase> phases;
        int loadType;
        double heartRate, systolic, diastolic;
    } cases[] = {
        {"bicycle",
         {{SMARTSOFT_STATE, 1, 10000}, {SMARTSOFT_HR_LOAD, words(100, 75), 60000}, {SMARTSOFT_HR_LOAD, words(251, 2001)},
          {SMARTSOFT_BP, words(80, 130)}, {SMARTSOFT_BP, words(301, 140)}, {SMARTSOFT_PATIENT, 0}, {SMARTSOFT_STATE, 2}},
         {{"Phase nr 1", 0, -1, 10}, {"", 75, -1, 60}},
         1, 100, 130, 80},
        // The high word is the grade, the low word the speed.
        {"treadmill",
         {{SMARTSOFT_STATE, 1, 5000}, {SMARTSOFT_TREADMILL, words(5, 6), 30000}, {SMARTSOFT_TREADMILL, words(41, 6)},
          {SMARTSOFT_TREADMILL, words(5, 41)}, {SMARTSOFT_STATE, 2}, {SMARTSOFT_STATE, 2}},
         {{"Phase nr 1", 0, 0, 5}, {"", 6, 5, 30}},
         0, 100, 130, 80},
    };
    for (const auto& c : cases) {
        m_doc->m_pPhaseData->DeleteRealPhases();
        Play(clock, pelvar, c.steps);
        EXPECT_EQ(App().m_nLoadType, c.loadType) << c.label;
        ExpectPhases(c.phases, c.label);
        EXPECT_EQ(HeartRate(), c.heartRate) << c.label;
        double sbp = 0, dbp = 0, borg = 0, lactate = 0, fatigue = 0;
        m_doc->m_pFullBreathMap->GetManualValues(sbp, dbp, borg, lactate, fatigue);
        EXPECT_EQ(sbp, c.systolic) << c.label;
        EXPECT_EQ(dbp, c.diastolic) << c.label;
    }
}

TEST_F(BridgeHandlersTest, QuenorTextNamesTheProgrammeAndHeartRatesAreBounded)
{
    VirtualClock clock(kClockStart);
    HWND quenor = RunPeer("Quenor.exe", BridgeMessages::QuenorClass);
    ASSERT_NE(quenor, nullptr);
    AimAtFrame(quenor);
    const auto name = [&](const std::string& text) {
        Relay(quenor, WELCH_RESET, 0);
        for (char c : text)
            Relay(quenor, WELCH_NAME_CHAR, BYTE(c));
        Relay(quenor, WELCH_NAME_CHAR, 0);
        Relay(quenor, WELCH_NAME_END, 0);
        return m_doc->m_pPhaseData->GetProgramName();
    };
    EXPECT_EQ(name("Bruce"), CString("Bruce"));
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), CString("Bruce"));
    // A text sent on and on is kept to the length a bridge sends.
    EXPECT_EQ(name(std::string(WELCH_TEXT_MAX + 40, 'x')), CString(std::string(WELCH_TEXT_MAX, 'x').c_str()));

    const struct {
        LPARAM value;
        double expected;
    } rates[] = {{120, 120}, {251, 120}, {-1, 120}, {0, 0}, {250, 250}};
    for (const auto& r : rates) {
        Relay(quenor, WELCH_HR, r.value);
        EXPECT_EQ(HeartRate(), r.expected) << r.value;
    }
}

// Quenor is the program Quenor.exe of the maker's folder: another program is not heard, even when
// it took Quenor's window class after Quenor (and so is the window FindWindow gives).
TEST_F(BridgeHandlersTest, OnlyThePeersProcessIsHeard)
{
    VirtualClock clock(kClockStart);
    HWND quenor = RunPeer("Quenor.exe", BridgeMessages::QuenorClass);
    HWND foreign = RunPeer("Foreign.exe", "ForeignClass", {"--class", "ForeignClass", "--message",
                                                           BridgeMessages::WelchImport});
    HWND impostor = RunPeer("Impostor.exe", BridgeMessages::QuenorClass, {"--class", BridgeMessages::QuenorClass});
    ASSERT_NE(quenor, nullptr);
    ASSERT_NE(foreign, nullptr);
    ASSERT_NE(impostor, quenor);
    App().m_nLoadType = 1;
    for (HWND stranger : {foreign, impostor}) {
        AimAtFrame(stranger);
        Relay(stranger, WELCH_REC_START, 0);
        clock.Advance(5000);
        Relay(stranger, WELCH_HR, 99);
        Relay(stranger, WELCH_LOAD, 75);
        Relay(stranger, WELCH_REC_STOP, 0);
    }
    // Our own process is no peer either.
    Frame()->SendMessage(CMainFrame::s_nWelchMsg, WELCH_HR, 98);
    EXPECT_TRUE(m_doc->m_pPhaseData->GetRealPhases().empty());
    EXPECT_EQ(HeartRate(), 0.0);
    AimAtFrame(quenor);
    Relay(quenor, WELCH_HR, 97);
    EXPECT_EQ(HeartRate(), 97.0);
}

// Of other programs only a peer we started or adopted gives the frame commands: a stranger's end
// of an acquisition (which would unlock the frame in the middle of a test) changes nothing; the
// Tombel the frame started is obeyed.
TEST_F(BridgeHandlersTest, CommandsOfOtherProgramsComeOnlyFromAStartedBridge)
{
    VirtualClock clock(kClockStart);
    PeerWaitStepper stepper(clock, BridgeMessages::TombelClass);
    HWND stranger = RunPeer("Foreign.exe", "ForeignClass", {"--class", "ForeignClass"});
    ASSERT_NE(stranger, nullptr);
    InstallPeer("Tombel.exe");
    ASSERT_TRUE(Frame()->StartTombelLink());
    HWND tombel = FindWindow(BridgeMessages::TombelClass, nullptr);
    ASSERT_NE(tombel, nullptr);

    Frame()->LockFrame();
    Command(stranger, ID_MAIN_ACQUISITION_STOPPED);
    EXPECT_TRUE(Frame()->IsLocked()) << "a stranger's command";
    Command(tombel, ID_MAIN_ACQUISITION_STOPPED);
    EXPECT_FALSE(Frame()->IsLocked()) << "the started bridge's command";
    PostMessage(tombel, WM_CLOSE, 0, 0);
}

// A program that took Tombel's window class first is not taken for Tombel: the frame starts
// Tombel.exe of the maker's folder, names itself to it alone and hears it alone.
TEST_F(BridgeHandlersTest, AWindowClassTakenByAnotherProgramMakesItNoPeer)
{
    VirtualClock clock(kClockStart);
    HWND impostor = RunPeer("Impostor.exe", BridgeMessages::TombelClass,
                            {"--class", BridgeMessages::TombelClass, "--message", BridgeMessages::TombelImport});
    ASSERT_NE(impostor, nullptr);
    PeerWaitStepper stepper(clock, BridgeMessages::TombelClass, "Tombel.exe");
    InstallPeer("Tombel.exe");
    ASSERT_TRUE(Frame()->StartTombelLink());
    HWND tombel = FindWindow(BridgeMessages::TombelClass, nullptr);
    ASSERT_NE(tombel, impostor) << "the started Tombel's window is the newest";
    AimAtFrame(impostor);
    Relay(impostor, TOMBEL_HR, 90);
    EXPECT_EQ(HeartRate(), 0.0);
    Relay(tombel, TOMBEL_HR, 80);
    EXPECT_EQ(HeartRate(), 80.0);
    EXPECT_EQ(Log("Impostor.exe"), "") << "the frame named itself to Tombel alone";
    const long frame = long(BridgeMessages::HandleLow16(Frame()->GetSafeHwnd()));
    EXPECT_EQ(Log("Tombel.exe"), "1 " + std::to_string(frame) + "\n");
    PostMessage(tombel, WM_CLOSE, 0, 0);
}

// A bridge's recording chooses the load type for its test; the user's own choice stays the stored
// one, and the next test (which loads the settings) has it again.
TEST_F(BridgeHandlersTest, ABridgesLoadTypeHoldsForItsTestOnly)
{
    VirtualClock clock(kClockStart);
    HWND quenor = RunPeer("Quenor.exe", BridgeMessages::QuenorClass);
    ASSERT_NE(quenor, nullptr);
    AimAtFrame(quenor);
    App().SetUserLoadType(0);
    App().SerialSettings(FALSE);
    Relay(quenor, WELCH_MODE, 1);
    EXPECT_EQ(App().m_nLoadType, 1);
    App().SerialSettings(FALSE); // a store during the test (a calibration's, the ECG selection's)
    EXPECT_EQ(App().GetProfileInt(VamberSection::Settings, "LoadType", -1), 0u);
    EXPECT_EQ(App().m_nLoadType, 1) << "the test goes on with the bridge's choice";
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_nLoadType, 0);
}

TEST_F(BridgeHandlersTest, TombelLinkSendsItsSequenceAndTakesBoundedValues)
{
    VirtualClock clock(kClockStart);
    PeerWaitStepper stepper(clock, BridgeMessages::TombelClass);
    InstallPeer("Tombel.exe");
    App().m_baEcgSelected.RemoveAll();
    for (BYTE index : {0, 13, 131})
        App().m_baEcgSelected.Add(index);
    ASSERT_TRUE(Frame()->StartTombelLink());
    Frame()->SendTombelLeadSelection();
    HWND tombel = FindWindow(BridgeMessages::TombelClass, nullptr);
    ASSERT_NE(tombel, nullptr);
    // Code 1 made the frame the address of what Tombel sends.
    const struct {
        WPARAM code;
        LPARAM value;
        int element;
        double expected;
    } values[] = {
        {TOMBEL_HR, 80, 0, 80},         {TOMBEL_HR, 1001, 0, 80},         {TOMBEL_HR, -5, 0, 80},
        {TOMBEL_ECG_PD, 110, 1, 110},   {TOMBEL_ECG_PD, 1001, 1, 110},    {TOMBEL_ECG_QRSAXIS, -5, 7, -5},
        {TOMBEL_ECG_QRSAXIS, -1001, 7, -5}, {TOMBEL_SLOT_7, 1000, 16, 1000}, {TOMBEL_END_OF_SET, 7, 16, 1000},
        {TOMBEL_ALIVE, 3, 0, 80},
    };
    for (const auto& v : values) {
        Relay(tombel, v.code, v.value);
        EXPECT_EQ(EcgImport(v.element), v.expected) << v.code << ' ' << v.value;
    }
    EXPECT_EQ(HeartRate(), 80.0);
    Frame()->StopBridgeLinks();
    Relay(tombel, TOMBEL_ALIVE, 0); // the stop has arrived when this has come back

    const long frame = long(BridgeMessages::HandleLow16(Frame()->GetSafeHwnd()));
    std::ostringstream expected;
    expected << "1 " << frame << "\n5 " << frame << '\n';
    const long words[] = {0x0000, 0x0101, 0x0B0A, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int i = 0; i < 8; ++i)
        expected << 16 + i << ' ' << words[i] << '\n';
    expected << "7 " << frame << '\n';
    EXPECT_EQ(Log("Tombel.exe"), expected.str());
    PostMessage(tombel, WM_CLOSE, 0, 0);
}

TEST_F(BridgeHandlersTest, VentraLinkPresentAbsentOrNotStartable)
{
    VirtualClock clock(kClockStart);
    PeerWaitStepper stepper(clock, BridgeMessages::VentraClass);
    // Not there at all.
    EXPECT_FALSE(Frame()->StartVentraLink());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    CString noSensor;
    noSensor.LoadString(IDS_NO_HR_SENSOR);
    EXPECT_EQ(m_boxes.LastText(), noSensor);

    // Started from the maker's folder, then found running the second time.
    InstallPeer("Ventra.exe");
    ASSERT_TRUE(Frame()->StartVentraLink());
    ASSERT_TRUE(Frame()->StartVentraLink());
    HWND ventra = FindWindow(BridgeMessages::VentraClass, nullptr);
    ASSERT_NE(ventra, nullptr);
    const struct {
        WPARAM code;
        LPARAM value;
        double expected;
    } rates[] = {{VENTRA_HR, 130, 130}, {VENTRA_HR, 251, 130}, {VENTRA_HR, -3, 130}, {7, 90, 130}, {VENTRA_HR, 0, 0}};
    for (const auto& r : rates) {
        Relay(ventra, r.code, r.value);
        EXPECT_EQ(HeartRate(), r.expected) << r.code << ' ' << r.value;
    }
    Frame()->StopBridgeLinks();
    Relay(ventra, 4, 0);
    const long frame = long(BridgeMessages::HandleLow16(Frame()->GetSafeHwnd()));
    std::ostringstream expected;
    expected << "1 " << frame << "\n1 " << frame << "\n5 " << frame << '\n';
    EXPECT_EQ(Log("Ventra.exe"), expected.str());
    PostMessage(ventra, WM_CLOSE, 0, 0);
}

// A test whose heart rate comes from the receiver program links to it when it starts and tells it
// at its end; with the unit's own heart rate it links to nothing.
TEST_F(BridgeHandlersTest, ATestLinksToTheHeartRateProgramOnlyWhenItIsTheSource)
{
    VirtualClock clock(kClockStart);
    PeerWaitStepper stepper(clock, BridgeMessages::VentraClass);
    InstallPeer("Ventra.exe");
    App().m_nSourceHr = 4;
    App().m_nReadVentraInternal = 1;
    m_doc->StartBridgeLink();
    EXPECT_EQ(FindWindow(BridgeMessages::VentraClass, nullptr), nullptr);
    EXPECT_FALSE(m_doc->m_bBridgeLinkStarted);

    App().m_nReadVentraInternal = 0;
    m_doc->StartBridgeLink();
    EXPECT_TRUE(m_doc->m_bBridgeLinkStarted);
    HWND ventra = FindWindow(BridgeMessages::VentraClass, nullptr);
    ASSERT_NE(ventra, nullptr);
    m_doc->SaveTestResult();
    EXPECT_FALSE(m_doc->m_bBridgeLinkStarted);
    Relay(ventra, 4, 0); // the peer writes its log
    const long frame = long(BridgeMessages::HandleLow16(Frame()->GetSafeHwnd()));
    std::ostringstream expected;
    expected << "1 " << frame << "\n5 " << frame << '\n';
    EXPECT_EQ(Log("Ventra.exe"), expected.str());
    PostMessage(ventra, WM_CLOSE, 0, 0);
}

TEST_F(BridgeHandlersTest, OximetryValuesAreBoundedAndFollowTheSettings)
{
    const auto packed = [](int hr, int spo2) { return WPARAM((hr << 16) | spo2); };
    const struct {
        int readSpO2, sourceHr;
        WPARAM values;
        double spo2, hr;
    } cases[] = {
        {1, 3, packed(120, 97), 97, 120}, {1, 3, packed(251, 101), 97, 120}, {1, 2, packed(90, 95), 95, 120},
        {0, 3, packed(100, 90), 95, 100}, {1, 3, packed(0, 0), 0, 0},
    };
    for (const auto& c : cases) {
        App().m_nReadSpO2 = c.readSpO2;
        App().m_nSourceHr = c.sourceHr;
        Frame()->OnOximetryValues(c.values, 0);
        CSingleLock lock(&App().m_csShared, TRUE);
        EXPECT_EQ(App().m_dSpO2, c.spo2) << c.values;
        EXPECT_EQ(App().m_dHR, c.hr) << c.values;
    }
}

} // namespace
