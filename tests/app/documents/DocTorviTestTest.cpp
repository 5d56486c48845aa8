// The exercise-test document's rules, one by one: the calibration checks, the idle checks of the
// live values, the control-phase reminders, the stop, the start commands, the dialogs of its
// commands.
#include "DocFixture.h"

#include "documents/DocCOTest.h"
#include "documents/DocCalibGas.h"
#include "documents/DocOnlineTest.h"
#include "documents/DocStabilO2AirTest.h"
#include "measure/rows/BreathMap.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"
#include "measure/unit/UnitCommands.h"

#include "../../../resources/Vamber/resource.h"
#include "../application/ModalScript.h"
#include "core/Clock.h"
#include "support/UiPump.h"

namespace {


// The cases set the application's shared settings, open a test through the fixture's New, drive
// the document by direct calls, and judge it by the boxes shown, the open-document count and the
// fields it leaves behind. SetUp provides a starting point that passes the calibration checks:
// three coefficients of 1.0 and both calibration dates at the present. A case then spoils just
// what it is about. The looping cases share one application object, so each turn sets its own
// values again, and turns that leave a document open close it before the next.
class DocTorviTestTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        app.m_dVolumeCoefEx = 1.0;
        app.m_dGasO2Coef = 1.0;
        app.m_dGasCO2Coef = 1.0;
        app.m_dateCalibSpiro = app.m_dateCalibGas = COleDateTime::GetCurrentTime();
    }
    // OnNewTest reloads the settings: what a case sets must be stored first.
    void Store() { App().SerialSettings(FALSE); }
};

} // namespace

// The result is cut down to whole hours, so 24 h 59 min still counts as 24. A COleDateTime is a
// floating-point number of days, and a difference of exactly 24 hours may come out a hair short;
// the half second keeps that from being cut to 23. A full second short, as in the last row, is
// beyond the tolerance and does give 23.
TEST(DocTorviTestHours, WholeHoursWithHalfASecondOfTolerance)
{
    const COleDateTime now(2026, 12, 17, 12, 0, 0);
    const struct {
        COleDateTime then;
        int hours;
    } cases[] = {
        {COleDateTime(2026, 12, 16, 12, 0, 0), 24},
        {COleDateTime(2026, 12, 16, 11, 1, 0), 24}, // 24 h 59 min
        {COleDateTime(2026, 12, 16, 11, 0, 0), 25},
        {COleDateTime(2026, 12, 17, 11, 59, 59), 0},
        {COleDateTime(2026, 12, 16, 12, 0, 1), 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDocTorviTest::HoursSince(c.then, now), c.hours) << c.then.Format("%Y-%m-%d %H:%M:%S").GetString();
}

TEST_F(DocTorviTestTest, CalibrationChecksBeforeATest)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The check reads the clock a little later than this, which changes nothing: the age is still
    // 24 whole hours. The next value is one hour further back and reaches 25, the first age
    // refused.
    const COleDateTime dayAgo = now - COleDateTimeSpan(1, 0, 0, 0);
    const COleDateTime tooOld = now - COleDateTimeSpan(1, 1, 0, 0);
    // Rows stand on both sides of each limit: 1.2 passes and 1.2000001 does not, 0.8 passes and
    // 0.79 does not, 24 hours pass and 25 do not. A refused row breaks one rule only, so its
    // message can come from no other check. The service level waives the age but not the
    // coefficients.
    const struct {
        const char* what;
        double volume, o2, co2;
        COleDateTime volumeDate, gasDate;
        int level;
        UINT message; // 0: the test stays open
    } cases[] = {
        {"all good", 1.0, 1.0, 1.0, now, now, 0, 0},
        {"volume at 1.2", 1.2, 1.0, 1.0, now, now, 0, 0},
        {"volume above 1.2", 1.2000001, 1.0, 1.0, now, now, 0, IDS_VOLUME_COEF_WRONG},
        {"volume never calibrated", 0.0, 1.0, 1.0, now, now, 0, IDS_VOLUME_COEF_WRONG},
        {"volume 24 h old", 1.0, 1.0, 1.0, dayAgo, now, 0, 0},
        {"volume 25 h old", 1.0, 1.0, 1.0, tooOld, now, 0, IDS_VOLUME_CALIBRATION_OLD},
        {"gas O2 at 0.8", 1.0, 0.8, 1.0, now, now, 0, 0},
        {"gas CO2 below 0.8", 1.0, 1.0, 0.79, now, now, 0, IDS_GAS_COEF_WRONG},
        {"gas 25 h old", 1.0, 1.0, 1.0, now, tooOld, 0, IDS_GAS_CALIBRATION_OLD},
        {"service level: age not checked", 1.0, 1.0, 1.0, tooOld, tooOld, USER_LEVEL_SERVICE, 0},
        {"service level: coefficients are", 1.0, 1.3, 1.0, now, now, USER_LEVEL_SERVICE, IDS_GAS_COEF_WRONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVamberApp& app = App();
        app.m_dVolumeCoefEx = c.volume;
        app.m_dGasO2Coef = c.o2;
        app.m_dGasCO2Coef = c.co2;
        app.m_dateCalibSpiro = c.volumeDate;
        app.m_dateCalibGas = c.gasDate;
        app.m_nUserLevel = c.level;
        Store();
        // A recorder made anew in each turn counts only this row's boxes, including any that New
        // itself would show.
        MessageBoxRecorder boxes;
        CVamberDoc* doc = New(TEST_KIND_ONLINE);
        ASSERT_TRUE(doc);
        doc->OnNewTest();
        if (c.message) {
            // A failed check shows one box and leaves no document open, so doc must not be used
            // again in this branch.
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.LastText(), Text(c.message));
            EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText().GetString();
            ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
            // The test conditions went into the test data.
            double o2 = 0, co2 = 0;
            COleDateTime date;
            EXPECT_TRUE(doc->m_pTestData->GetGasCalib(o2, co2, date));
            EXPECT_EQ(o2, c.o2);
            doc->SetModifiedFlag(FALSE);
            // The open-document count is compared with 0 or 1 in each turn, so this row's document
            // has to be gone before the next.
            doc->OnCloseDocument();
        }
    }
}

