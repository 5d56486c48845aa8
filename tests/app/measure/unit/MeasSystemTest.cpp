/*
 * Runs the card's measuring system and the stabilisation system, from raw words to flow, volume
 * and gas values, and from commands to dialogs and valve lines. The conversion tests write words
 * and a time into a unit, let the system convert the frame, and read the results from both the
 * unit and the system. The other tests go through a simulated card or sensor line, where Open
 * takes the card's mutex and Close, or a failed Open, gives it back. Application settings are
 * shared state: they are written before the call that uses them. Tests that replace a dialog
 * handler put the previous one back.
 */
#include "measure/unit/MeasSystem.h"
#include "measure/unit/StabilMeasSystem.h"
#include "measure/dialogs/DlgZeroing.h"

#include "../MeasFixtures.h"

#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "devices/CardInitDlg.h"
#include "ui/UiHooks.h"
#include "core/Clock.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "devices/PortControl.h"

#include <thread>

namespace {

// A unit whose raw words the test writes, as a card reading would.
class WordUnit : public CMeasUnit {
public:
    WordUnit() : CMeasUnit(0) {}
    void SetWord(int i, SHORT value) { m_port.value[i] = value; }
};

// Another thread tries the card's mutex, as another program would.
bool CardIsFree()
{
    // The attempt needs a thread of its own, since a mutex belongs to a thread and the one that
    // opened the system could be let in a second time. The same thread releases it again, and the
    // join comes before the result is read.
    bool free = false;
    std::thread other([&] {
        free = KelmComAccess(FALSE, FALSE);
        if (free)
            KelmComRelease();
    });
    other.join();
    return free;
}

class ConvertTest : public testing::Test {
protected:
    // These are neutral starting values: the two pressures are equal, so their ratio is 1, and the
    // CO2 divider is 1. The two volume coefficients differ, so a mix-up of expiration and
    // inspiration would show in the volume.
    ConvertTest()
    {
        app.m_nPressureCalibSpiro = 1013;
        app.m_nPressure = 1013;
        app.m_nTemperature = 20;
        app.m_nATPSBTPSCorrection = 1;
        app.m_dVolumeCoefEx = 1.1;
        app.m_dVolumeCoefIn = 0.9;
        app.m_nValveSystem = 0;
        app.m_dFlowThreshold = 0.015;
        app.m_dGasCO2Divider = 1.0;
    }

    // Converts a frame with raw flow 'flowWord' at 'time' s.
    void Frame(CMeasSystem& system, SHORT flowWord, double time)
    {
        // Word and time must both be set before the conversion, which takes the volume step from
        // the time since the previous frame. Word 1 is the raw flow and value 0 the time.
        unit->SetWord(1, flowWord);
        unit->GetValues()[0] = time;
        system.ConvertUnitFrame(unit);
    }

    // Gives 'system' a new unit 0 (owned by the system).
    void AddUnit(CMeasSystem& system)
    {
        // The pointer is kept just for access. It is no longer valid once the system is destroyed,
        // so a test with several systems calls this for each of them.
        unit = new WordUnit;
        unit->SetFlowThreshold(app.m_dFlowThreshold);
        system.Add(unit);
    }

