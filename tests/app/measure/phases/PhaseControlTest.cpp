#include "measure/ergometers/DriverVLT100.h"
#include "measure/ergometers/ErgometerDriver.h"
#include "measure/phases/PhaseData.h"

#include "../MeasureApp.h"
#include "../SimLine.h"

#include "../../../../resources/Vamber/resource.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/Clock.h"
#include "platform/core/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A driver that records what the control sends, for a model that reads nothing back.
class RecordingDriver : public CErgometerDriver {
public:
    explicit RecordingDriver(std::vector<std::string>& log) : CErgometerDriver(ERGO_Q418C, ErgometerSetup{}), m_log(log) {}
    BOOL Open() override { return TRUE; }
    BOOL SetSlope(double v) override { return Note("grade", v); }
    BOOL SetSpeed(double v) override { return Note("speed", v); }
    BOOL SetLoad(double v) override { return Note("load", v); }
    BOOL GetSpeed(double*, BOOL) override { return FALSE; }
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double*, BOOL) override { return FALSE; }

private:
    BOOL Note(const char* what, double v)
    {
        m_log.push_back(std::string(what) + " " + std::to_string(int(v * 10)));
        return TRUE;
    }
    std::vector<std::string>& m_log;
};

CPhase Phase(int seconds, double g0, double g1, double s0, double s1)
{
    CPhase p;
    p.SetSeconds(seconds);
    p.m_dStartGrade = g0;
    p.m_dEndGrade = g1;
    p.m_dStartSpeed = s0;
    p.m_dEndSpeed = s1;
    p.m_strName = "P";
    return p;
}

struct PhaseControlTest : testing::Test {
    PhaseControlTest()
    {
        app.app.m_nErgometrCooperationMode = 2;
        app.app.m_nErgometerTypeDriver = ERGO_Q418C;
        data = std::make_unique<CPhaseData>();
        data->SetDriver(std::make_unique<RecordingDriver>(log));
    }
    // Runs 'passes' passes a second apart in virtual time, starting at the begin of a run.
    void Run(int passes)
    {
        for (int i = 0; i < passes; ++i) {
            clock.Advance(1000);
            data->ControlPass();
        }
    }
    MeasureApp app;
    VirtualClock clock{1000000};
    std::vector<std::string> log;
    std::unique_ptr<CPhaseData> data;
};

} // namespace