TEST_F(DocTorviTestTest, WithoutGasAnalysisOnlyTheVolumeIsChecked)
{
    App().m_nAplicationType = 0x2;
    // Zero is far below the 0.8 that the gas check demands, so the document can stay open only if
    // that check is skipped. The volume coefficient and its date keep the good values from SetUp.
    App().m_dGasO2Coef = 0.0;
    Store();
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->OnNewTest();
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1) << m_answers->LastText().GetString();
}

TEST_F(DocTorviTestTest, NoCurrentPatientNoTest)
{
    App().SetPatient(nullptr);
    EXPECT_FALSE(New(TEST_KIND_ONLINE));
    EXPECT_EQ(m_answers->LastText(), Text(IDS_NO_PATIENT));
    // A refused creation must leave no trace: neither a state bit nor a counted test may remain.
    EXPECT_EQ(App().m_nState, 0);
    EXPECT_EQ(App().m_nOpenTests, 0);
}

TEST_F(DocTorviTestTest, IdleLiveValuesAreZeroedByTheWorkersStep)
{
    VirtualClock clock(1000000);
    // The limit is 10000 ms and belongs to the values still kept: at 10000 the heart rate stays
    // 120, at 10001 it becomes 0. With source 6 it stays even after 50000 ms, while SpO2 has no
    // such exception.
    const struct {
        ULONGLONG age;
        int sourceHr;
        bool kept;
    } cases[] = {{10000, 0, true}, {10001, 0, false}, {50000, 6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        CVamberApp& app = App();
        app.m_dIdleTimeHr = 10000;
        app.m_dIdleTimeSpO2 = 10000;
        app.m_nSourceHr = c.sourceHr;
        // Both values are set again in each turn before the clock moves, so their age at the step
        // is exactly the row's.
        app.SetHeartRate(120);
        app.SetSpO2(97);
        CVamberDoc* doc = New(TEST_KIND_ONLINE);
        ASSERT_TRUE(doc);
        clock.Advance(c.age);
        doc->AcquisitionStep(); // the unit is not open: the read fails at once
        EXPECT_EQ(app.m_dHR, c.kept ? 120 : 0);
        EXPECT_EQ(app.m_dSpO2, c.age > 10000 ? 0 : 97) << "SpO2 is zeroed whatever the heart-rate source";
        doc->OnCloseDocument();
    }
}

TEST_F(DocTorviTestTest, ControlPhaseRemindersEveryFiveMinutesOnceEach)
{
    auto* doc = dynamic_cast<CDocTorviTest*>(New(TEST_KIND_ONLINE));
    ASSERT_TRUE(doc);
    VirtualClock clock(0);
    // The qualified name bypasses virtual dispatch, so no override in a derived document runs. The
    // virtual clock must exist by now, because the minutes below are counted from its zero.
    doc->CDocTorviTest::StartMeasurement(); // the exercise test's part of every start: its clock

    App().m_nState |= VS_CONTROL_PHASE;
    int reminders = 0;
    for (int minute = 1; minute <= 16; ++minute) {
        clock.Advance(60000);
        // Set again before each packet, so that every minute's OnPacket finds a new breath.
        doc->m_bNewBreath = 1;
        doc->OnPacket();
        UiPump::Pump();
        const auto& boxes = m_answers->Boxes();
        // The recorder keeps all boxes, so this is a running total: 0 at minute 4, 1 from 5 to 9,
        // 2 from 10 and 3 at 15 and 16. A reminder repeated within its five minutes would push it
        // above minute / 5.
        reminders = int(std::count_if(boxes.begin(), boxes.end(),
                                      [](const auto& b) { return b.text == Text(IDS_CONTROL_PHASE_GOES_ON); }));
        EXPECT_EQ(reminders, minute / 5) << minute;
    }
    EXPECT_EQ(App().m_strStatus, Text(IDS_CONTROL_PHASE));
}

TEST_F(DocTorviTestTest, StopTwiceStopsOnce)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    // Commands sent while the test was opened are dropped, so the count below belongs to the two
    // stops alone.
    m_main->m_commands.clear();
    EXPECT_TRUE(doc->StopAcquisition());
    EXPECT_FALSE(doc->StopAcquisition());
    EXPECT_EQ(std::count(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_MAIN_ACQUISITION_STOPPED)), 1);
}