    CVamberApp app;
    WordUnit* unit = nullptr;
};

// A raw 1024 is 10 L/s. Without correction the first frame adds (0 + 10) / 2 * 0.5 = 2.5 and the
// second (10 + 5) / 2 * 0.5 = 3.75, together 6.25. With the expiratory coefficient alone the
// second step becomes 3.75 * 1.1 = 4.125, together 6.625. The pressure ratio works even with the
// correction off: 1000 / 800 = 1.25 turns 2.5 + 2.5 into 6.25. A raw 1 is about 0.0098 L/s, below
// the threshold of 0.015, and counts as 0.
TEST_F(ConvertTest, FlowAndTrapezoidVolumeWithTheirCorrections)
{
    struct Case {
        const char* what;
        int noCorrection, atps, temperature, calib, pressure;
        SHORT first, second; // raw flow at 0.5 s and at 1.0 s
        double flow, volume;
    } cases[] = {
        {"no correction", 1, 1, 20, 1013, 1013, 1024, 512, 5.0, 6.25},
        {"expiration: BTPS and the expiratory coefficient", 0, 1, 20, 1013, 1013, 1024, 512, 5.0, 6.8432640625},
        {"inspiration: the inspiratory coefficient", 0, 1, 20, 1013, 1013, -1024, -512, -5.0, -6.21115},
        {"without BTPS only the coefficient", 0, 0, 20, 1013, 1013, 1024, 512, 5.0, 6.625},
        {"at 0 deg C", 0, 1, 0, 1013, 1013, 1024, 512, 5.0, 7.5312109375},
        {"pressure ratio", 1, 1, 20, 1000, 800, 1024, 0, 0.0, 6.25},
        {"below the flow threshold", 1, 1, 20, 1013, 1013, 1024, 1, 0.0, 5.0},
        {"no pressure: no ratio", 1, 1, 20, 1000, 0, 1024, 512, 5.0, 6.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.m_nATPSBTPSCorrection = c.atps;
        app.m_nTemperature = c.temperature;
        app.m_nPressureCalibSpiro = c.calib;
        app.m_nPressure = c.pressure;
        // A new system per case starts with no volume and no previous flow; otherwise the sums
        // would run on from one case to the next.
        CMeasSystem system;
        AddUnit(system);
        system.SetNoCorrection(c.noCorrection);
        Frame(system, c.first, 0.5); // previous flow 0: no correction on this one
        Frame(system, c.second, 1.0);
        EXPECT_DOUBLE_EQ(unit->GetValue(1), c.flow);
        EXPECT_NEAR(unit->GetValue(3), c.volume, 1e-12);
        EXPECT_NEAR(unit->GetValue(2), c.volume, 1e-12);
        EXPECT_DOUBLE_EQ(system.GetFlow(), c.flow);
        EXPECT_NEAR(system.GetVolume(), c.volume, 1e-12);
        EXPECT_DOUBLE_EQ(system.GetTime(), 1.0);
    }
}

TEST_F(ConvertTest, GasChannelsAndWord3)
{
    CMeasSystem system;
    AddUnit(system);
    app.m_dGasCO2Divider = 2.0;
    // The second gas may be read from another word, but its result still goes to value 6. Here
    // word 7 gives -100 % / 4 = -25, and the 999 in word 6 must leave no trace.
    system.SetGasChannel(7);
    system.SetGasDivisor(4.0);
    // A divisor of zero leaves the 4.0 in force, which the -25 below confirms.
    system.SetGasDivisor(0.0); // refused
    unit->SetWord(3, 0x0123);
    unit->SetWord(5, 256);  // 50 % before the divider
    unit->SetWord(7, -512); // -100 %
    unit->SetWord(6, 999);  // not the gas channel now
    Frame(system, 0, 0.1);
    EXPECT_DOUBLE_EQ(unit->GetValue(5), 25.0);
    EXPECT_DOUBLE_EQ(unit->GetValue(6), -25.0);
    EXPECT_DOUBLE_EQ(system.GetGas5(), 25.0);
    EXPECT_DOUBLE_EQ(system.GetGas6(), -25.0);
    EXPECT_EQ(system.GetLastWord3(), 0x0123);
}

TEST_F(ConvertTest, WithValvesAFallingVolumeRestartsTheBreath)
{
    // With valves a falling volume begins a new breath instead of being subtracted. In the third
    // step the flows 10 and -30 would take 5 L off the 7.5, but the volume goes to 0 and the
    // extreme stays at 7.5 for one more frame.
    app.m_nValveSystem = 1;
    CMeasSystem system;
    AddUnit(system);
    system.SetNoCorrection(1);
    struct Step {
        SHORT flow;
        double time, volume, extreme;
    } steps[] = {
        {1024, 0.5, 2.5, 2.5},   // 10 L/s
        {1024, 1.0, 7.5, 7.5},
        {-3072, 1.5, 0.0, 7.5},  // the sum turns negative: restart, extreme kept
        {3072, 2.0, 0.0, 0.0},   // (-30 + 30): dV 0 right after the restart clears the extreme
        {1024, 2.5, 10.0, 10.0}, // (30 + 10) / 2 over 0.5 s
    };
    for (const Step& s : steps) {
        Frame(system, s.flow, s.time);
        EXPECT_DOUBLE_EQ(unit->GetValue(3), s.volume) << s.time;
        EXPECT_DOUBLE_EQ(system.GetPhaseVolumeExtreme(), s.extreme) << s.time;
    }
}

using CardSystemTest = MeasCardTest;

TEST_F(CardSystemTest, OpenReadAndCloseThroughTheCard)
{
    VirtualClock clock(0, true);
    app.m_nValveSystem = 0;
    app.m_dVolumeThreshold = 0.05;
    app.m_bGasPumps = TRUE;
    CMeasSystem system;
    EXPECT_FALSE(app.m_bGasPumps) << "a new system switches the gas pumps off";
    ASSERT_TRUE(system.Open(0));
    EXPECT_FALSE(CardIsFree()) << "the card is held while the system is open";
    EXPECT_EQ(card.ZeroCommands(), (std::vector<std::uint8_t>{0xFD, 0xFB}));

    CMeasUnit* u = system.GetUnit(0);
    ASSERT_TRUE(u);
    EXPECT_EQ(system.GetUnit(1), nullptr);
    EXPECT_DOUBLE_EQ(u->GetFlowThreshold(), app.m_dFlowThreshold);
    EXPECT_DOUBLE_EQ(u->GetVolumeThreshold(), 0.05);

    system.SetNoCorrection(1);
    unit.SetFlows({1.0, 1.0, 1.0, -1.0, -1.0, -1.0});
    unit.SetGases(4.0, 16.0);
    system.SetGasChannel(6);
    // The first reading has no predecessor to measure a time from. It uses up the first of the six
    // flows, so the loop sees the other five and then the first again.
    ASSERT_TRUE(system.ReadAll()); // primes the timing
    std::vector<int> phases;
    for (int i = 0; i < 6; ++i) {
        clock.Advance(100);
        ASSERT_TRUE(system.ReadAll());
        phases.push_back(u->GetPhase());
    }
    EXPECT_NEAR(system.GetTime(), 0.6, 1e-9);
    // The flows of the readings after the first: 1, 1, -1, -1, -1, then 1 again; the volume turns
    // by more than the threshold at the second falling sample.
    EXPECT_NEAR(system.GetFlow(), 102 * 0.009765625, 1e-12);
    // The volume climbs to about 0.2, stays there while 1 and -1 cancel out, and then drops by
    // 0.1. That is more than the threshold of 0.05, so the phase changes at the fourth reading and
    // not at the first negative flow.
    EXPECT_EQ(phases, (std::vector<int>{-1, -1, -1, 1, 1, 1}));
    // In the conversion test 256 raw units are 50 %, so one unit is about 0.195 %; the tolerance
    // leaves room for one unit of rounding.
    EXPECT_NEAR(system.GetGas5(), 4.0, 0.2);
    EXPECT_NEAR(system.GetGas6(), 16.0, 0.2);

    system.ResetUnitVolume();
    EXPECT_EQ(u->GetValue(3), 0.0);

    system.Close();
    EXPECT_TRUE(CardIsFree());
}

TEST_F(CardSystemTest, OpenGivesUpAfterThreeAttemptsAndLeavesTheCardFree)
{
    VirtualClock clock(0, true);
    card.IgnoreZero(true);
    CMeasSystem system;
    EXPECT_FALSE(system.Open(0));
    // A failed Open has to give the mutex back itself, or the card would stay locked for other
    // programs although no system is open.
    EXPECT_TRUE(CardIsFree());
}

TEST_F(CardSystemTest, ValveLinesSwitchOnlyAttachedControlOutputs)
{
    CMeasSystem system;
    system.Line8OnLine9Off(); // nothing attached: nothing happens
    system.AllValvesOff(TRUE);
    EXPECT_EQ(system.GetPortControl(), nullptr);

    auto* control = new CPortControl;
    system.AttachPortControl(control);
    using Op = void (CMeasSystem::*)();
    struct Case {
        Op op;
        std::vector<int> on;
    } cases[] = {
        {&CMeasSystem::Line4On, {4}},       {&CMeasSystem::Line1On, {1, 4}},
        {&CMeasSystem::Line10On, {1, 4, 10}}, {&CMeasSystem::Line8OnLine9Off, {1, 4, 8, 10}},
        {&CMeasSystem::Line9OnLine8Off, {1, 4, 9, 10}}, {&CMeasSystem::Line11On, {1, 4, 9, 10, 11}},
        {&CMeasSystem::Line4Off, {1, 9, 10, 11}}, {&CMeasSystem::Line1Off, {9, 10, 11}},
        {&CMeasSystem::Lines8And9Off, {10, 11}}, {&CMeasSystem::Line10Off, {11}},
        {&CMeasSystem::Line11Off, {}},
    };
    for (const Case& c : cases) {
        (system.*c.op)();
        std::vector<int> on;
        // All lines are looked at, so a line switched on by mistake fails the comparison too.
        for (int line = 0; line < CPortControl::kCtrlCount; ++line)
            if (control->IsOn(line))
                on.push_back(line);
        EXPECT_EQ(on, c.on);
    }
    control->On(6, 7, 8, 9, 1, CPortControl::kApplyAll);
    system.AllValvesOff(FALSE);
    EXPECT_TRUE(control->IsOn(6) && control->IsOn(7));
    EXPECT_FALSE(control->IsOn(1) || control->IsOn(8) || control->IsOn(9));
    system.AllValvesOff(TRUE);
    EXPECT_FALSE(control->IsAnyOn());
}

// Counts the commands that reach Execute.
template <class Base>
class CountingSystem : public Base {
public:
    using Base::Base;
    // The command is noted before the base class runs it, so it is listed whatever the result.
    // This works through the virtual call: DoCommand of the base class arrives here.
    int Execute(int command, int a, int b, int c, int flag) override
    {
        executed.push_back(command);
        return Base::Execute(command, a, b, c, flag);
    }
    std::vector<int> executed;
};

TEST_F(CardSystemTest, CommandsAndTheirResults)
{
    struct Case {
        int command;
        int doCard, doStabil; // DoCommand's results
    } cases[] = {
        {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 1}, {6, 1, 1}, {9, 1, 1},
        {10, 1, 1}, {11, 0, 0}, {17, 0, 0}, {33, 1, 1}, {34, 0, 0},
    };
    EnsureQtApplication();
    VirtualClock clock(0, true);
    // The card's zeroing shows its progress dialog: its steps run in virtual time until it ends.
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
        // The limit of 40 ticks ends the loop even if the dialog should stay open, so the test
        // cannot hang.
        for (int tick = 0; tick < 40 && d.GetSafeHwnd() && d.IsWindowVisible(); ++tick)
            UiPump::Advance(clock, CCardInitDlg::TimerPeriod);
        return IDABORT;
    });
    CountingSystem<CMeasSystem> cardSystem;
    CountingSystem<CStabilMeasSystem> stabil(3);
    for (const Case& c : cases) {
        EXPECT_EQ(cardSystem.DoCommand(c.command), c.doCard) << c.command;
        EXPECT_EQ(stabil.DoCommand(c.command), c.doStabil) << c.command;
    }
    // Only what Execute performs reaches it.
    const std::vector<int> forwarded{5, 6, 9, 10, 33};
    EXPECT_EQ(cardSystem.executed, forwarded);
    EXPECT_EQ(stabil.executed, forwarded);
    size_t zeroed = card.ZeroCommands().size();
    // One zeroing sends two commands to the card, as the Open test shows, so two zeroings make
    // four.
    EXPECT_EQ(zeroed, 4u) << "the card system zeroed for 5 and 9; the stabilisation system never";