TEST_F(PhaseControlTest, AStepProgrammeIsSentAtPhaseChangesOnlyAndRestsAtTheEnd)
{
    data->SetProjectedPhases({Phase(3, 2, 2, 4, 4), Phase(3, 5, 5, 6, 6)});
    data->EnableControl();
    data->BeginControlRun(TRUE);
    Run(8);
    const std::vector<std::string> expected = {"speed 40", "grade 20", "speed 60", "grade 50", "speed 0", "grade 0"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(CString("End of time projected phases."), app.app.m_strStatus);
    log.clear();
    data->EndControlRun(); // everything is at 0 already
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(data->GetAverageReal());
    EXPECT_GE(data->GetRealCount(), 1);
}

namespace {

// A driver that reports the heart rate it is given (none when negative) and takes every command.
class PulseDriver : public CErgometerDriver {
public:
    explicit PulseDriver(double hr) : CErgometerDriver(ERGO_MONARK839, ErgometerSetup{}), m_hr(hr) {}
    BOOL Open() override { return TRUE; }
    BOOL SetSlope(double) override { return TRUE; }
    BOOL SetSpeed(double) override { return TRUE; }
    BOOL SetLoad(double) override { return TRUE; }
    BOOL GetSpeed(double*, BOOL) override { return FALSE; }
    BOOL GetSlope(double*, BOOL) override { return FALSE; }
    BOOL GetHeartRate(double* value, BOOL) override
    {
        if (m_hr < 0)
            return FALSE;
        *value = m_hr;
        return TRUE;
    }

private:
    double m_hr;
};

} // namespace

TEST_F(PhaseControlTest, TheHeartRateComesOnlyFromAReadingOfTheErgometer)
{
    struct Case {
        const char* name;
        std::unique_ptr<CErgometerDriver> driver;
        double expected;
    };
    Case cases[] = {
        // The VLT-100 has no pulse: the heart rate of another source stays.
        {"VLT-100", std::make_unique<CDriverVLT100>(ErgometerSetup{}), 72},
        {"no reading", std::make_unique<PulseDriver>(-1), 72},
        {"a reading", std::make_unique<PulseDriver>(131), 131},
    };
    app.app.m_nSourceHr = 1;
    for (Case& c : cases) {
        data->SetDriver(std::move(c.driver));
        data->SetProjectedPhases({Phase(60, 0, 0, 0, 0)});
        app.app.SetHeartRate(72);
        data->BeginControlRun(TRUE);
        Run(2);
        CSingleLock lock(&app.app.m_csShared, TRUE);
        EXPECT_EQ(c.expected, app.app.m_dHR) << c.name;
    }
}

TEST_F(PhaseControlTest, ARampIsSentEverySecondAndNegativeValuesNever)
{
    data->SetProjectedPhases({Phase(10, 0, 0, 2, 7), Phase(5, -3, -3, 7, 7)});
    data->BeginControlRun(TRUE);
    Run(4);
    const std::vector<std::string> expected = {"speed 25", "speed 30", "speed 35", "speed 40"};
    EXPECT_EQ(expected, log);
    // In the next phase the grade of -3 % is never sent.
    log.clear();
    Run(8);
    for (const std::string& entry : log)
        EXPECT_EQ(std::string::npos, entry.find("grade")) << entry;
}

TEST_F(PhaseControlTest, JumpsWithoutAPanel)
{
    data->SetProjectedPhases({Phase(60, 1, 1, 3, 3), Phase(60, 2, 2, 4, 4), Phase(60, 3, 3, 5, 5)});
    data->BeginControlRun(TRUE);
    Run(5);
    EXPECT_EQ(0, data->FindProjectedPhase(data->GetElapsed(), 3));
    app.app.m_bJumpToNextPhase = TRUE;
    app.app.m_bJumpToLastPhase = TRUE; // without a panel "Next" wins
    Run(1);
    EXPECT_FALSE(app.app.m_bJumpToNextPhase);
    EXPECT_TRUE(app.app.m_bJumpToLastPhase);
    EXPECT_EQ(60, data->GetElapsed());
    Run(1);
    EXPECT_FALSE(app.app.m_bJumpToLastPhase);
    EXPECT_EQ(120, data->GetElapsed());
    // "Last" in the last phase does nothing.
    app.app.m_bJumpToLastPhase = TRUE;
    Run(1);
    EXPECT_EQ(121, data->GetElapsed());
}

TEST_F(PhaseControlTest, ASpeedThatStartsToRiseCutsAConstantRealPhase)
{
    // 10 s at a constant speed, then a ramp.
    data->SetProjectedPhases({Phase(10, 0, 0, 5, 5), Phase(20, 0, 0, 5, 15)});
    data->BeginControlRun(TRUE);
    Run(14);
    ASSERT_EQ(1, data->GetRealCount());
    CPhase real;
    ASSERT_TRUE(data->GetRealPhase(0, real));
    EXPECT_EQ(CString("Phase nr 1"), real.m_strName);
    EXPECT_DOUBLE_EQ(5, real.m_dStartSpeed);
    EXPECT_DOUBLE_EQ(5, real.m_dEndSpeed);
    EXPECT_GE(real.GetSeconds(), 7);
}

TEST_F(PhaseControlTest, ControlPhaseStatusAndAProgrammeClockThatIgnoresTheTimeOfDay)
{
    app.app.m_nState = VS_CONTROL_PHASE;
    data->SetProjectedPhases({Phase(60, 1, 1, 3, 3)});
    data->BeginControlRun(TRUE);
    Run(2);
    EXPECT_EQ(CString("CONTROL PHASE"), app.app.m_strStatus);
    EXPECT_EQ(2, data->GetElapsed());
}

namespace {

// The same run with the control panel open, driven as the user drives it.
struct PanelControlTest : PhaseControlTest {
    PanelControlTest()
    {
        EnsureQtApplication();
        app.SetWeight(70);
        EXPECT_TRUE(data->ShowControlPanel());
        ui = std::make_unique<DialogDriver>(data->Panel());
    }
    ~PanelControlTest() override
    {
        data.reset();
        UiPump::Pump();
    }
    // The speeds sent, in tenths of km/h.
    std::vector<int> Speeds() const
    {
        std::vector<int> speeds;
        for (const std::string& entry : log)
            if (entry.rfind("speed ", 0) == 0)
                speeds.push_back(std::stoi(entry.substr(6)));
        return speeds;
    }
    std::unique_ptr<DialogDriver> ui;
};

} // namespace

TEST_F(PanelControlTest, AHoldStopsTheClockAndSkipHoldGoesToTheNextPhase)
{
    EXPECT_TRUE(app.app.m_bPanelCreated);
    data->SetProjectedPhases({Phase(10, 1, 1, 3, 3), Phase(10, 2, 2, 4, 4), Phase(10, 3, 3, 5, 5)});
    data->BeginControlRun(TRUE);
    Run(3);
    ui->Click(IDC_PANEL_HOLD);
    log.clear();
    Run(30); // far past the end of the held phase
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0, data->FindProjectedPhase(data->GetElapsed(), 3));
    EXPECT_LE(data->GetElapsed(), 5);
    // The panel shows what is in force.
    EXPECT_DOUBLE_EQ(3, data->Panel().GetState().speed);
    EXPECT_DOUBLE_EQ(1, data->Panel().GetState().grade);
    ui->Click(IDC_PANEL_HOLD); // "Skip hold"
    Run(1);
    const std::vector<std::string> next = {"speed 40", "grade 20"};
    EXPECT_EQ(next, log);
    EXPECT_EQ(10, data->GetElapsed());
    Run(1);
    EXPECT_EQ(11, data->GetElapsed());
}