TEST_F(DocTorviTestTest, StartCommandsByRadioAndFrameLength)
{
    // The two settings are independent, and each of their four combinations has its own command
    // byte. The radio setting is the application's and is set before the document is made; the
    // frame length is a field of the document.
    const struct {
        int radio;
        int longFrames;
        BYTE command;
    } cases[] = {{0, 0, UNIT_CMD_START_CABLE}, {0, 1, UNIT_CMD_START_CABLE_LONG}, {1, 0, UNIT_CMD_START_RADIO},
                 {1, 1, UNIT_CMD_START_RADIO_LONG}};
    for (const auto& c : cases) {
        App().m_nRadioSystem = c.radio;
        auto* doc = dynamic_cast<CDocOnlineTest*>(New(TEST_KIND_ONLINE));
        ASSERT_TRUE(doc);
        doc->m_bLongFrames = c.longFrames;
        EXPECT_EQ(doc->GetStartCommand(), c.command);
        // Preparing passes the choice on to two places that must agree with the command: the
        // breath map's criteria and the unit's frame length.
        doc->PrepareAcquisition();
        EXPECT_EQ(doc->m_pBreathMap->GetCriteria().kind, c.command) << "its breath frames carry the command";
        EXPECT_EQ(doc->m_pErgospirometer->IsLongFrame(), BOOL(c.longFrames));
        doc->StopAcquisition();
        doc->OnCloseDocument();
    }
}

TEST_F(DocTorviTestTest, CommentAndFinishReasonAreEditedThroughTheirDialogs)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->m_pTestData->m_textLines.Add("first");
    // Adding the line directly is set-up, so the flag is cleared to let only the dialogs account
    // for a change.
    doc->SetModifiedFlag(FALSE);
    {
        // The comment: Cancel keeps the lines and the document as they were.
        ModalScript script;
        // The step is queued before the command is sent, because OnCmdMsg does not return until
        // the modal dialog has closed.
        script.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_COMMENT_TEXT, "changed");
            driver.PressCancel();
        });
        doc->OnCmdMsg(ID_DOC_COMMENT, CN_COMMAND, nullptr);
        // Without this check the Cancel part would also pass if no dialog had opened, since
        // nothing changes either way.
        EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(doc->m_pTestData->m_textLines.GetSize(), 1);
    EXPECT_EQ(doc->m_pTestData->m_textLines[0], "first");
    {
        // The finish reason: OK stores the text and marks the test modified.
        ModalScript script;
        script.Then([](CDialog&, DialogDriver& driver) {
            driver.SetText(IDC_FINISH_REASON, "Fatigue of the legs");
            driver.PressOk();
        });
        doc->OnCmdMsg(ID_TEST_FINISH_REASON, CN_COMMAND, nullptr);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(doc->m_pTestData->m_strFinishReason, "Fatigue of the legs");
    // Cancel left the flag clear, so it can only have been set by this OK.
    EXPECT_TRUE(doc->IsModified());
}