    app.m_bGasPumps = TRUE;
    // DoCommand did not pass command 2 on, but Execute called directly carries it out: it switches
    // the gas pumps off and reports success.
    EXPECT_EQ(stabil.Execute(2, 0, 0, 0, 1), 1);
    EXPECT_FALSE(app.m_bGasPumps);
    UiHooks::SetModalDialogHandler(std::move(previous));
}

TEST_F(CardSystemTest, ZeroDialogAsksRunsAndWaits)
{
    EnsureQtApplication();
    VirtualClock clock(0, true);
    MessageBoxRecorder boxes;
    CStabilMeasSystem system(3);

    boxes.Answer(IDNO);
    EXPECT_FALSE(system.ZeroDialog(6, FALSE));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The two escapes are the low and the high quotation mark of Windows-1252. Each ends where it
    // should because the next character, z or a space, is not a hexadecimal digit.
    EXPECT_EQ(boxes.LastText(), CString("Prepare for setting the \x84zero\x94 points"));
    // The low four bits hold the kind of buttons; the mask leaves out the bits for the icon and
    // the default button.
    EXPECT_EQ(boxes.Boxes()[0].type & 0x0F, UINT(MB_YESNO));

    boxes.Answer(IDYES);
    EXPECT_FALSE(system.ZeroDialog(4, FALSE)) << "a command that fails ends it";

    app.m_nZeroSpiroTime = 1500;
    const DWORD before = GetTickCount();
    boxes.Answer(IDYES);
    EXPECT_TRUE(system.ZeroDialog(6, FALSE));
    // Without the dialog the call waits by itself. Virtual time makes the difference exactly 1500,
    // where real time would need a tolerance.
    EXPECT_EQ(GetTickCount() - before, 1500u) << "it waited ZeroSpiroTime";

    std::vector<std::pair<int, CString>> shown;
    INT_PTR answer = IDOK;
    // The handler holds the answer by reference, so changing the variable later turns the same
    // handler from OK to Cancel. The cast to a reference throws if a different dialog should
    // appear.
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
        auto& zeroing = dynamic_cast<CDlgZeroing&>(d);
        shown.emplace_back(zeroing.GetDuration(), zeroing.GetText());
        return answer;
    });
    boxes.Answer(IDYES);
    EXPECT_TRUE(system.ZeroDialog(6, TRUE));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(1500, CString("Zeroing measurement system")));

    answer = IDCANCEL;
    app.m_bGasPumps = TRUE;
    boxes.Answer(IDYES);
    EXPECT_FALSE(system.ZeroDialog(6, TRUE));
    EXPECT_FALSE(app.m_bGasPumps) << "a cancel stops everything";
    UiHooks::SetModalDialogHandler(std::move(previous));
}