TEST_F(PanelControlTest, AHoldRampKeepsTheRampRisingPastItsEnd)
{
    data->SetProjectedPhases({Phase(10, 0, 0, 2, 7), Phase(60, 0, 0, 7, 7)});
    data->BeginControlRun(TRUE);
    Run(2);
    ui->Click(IDC_PANEL_HOLD_RAMP);
    log.clear();
    Run(14);
    // One value a second, on the ramp's slope of 0.5 km/h per second, past its end of 7 km/h.
    const std::vector<int> speeds = Speeds();
    ASSERT_EQ(14u, speeds.size());
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_EQ(5, speeds[i] - speeds[i - 1]) << i;
    EXPECT_GT(speeds.back(), 70);
    EXPECT_EQ(0, data->FindProjectedPhase(data->GetElapsed(), 2)); // the programme clock stands
    // Releasing skips the rest of the held phase: the next phase's 7 km/h.
    ui->Click(IDC_PANEL_HOLD_RAMP);
    log.clear();
    Run(1);
    EXPECT_EQ(std::vector<int>{70}, Speeds());
    EXPECT_EQ(10, data->GetElapsed());
}

TEST_F(PanelControlTest, ManualStepsAreSentAndStopSetsTheErgometerToZero)
{
    data->SetProjectedPhases({Phase(600, 1, 1, 3, 3)});
    data->BeginControlRun(TRUE);
    Run(2);
    ui->SetCheck(IDC_PANEL_MANUAL_CONTROL, true);
    for (int id : {IDC_PANEL_SPEED_PLUS_LARGE, IDC_PANEL_SPEED_PLUS_LARGE, IDC_PANEL_SPEED_PLUS_SMALL,
                   IDC_PANEL_STEP1_PLUS_LARGE})
        ui->Click(id);
    log.clear();
    Run(1);
    // The panel started from the programme's values (3 km/h, 1 %); a treadmill panel computes the load.
    // 71 W: ((0.29 x 2 + 2.05) x 70 x 5.1 - 42 - 151) / 10.5, cut to whole watts.
    const std::vector<std::string> stepped = {"speed 51", "grade 20", "load 710"};
    EXPECT_EQ(stepped, log);
    log.clear();
    Run(3);
    EXPECT_TRUE(log.empty()); // nothing changes, nothing is sent
    ui->Click(IDC_PANEL_STOP);
    Run(2);
    const std::vector<std::string> stopped = {"speed 0", "grade 0", "load 0"};
    EXPECT_EQ(stopped, log);
    ui->Click(IDC_PANEL_STOP); // "Run": the panel's values again
    log.clear();
    Run(1);
    EXPECT_EQ(stepped, log);
    // The run ends with a real phase and the ergometer at rest.
    log.clear();
    data->EndControlRun();
    EXPECT_EQ(stopped, log);
    EXPECT_GE(data->GetRealCount(), 1);
    EXPECT_TRUE(data->GetAverageReal());
}