// The pressure, Borg and lactate window: what the user typed is taken; what was left as shown is
// not written back, so that a pressure the monitor read while the window was open stays.
TEST_F(DocTorviTestTest, TheManualValuesWindowKeepsAPressureReadWhileItWasOpen)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    doc->m_pFullBreathMap->SetManualValues(130, 82, 11, 0, 0);
    doc->m_bRunning = 1;
    ModalScript script;
    script.Then([&](CDialog&, DialogDriver& driver) {
        EXPECT_EQ(std::atof(driver.Text(IDC_SBP).GetString()), 130.0);
        // The monitor's next reading, as its thread writes it.
        {
            // The values are shared between threads and are written under this lock. The inner
            // braces release it before OK is pressed.
            CSingleLock lock(&App().m_csShared, TRUE);
            doc->m_pFullBreathMap->SetManualValues(155, 85, 0, 0, 0);
        }
        // Only Borg is typed. The window still shows the 130 it opened with, and writing that back
        // on OK would undo the 155 just read.
        driver.SetText(IDC_BORG, "13");
        driver.PressOk();
    });
    doc->OnCmdMsg(ID_TEST_MANUAL_VALUES, CN_COMMAND, nullptr);
    EXPECT_TRUE(script.Done());
    doc->m_bRunning = 0;
    double sbp = 0, dbp = 0, borg = 0, lactate = 0, fatigue = 0;
    doc->m_pFullBreathMap->GetManualValues(sbp, dbp, borg, lactate, fatigue);
    EXPECT_EQ(sbp, 155.0);
    EXPECT_EQ(dbp, 85.0);
    EXPECT_EQ(borg, 13.0);
}

// Commands that would do nothing are not offered: "Finding AT/RCP" over a calibration, and
// "&Terminal" and "Filling system" over any test that has no such work. No update handler and no
// handler on the document leave the item grey.
TEST_F(DocTorviTestTest, CommandsWithoutWorkHaveNoHandlerOnTheDocument)
{
    App().m_nState = VS_TEST_OPEN | VS_RESULTS;
    const auto handled = [](CCmdTarget& doc, UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        // Given a handler-info structure, MFC only reports the command's handler and does not call
        // it, so no command runs here. An update handler, by contrast, is really called by the
        // first half of the test.
        AFX_CMDHANDLERINFO info;
        return doc.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) || doc.OnCmdMsg(id, CN_COMMAND, &info);
    };
    CDocCalibGas calibration;
    CDocOnlineTest test;
    CDocCOTest co;
    CDocStabilO2AirTest stabilisation;
    struct Case {
        const char* what;
        // A reference, because command targets cannot be copied; the virtual OnCmdMsg still
        // searches the message map of the actual document class.
        CCmdTarget& doc;
        UINT id;
        bool offered;
    };
    const Case cases[] = {
        {"AT/RCP over a calibration", calibration, ID_DOC_FINDING_AT_RCP, false},
        {"AT/RCP over a test", test, ID_DOC_FINDING_AT_RCP, true},
        {"terminal over a calibration", calibration, 32782, false},
        {"terminal over a test", test, 32782, false},
        {"filling over the cardiac-output test", co, ID_DOC_FILLING_SYSTEM, false},
        {"filling over the O2/air test", stabilisation, ID_DOC_FILLING_SYSTEM, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handled(c.doc, c.id), c.offered) << c.what;
    // The state belongs to the application and outlasts this case, while others, such as the one
    // without a patient, expect to find 0.
    App().m_nState = 0;
}
