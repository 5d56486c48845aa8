// The spirometry tests run from the main program: the measuring unit (simulated on a real
// pseudo-terminal) readied and handed back, the stand-in spirometry program started over the bus.
#include "shell/dialogs/DlgSpirometryTestParameters.h"

#include "../../../../resources/Vamber/resource.h"
#include "../../measure/SimLine.h"
#include "../../application/ModalScript.h"
#include "../../application/VamberAppFixture.h"
#include "support/FakeBrevan.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/Clock.h"
#include "patient/PatientData.h"
#include "spirometry/BrevanLink.h"
#include "ui/MessageLoop.h"

#include "BreathSource.h"
#include "MeasuringUnitDevice.h"
#include "ScriptedDevice.h"

#include <algorithm>
#include <fstream>

namespace {

constexpr std::uint8_t kSpirometryCommand = 36;

// The main window: the spirometry link's client and the clipboard's owner.
class MainWindow : public CWnd {
public:
    // A counter and not a flag, so that a test can require exactly one closing notice.
    int brevanClosed = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notice arrives as an ordinary WM_COMMAND and is used up here; other messages go on
        // to CWnd.
        if (message == WM_COMMAND && LOWORD(wParam) == ID_BREVAN_CLOSED) {
            ++brevanClosed;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SpirometryTestDialogTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
        CMessageLoop::Instance();
        // The link starts "C:\Kelm\Brevan.exe": here the stand-in.
        InstallFakeBrevan(FAKE_SPIROMETRY);
        setenv("FAKE_BREVAN_LOG", m_log.c_str(), 1);
        ASSERT_TRUE(m_main.CreateEx(0, "Main", "Main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        App().m_pMainWnd = &m_main;
        App().m_nCom = int(kSimPort);
        App().m_nTimeout = 200;
        // The patient is handed to the application and not deleted here. The last name turns up
        // again in the log lines, which is how the tests recognise him.
        auto* patient = new CPatientData;
        patient->m_strLastName = "Kowalski";
        patient->m_strFirstName = "Jan";
        patient->m_dateOfBirth.SetDate(1960, 7, 5);
        patient->m_nHeight = 180;
        patient->m_dWeight = 80.5;
        App().SetPatient(patient);
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process and would reach the next test.
        // Unsetting one that a test did not set does no harm.
        unsetenv("FAKE_BREVAN_LOG");
        unsetenv("FAKE_BREVAN_SCENARIO");
        // Cleared before the window is destroyed, so that the application does not keep a pointer
        // to a dead window.
        App().m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        VamberAppTest::TearDown();
    }

    // The user presses 'button' in the dialog (and waits for the spirometry program when it
    // runs), then OK; whether the program ran.
    bool Make(int button)
    {
        // Stays false unless a second modal dialog, the link to the program, comes up for the
        // second step.
        bool ran = false;
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            // When the program runs, its dialog opens within this click, so the second step is
            // carried out before PressOk is reached.
            driver.Click(button);
            driver.PressOk();
        });
        script.Then([&](CDialog& dialog, DialogDriver&) {
            ran = true;
            // A cast to a reference throws std::bad_cast when the dialog is something other than
            // the link, so a wrong window cannot pass for the program.
            auto& link = dynamic_cast<CBrevanLink&>(dialog);
            // Zero means that the run has no result yet. Messages are pumped during the wait so
            // that the result can arrive.
            EXPECT_TRUE(UiPump::RunUntil([&] { return link.GetRunResult() != 0; }));
        });
        CDlgSpirometryTestParameters dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return ran;
    }
    // The data lines the stand-in logged: "data 1|<test id>|<last name>|...".
    std::vector<std::string> DataLines() const
    {
        // The file is read afresh at each call, so lines added since the last call are seen. A log
        // that was not written gives an empty list, which the tests without a run expect.
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("data ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Has to stay above m_log, whose initialiser uses it: members are initialised in the order of
    // their declaration.
    TempDir m_logDir;
    std::string m_log = m_logDir.file("brevan.log");
    MainWindow m_main;
    MessageBoxRecorder m_boxes;
};

// Returns the concrete type, so that a test can keep a reference to the unit before SimLine takes
// the ownership.
std::unique_ptr<CMeasuringUnitDevice> Unit()
{
    return std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(CRecordedBreaths::Sample()));
}

TEST_F(SpirometryTestDialogTest, EachMakeReadiesTheUnitRunsItsTestAndGivesTheUnitBack)
{
    App().m_nAplicationType = 1;
    auto device = Unit();
    // Moving the pointer into the line does not move the unit itself, so the reference stays good
    // as long as the line exists.
    CMeasuringUnitDevice& unit = *device;
    SimLine line(std::move(device));
    struct Case {
        int button;
        const char* testId;
    } cases[] = {{IDC_SPIRO_MAKE_SPIRO, "Spiro"}, {IDC_SPIRO_MAKE_FV, "FV"}, {IDC_SPIRO_MAKE_MVV, "MVV"}};
    CBrevanLink* link = nullptr;
    size_t made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testId);
        EXPECT_TRUE(Make(c.button));
        ++made;
        const std::vector<std::uint8_t> commands = unit.Commands();
        // The unit's records and the log are not reset between the cases, so the totals grow:
        // after the third case 3 commands, 6 link requests and 3 data lines.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), kSpirometryCommand), long(made));
        // After the test: the serial link's start request and the end request, each echoed.
        const std::vector<std::uint8_t> requests = unit.LinkRequests();
        ASSERT_EQ(requests.size(), 2 * made);
        EXPECT_EQ(requests[requests.size() - 2], '3');
        EXPECT_EQ(requests.back(), 0x39);
        const std::vector<std::string> data = DataLines();
        ASSERT_EQ(data.size(), made);
        // rfind from position 0 asks whether the line starts with the text, for example "data
        // 1|FV|Kowalski|".
        EXPECT_EQ(data.back().rfind(std::string("data 1|") + c.testId + "|Kowalski|", 0), 0u) << data.back();
        // One link for the program's life.
        ASSERT_NE(App().m_pSpiroLink, nullptr);
        // The first round has nothing to compare with; the later ones must find the same link
        // object again.
        if (link) {
            EXPECT_EQ(App().m_pSpiroLink, link);
        }
        link = App().m_pSpiroLink;
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(SpirometryTestDialogTest, ASilentUnitIsToldAndNoTestRuns)
{
    App().m_nAplicationType = 1;
    // In virtual time the timeouts of the three tries pass without real waiting.
    VirtualClock clock(0, true);
    SimLine line(std::make_unique<CScriptedDevice>());
    EXPECT_FALSE(Make(IDC_SPIRO_MAKE_FV));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.LastText(), CString("Device no responses"));
    const std::vector<std::uint8_t> sent = line.Sim().Log().Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kSpirometryCommand), 3) << "three tries";
    // No link is made before the unit has answered.
    EXPECT_EQ(App().m_pSpiroLink, nullptr);
    EXPECT_TRUE(DataLines().empty());
}