TEST_F(PanelControlTest, ThePanelsJumpsPreferLastAndPastTheEndEverythingIsZero)
{
    data->SetProjectedPhases({Phase(60, 1, 1, 3, 3), Phase(60, 2, 2, 4, 4), Phase(60, 3, 3, 5, 5)});
    data->BeginControlRun(TRUE);
    Run(5);
    ui->Click(IDC_PANEL_NEXT);
    ui->Click(IDC_PANEL_LAST);
    Run(1);
    EXPECT_EQ(120, data->GetElapsed());
    EXPECT_EQ(0, data->Panel().GetState().last);
    EXPECT_EQ(1, data->Panel().GetState().next);
    Run(1); // "Next" in the last phase moves the clock past the end
    EXPECT_EQ(180, data->GetElapsed());
    EXPECT_EQ(0, data->Panel().GetState().next);
    log.clear();
    Run(1);
    // The jump's pass past the end kept the panel's values, whose load a treadmill panel computes.
    const std::vector<std::string> rest = {"speed 0", "grade 0", "load 0"};
    EXPECT_EQ(rest, log);
    EXPECT_EQ(CString("End of time projected phases."), app.app.m_strStatus);
    EXPECT_DOUBLE_EQ(0, data->Panel().GetState().speed);
    // The real phases so far: the clock's jumps cut the run where the values changed.
    EXPECT_GE(data->GetRealCount(), 1);
}

TEST(PhaseControlRealTime, ADrivenTreadmillFollowsTheProgrammeOnASimulator)
{
    MeasureApp app;
    app.app.m_nErgometrCooperationMode = 2;
    app.app.m_nErgometerTypeDriver = ERGO_T2000;
    app.app.m_nErgometrDevCom = int(kSimPort);
    app.app.m_nLoadSource = 1;
    SimLine line("t2000");
    CPhaseData data;
    ASSERT_TRUE(data.GetDriver());
    data.SetProjectedPhases({Phase(2, 0, 0, 3, 3), Phase(60, 0, 0, 5, 5)});
    const size_t before = line.ReceivedTotal();
    data.EnableControl();
    ASSERT_TRUE(data.StartControl());
    // The second phase's speed reaches the device.
    const auto deadline = std::chrono::steady_clock::now() + kSimBound;
    double load = 0, grade = 0, speed = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        data.GetCurrentSetpoints(&load, &grade, &speed);
        if (speed == 5)
            break;
        std::this_thread::yield();
    }
    EXPECT_DOUBLE_EQ(5, speed);
    EXPECT_TRUE(data.StopControl());
    EXPECT_GT(line.ReceivedTotal(), before);
    EXPECT_GE(data.GetRealCount(), 1);
    EXPECT_TRUE(data.GetAverageReal());
}