class StabilSystemTest : public SensorLineTest {};

TEST_F(StabilSystemTest, OpenReadAndCloseTheSensorLine)
{
    // The readings come in the order o, h, t with different scales: 0x0151 is 337 and gives 33.7,
    // 0x37 is 55 and gives 55.0, and 0x2C is 44 and gives 22.0 in half degrees.
    Sensor().SetReadings({0x0151, 0x37, 0x2C});
    // The curly brackets are needed: with round ones this line would declare a function with a
    // parameter named kSimPort.
    CStabilMeasSystem system{int(kSimPort)};
    ASSERT_TRUE(system.Open(0));
    EXPECT_FALSE(CardIsFree());
    EXPECT_EQ(line.ReceivedTotal(), 0u) << "opened without the initialisation check";

    double o = 0, t = 0, h = 0;
    ASSERT_TRUE(system.ReadStabilValues(&o, &t, &h));
    EXPECT_NEAR(o, 33.7, 1e-9);
    EXPECT_DOUBLE_EQ(t, 22.0);
    EXPECT_DOUBLE_EQ(h, 55.0);

    // With a port number set the line is really read, so the short reply makes the call fail. With
    // 0 it returns TRUE without reading, and the -1 stays. TRUE therefore does not promise new
    // values.
    app.m_nCOReadPort = 3;
    Sensor().SetFault(CStabilSensorDevice::Fault::Short);
    o = t = h = -1;
    EXPECT_FALSE(system.ReadStabilValuesStd(&o, &t, &h));
    EXPECT_EQ(o, -1);
    app.m_nCOReadPort = 0;
    EXPECT_TRUE(system.ReadStabilValuesStd(&o, &t, &h));
    EXPECT_EQ(o, -1);

    system.Close();
    EXPECT_TRUE(CardIsFree());
    EXPECT_FALSE(system.ReadStabilValues(&o, &t, &h)) << "the line is closed";
    CStabilMeasSystem again{int(kSimPort)};
    EXPECT_TRUE(again.Open(1)) << "the port was freed; with init the sensor echoes";
    again.Close();
}

TEST_F(StabilSystemTest, PortNumberZeroReadsNothingAndLeavesTheValues)
{
    CStabilMeasSystem system(0);
    double o = 12.5, t = 21.0, h = 40.0;
    // Port 0 means that no sensor is used: the call succeeds, and the caller's values stay as they
    // were. The card system, which has no such sensor, returns FALSE instead.
    EXPECT_TRUE(system.ReadStabilValues(&o, &t, &h));
    EXPECT_EQ(o, 12.5);
    EXPECT_EQ(t, 21.0);
    EXPECT_EQ(h, 40.0);
    EXPECT_EQ(line.ReceivedTotal(), 0u);

    CMeasSystem card;
    EXPECT_FALSE(card.ReadStabilValues(&o, &t, &h));
}

TEST_F(StabilSystemTest, OpenFailsAfterThreeAttemptsWithoutTheSensor)
{
    line.Table().Set(8, "/nonexistent/tty");
    CStabilMeasSystem system(8);
    EXPECT_FALSE(system.Open(0));
    // This system takes the card's mutex on opening as well, so it too must give it back when the
    // sensor's port cannot be opened.
    EXPECT_TRUE(CardIsFree());
}

} // namespace