TEST_F(SpirometryTestDialogTest, AUnitWhosePortDoesNotOpenEndsTheButtonSilently)
{
    App().m_nAplicationType = 1;
    CCommPortOverrides table;
    // The number is mapped to a path in the temporary folder where nothing exists, so opening the
    // port fails.
    table.Set(int(kSimPort), m_logDir.file("no-such-port"));
    CommPorts::SetTable(&table);
    EXPECT_FALSE(Make(IDC_SPIRO_MAKE_SPIRO));
    // The table is a local of this test, so the pointer to it is withdrawn before it goes out of
    // scope. The check above is an EXPECT, which lets the test get here even when it fails.
    CommPorts::SetTable(nullptr);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(App().m_pSpiroLink, nullptr);
    EXPECT_TRUE(DataLines().empty());
}

TEST_F(SpirometryTestDialogTest, WithoutTheUnitInTheApplicationTheProgramStartsAtOnce)
{
    App().m_nAplicationType = 0;
    setenv("FAKE_BREVAN_SCENARIO", "closing", 1);
    auto device = Unit();
    CMeasuringUnitDevice& unit = *device;
    SimLine line(std::move(device));
    EXPECT_TRUE(Make(IDC_SPIRO_MAKE_MVV));
    const std::vector<std::uint8_t> commands = unit.Commands();
    // The unit is connected and would answer, yet with application type 0 it is not asked.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kSpirometryCommand), 0);
    ASSERT_EQ(DataLines().size(), 1u);
    EXPECT_EQ(DataLines()[0].rfind("data 1|MVV|", 0), 0u);
    // The program's closing reaches the main window, the link's client.
    EXPECT_TRUE(UiPump::RunUntil([&] { return m_main.brevanClosed == 1; }));
    EXPECT_TRUE(m_boxes.Boxes().empty()) << "a unit that does not answer afterwards is not reported";
}

} // namespace

namespace {

// The menu's Spirometry Test: the spirometry program opened for the current patient on a new link.
class SpirometryCommandTest : public SpirometryTestDialogTest {
protected:
    // Runs the command; whether the spirometry program's window was waited for.
    bool RunCommand()
    {
        // One step is enough here, as the command opens the program without the parameters dialog.
        bool ran = false;
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver&) {
            ran = true;
            auto& link = dynamic_cast<CBrevanLink&>(dialog);
            EXPECT_TRUE(UiPump::RunUntil([&] { return link.GetRunResult() != 0; }));
        });
        // TRUE means that the command found its handler. That holds also when the unit is silent
        // and no program opens.
        EXPECT_TRUE(App().OnCmdMsg(ID_TEST_SPIROMETRY, int(CN_COMMAND), nullptr));
        return ran;
    }
};

TEST_F(SpirometryCommandTest, TheProgramOpensForTheCurrentPatientOnANewLinkAfterTheUnitAnswered)
{
    App().m_nAplicationType = 1;
    setenv("FAKE_BREVAN_SCENARIO", "closing", 1);
    App().m_pSpiroLink = new CBrevanLink(nullptr); // a link left by an earlier run is replaced
    SimLine line(Unit());
    EXPECT_TRUE(RunCommand());
    ASSERT_NE(App().m_pSpiroLink, nullptr);
    // The link put in above has not run, so a result shows that this is the one the command used.
    EXPECT_NE(App().m_pSpiroLink->GetRunResult(), 0);
    const std::vector<std::string> data = DataLines();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_NE(data.back().find("|Kowalski|"), std::string::npos) << data.back();
    const std::vector<std::uint8_t> sent = line.Sim().Log().Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kSpirometryCommand), 1);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(SpirometryCommandTest, ASilentUnitIsToldAfterThreeTriesAndTheProgramIsNotOpened)
{
    App().m_nAplicationType = 1;
    VirtualClock clock(0, true);
    SimLine line(std::make_unique<CScriptedDevice>());
    EXPECT_FALSE(RunCommand());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.LastText(), CString("Device no responses"));
    const std::vector<std::uint8_t> sent = line.Sim().Log().Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kSpirometryCommand), 3);
    EXPECT_EQ(App().m_pSpiroLink, nullptr);
    EXPECT_TRUE(DataLines().empty());
}

} // namespace