TEST(PhaseControlRealTime, StoppingADrivenRunRestsTheErgometerAndDestroysThePanel)
{
    EnsureQtApplication();
    MeasureApp app;
    app.app.m_nErgometrCooperationMode = 2;
    app.app.m_nErgometerTypeDriver = ERGO_Q418C;
    app.SetWeight(70);
    std::vector<std::string> log; // written by the control thread, read after it has ended
    CPhaseData data;
    data.SetDriver(std::make_unique<RecordingDriver>(log));
    data.SetProjectedPhases({Phase(60, 1, 1, 3, 3)});
    ASSERT_TRUE(data.ShowControlPanel());
    data.EnableControl();
    ASSERT_TRUE(data.StartControl());
    // The panel shows what the thread set, through the refresh it posts.
    EXPECT_TRUE(UiPump::RunUntil([&] { return DialogDriver(data.Panel()).Text(IDC_PANEL_SPEED_VALUE) == "3.0"; }));
    EXPECT_TRUE(data.StopControl());
    const std::vector<std::string> expected = {"speed 30", "grade 10", "speed 0", "grade 0"};
    EXPECT_EQ(expected, log);
    EXPECT_FALSE(app.app.m_bPanelCreated);
    EXPECT_TRUE(UiPump::RunUntil([&] { return !data.Panel().HasWindow(); }));
    EXPECT_GE(data.GetRealCount(), 1);
}

// The programme may be replaced, by the editor or by loading the phase data, while the control runs:
// each pass works on one whole programme, the old one or the new one, never a mixture of the two.
TEST(PhaseControlRealTime, AProgrammeReplacedDuringControlIsTakenWholeByEachPass)
{
    MeasureApp app;
    app.app.m_nErgometrCooperationMode = 2;
    app.app.m_nErgometerTypeDriver = 0; // the timed control thread
    VirtualClock clock{1000000};
    // Two programmes that differ in every value and in their phase counts.
    const std::vector<CPhase> longOne{Phase(3600, 2, 2, 4, 4)};
    const std::vector<CPhase> shortOnes(60, Phase(10, 7, 7, 9, 9));
    std::vector<BYTE> shortArchive;
    {
        CPhaseData stored;
        stored.SetProjectedPhases(shortOnes);
        shortArchive = StoreWith([&](CArchive& ar) { stored.Serialize(ar); });
    }
    CPhaseData data;
    data.SetProjectedPhases(longOne);
    data.EnableControl();
    ASSERT_TRUE(data.StartControl());
    ASSERT_TRUE(clock.WaitForTimedWaits(1)); // the control asleep after its first pass
    double load = 0, grade = 0, speed = 0;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The pass runs while the programme is replaced.
        clock.Advance(1000);
        if (i % 2 == 0)
            LoadWith(shortArchive, [&](CArchive& ar) {
                ar.SetObjectSchema(CPhaseData::SchemaCurrent);
                data.Serialize(ar);
            });
        else
            data.SetProjectedPhases(longOne);
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        data.GetCurrentSetpoints(&load, &grade, &speed);
        EXPECT_TRUE((grade == 2 && speed == 4) || (grade == 7 && speed == 9)) << grade << " " << speed;
    }
    // A programme replaced before a pass is the one that pass follows.
    data.SetProjectedPhases(shortOnes);
    clock.Advance(1000);
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    data.GetCurrentSetpoints(&load, &grade, &speed);
    EXPECT_EQ(7.0, grade);
    EXPECT_EQ(9.0, speed);
    EXPECT_EQ(60, data.GetProjectedCount());
    // The stop waits for the control, which ends when its sleep does.
    std::thread stepper([&] {
        if (clock.WaitForTimedWaits(2))
            clock.Advance(1000);
    });
    EXPECT_TRUE(data.StopControl());
    stepper.join();
}

#ifndef NDEBUG
// The driver changes only while no control thread uses it.
TEST(PhaseControlRealTime, ChangingTheDriverUnderARunningControlIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MeasureApp app;
    app.app.m_nErgometrCooperationMode = 2;
    app.app.m_nErgometerTypeDriver = 0; // the timed control thread
    CPhaseData data;
    data.SetProjectedPhases({Phase(60, 1, 1, 3, 3)});
    data.EnableControl();
    ASSERT_TRUE(data.StartControl());
    EXPECT_DEATH(data.SetDriver(nullptr), "running control");
    EXPECT_TRUE(data.StopControl());
    data.SetDriver(nullptr); // allowed again
    EXPECT_EQ(nullptr, data.GetDriver());
}
#endif
