// The ergometer control panel driven headless: its layout per mode, the steps and their floor at 0,
// the hold and stop toggles with their captions, and the commands the control thread posts to it.
#include "measure/dialogs/DlgErgometerControlling.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/measure/MeasureApp.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ipc/Bus.h"
#include "ui/WinMessages.h"

#include <gtest/gtest.h>

namespace {

// Tests open the panel through the fixture, which writes the control mode and the ergometer type
// into the application settings before it creates the window, because captions and enabled buttons
// follow from them. Input then arrives as clicks and checks on the controls, as command ids sent
// past the buttons, or as measured values through SetActualValues. Results are read from two
// sides: the state that GetState returns, and the texts and enabled flags of the controls. Hold,
// stop and the jump requests are kept in the panel's state, so one step of a test builds on the
// step before it.
constexpr double kWeight = 70.0;
// The order is small minus, small plus, large minus, large plus. The caption lists of the tests
// are matched to this row by index, so both must change together.
const int kStepRow[] = {IDC_PANEL_STEP1_MINUS_SMALL, IDC_PANEL_STEP1_PLUS_SMALL, IDC_PANEL_STEP1_MINUS_LARGE,
                        IDC_PANEL_STEP1_PLUS_LARGE};
const int kSpeedRow[] = {IDC_PANEL_SPEED_MINUS_SMALL, IDC_PANEL_SPEED_PLUS_SMALL, IDC_PANEL_SPEED_MINUS_LARGE,
                         IDC_PANEL_SPEED_PLUS_LARGE};

class PanelTest : public testing::Test {
protected:
    PanelTest()
    {
        // Qt needs its application object before a widget is created; the weight goes into the
        // treadmill's load formula.
        EnsureQtApplication();
        measure.SetWeight(kWeight);
    }
    ~PanelTest() override
    {
        // The panel goes while the application object it reads is still alive, and the pump then
        // handles what is left in the queue before the next test starts.
        panel.reset();
        UiPump::Pump();
    }
    // The panel window in a control mode: 2 with a treadmill (1) or a bicycle (51), or none.
    DialogDriver& Open(int mode, int type)
    {
        // Mode and type must be set before the panel is built; the tests expect the matching
        // layout right after this call, without a refresh.
        app.m_nErgometrCooperationMode = mode;
        app.m_nErgometerTypeDriver = type;
        panel = std::make_unique<CDlgErgometerControlling>();
        EXPECT_TRUE(panel->CreatePanel(nullptr));
        ui = std::make_unique<DialogDriver>(*panel);
        return *ui;
    }
    // A copy of the state at this moment: call it again after a click to see the change.
    ErgometerPanelState State() const { return panel->GetState(); }
    // Sent rather than posted, so the command has been handled when the call returns and the
    // fields can be read at once.
    void Refresh() { panel->SendMessage(WM_COMMAND, ID_PANEL_REFRESH, 0); }

    // Declared before the panel because members are destroyed in reverse order: app refers into
    // this object, and the panel uses its settings.
    MeasureApp measure;
    CVamberApp& app = measure.app;
    std::unique_ptr<CDlgErgometerControlling> panel;
    std::unique_ptr<DialogDriver> ui;
};

} // namespace

TEST_F(PanelTest, ABicycleStepsTheLoadDownToZeroAndKeepsTheSpeedRowOff)
{
    DialogDriver& d = Open(2, 51);
    EXPECT_EQ(CString("Load [W]"), d.Text(IDC_PANEL_STEP1_LABEL));
    const char* const captions[] = {"-10", "+10", "-50", "+50"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CString(captions[i]), d.Text(kStepRow[i]));
    // Control by phases at the start: the manual section is off, the phase buttons on.
    EXPECT_EQ(UINT(BST_CHECKED), d.Check(IDC_PANEL_PHASE_CONTROL));
    EXPECT_EQ(UINT(BST_UNCHECKED), d.Check(IDC_PANEL_MANUAL_CONTROL));
    EXPECT_TRUE(app.m_bAutoPhaseControl);
    for (int id : {IDC_PANEL_STEP1_MINUS_SMALL, IDC_PANEL_STOP})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    for (int id : {IDC_PANEL_HOLD, IDC_PANEL_HOLD_RAMP, IDC_PANEL_NEXT, IDC_PANEL_LAST})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    // The value field follows the kind of ergometer, not the control mode: the load is enabled
    // here although the manual section is still off.
    EXPECT_TRUE(d.IsEnabled(IDC_PANEL_LOAD_VALUE));
    EXPECT_FALSE(d.IsEnabled(IDC_PANEL_SPEED_VALUE));

    // The two checks exclude each other, so setting this one must clear the other and also turn
    // off the application's automatic phase control.
    d.SetCheck(IDC_PANEL_MANUAL_CONTROL, true);
    EXPECT_EQ(UINT(BST_UNCHECKED), d.Check(IDC_PANEL_PHASE_CONTROL));
    EXPECT_FALSE(app.m_bAutoPhaseControl);
    EXPECT_TRUE(panel->IsManualControl());
    for (int id : kStepRow)
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    for (int id : kSpeedRow)
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_FALSE(d.IsEnabled(IDC_PANEL_SPEED_LABEL));
    for (int id : {IDC_PANEL_HOLD, IDC_PANEL_HOLD_RAMP, IDC_PANEL_NEXT, IDC_PANEL_LAST})
        EXPECT_FALSE(d.IsEnabled(id)) << id;

    // 5 W is less than the small step of 10, so the first click would give -5 and shows the floor
    // at 0.
    panel->SetActualValues(5, 0, 0);
    Refresh();
    EXPECT_EQ(CString("5"), d.Text(IDC_PANEL_LOAD_VALUE));
    struct Step {
        int id;
        int load;
    };
    // Each load follows from the one before: 5 - 10 is cut to 0, then 0 + 50 = 50, 50 + 10 = 60,
    // 60 - 50 = 10, and 10 - 50 is cut to 0 again.
    const Step steps[] = {{IDC_PANEL_STEP1_MINUS_SMALL, 0}, {IDC_PANEL_STEP1_PLUS_LARGE, 50},
                          {IDC_PANEL_STEP1_PLUS_SMALL, 60}, {IDC_PANEL_STEP1_MINUS_LARGE, 10},
                          {IDC_PANEL_STEP1_MINUS_LARGE, 0}};
    for (const Step& s : steps) {
        d.Click(s.id);
        EXPECT_DOUBLE_EQ(s.load, State().load) << s.id;
    }
    // No refresh follows this click: a step has to write the new load into its field by itself.
    d.Click(IDC_PANEL_STEP1_PLUS_LARGE);
    EXPECT_EQ(CString("50"), d.Text(IDC_PANEL_LOAD_VALUE));
    // The speed commands do nothing on a bicycle, even when they arrive.
    d.Command(IDC_PANEL_SPEED_PLUS_LARGE);
    EXPECT_DOUBLE_EQ(0, State().speed);
    EXPECT_DOUBLE_EQ(50, State().load);
}

TEST_F(PanelTest, ATreadmillStepsSlopeAndSpeedAndComputesTheLoad)
{
    DialogDriver& d = Open(2, 1);
    EXPECT_EQ(CString("Slope [%]"), d.Text(IDC_PANEL_STEP1_LABEL));
    const char* const captions[] = {"-0.1", "+0.1", "-1", "+1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CString(captions[i]), d.Text(kStepRow[i]));
    // A treadmill's load is a result of slope and speed, so its field is off and the slope field
    // takes its place.
    EXPECT_FALSE(d.IsEnabled(IDC_PANEL_LOAD_VALUE));
    EXPECT_TRUE(d.IsEnabled(IDC_PANEL_SLOPE_VALUE));
    d.SetCheck(IDC_PANEL_MANUAL_CONTROL, true);
    for (int id : kSpeedRow)
        EXPECT_TRUE(d.IsEnabled(id)) << id;

    panel->SetActualValues(999, 0.05, 0); // the load of a treadmill is always computed
    EXPECT_DOUBLE_EQ(0, State().load);
    // The loads by the walking formula for 70 kg, worked out by hand: ((0.29 g + 2.05) 70 v - 42 -
    // 151) / 10.5 W, cut to whole watts, 0 below zero.
    struct Step {
        int id;
        double grade, speed;
        int load;
    };
    // At 1.1 % and speed 2 the formula gives (2.369 * 140 - 193) / 10.5 = 13.2, cut to 13; at
    // speed 1 it gives 165.83 - 193, below zero, so 0. The first slope step starts from 0.05, less
    // than its 0.1, and must stop at 0, as must the speed step down from 0.1.
    const Step steps[] = {
        {IDC_PANEL_STEP1_MINUS_SMALL, 0, 0, 0}, {IDC_PANEL_STEP1_MINUS_SMALL, 0, 0, 0},
        {IDC_PANEL_STEP1_PLUS_LARGE, 1, 0, 0}, {IDC_PANEL_STEP1_PLUS_SMALL, 1.1, 0, 0},
        {IDC_PANEL_SPEED_PLUS_LARGE, 1.1, 1, 0}, {IDC_PANEL_SPEED_PLUS_LARGE, 1.1, 2, 13},
        {IDC_PANEL_SPEED_PLUS_SMALL, 1.1, 2.1, 14}, {IDC_PANEL_SPEED_MINUS_LARGE, 1.1, 1.1, 0},
        {IDC_PANEL_SPEED_MINUS_LARGE, 1.1, 0.1, 0}, {IDC_PANEL_SPEED_MINUS_LARGE, 1.1, 0, 0},
        {IDC_PANEL_SPEED_PLUS_LARGE, 1.1, 1, 0}, {IDC_PANEL_STEP1_PLUS_LARGE, 2.1, 1, 0},
        {IDC_PANEL_SPEED_PLUS_LARGE, 2.1, 2, 17}, {IDC_PANEL_SPEED_PLUS_LARGE, 2.1, 3, 34},
        {IDC_PANEL_SPEED_PLUS_LARGE, 2.1, 4, 52},
    };
    for (const Step& s : steps) {
        d.Click(s.id);
        // Steps of 0.1 have no exact binary form and their rounding adds up, hence the tolerance;
        // the load is a whole number and is compared as such.
        EXPECT_NEAR(s.grade, State().grade, 1e-9) << s.id;
        EXPECT_NEAR(s.speed, State().speed, 1e-9) << s.id;
        EXPECT_DOUBLE_EQ(s.load, State().load) << s.id;
    }
    EXPECT_EQ(CString("2.1"), d.Text(IDC_PANEL_SLOPE_VALUE));
    EXPECT_EQ(CString("4.0"), d.Text(IDC_PANEL_SPEED_VALUE));
}

TEST_F(PanelTest, WithoutAModeTheStepsChangeNothingAndTheTemplateStays)
{
    DialogDriver& d = Open(0, 0);
    // Three different values that a step or the load formula would change, so a command that takes
    // effect shows up in one of them.
    panel->SetActualValues(40, 2, 3);
    for (int id : kStepRow)
        d.Command(id);
    for (int id : kSpeedRow)
        d.Command(id);
    const ErgometerPanelState s = State();
    EXPECT_DOUBLE_EQ(40, s.load);
    EXPECT_DOUBLE_EQ(2, s.grade);
    EXPECT_DOUBLE_EQ(3, s.speed);
    EXPECT_EQ(CString("-10"), d.Text(IDC_PANEL_STEP1_MINUS_SMALL));
}

TEST_F(PanelTest, HoldAndHoldRampToggleTheirCaptionsAndLockTheJumps)
{
    DialogDriver& d = Open(2, 1);
    struct Toggle {
        int button, other;
        const char* held;
        const char* released;
        int ErgometerPanelState::*flag;
    };
    // The second round relies on the first having released its hold, since a held button locks the
    // other one.
    const Toggle toggles[] = {
        {IDC_PANEL_HOLD, IDC_PANEL_HOLD_RAMP, "Skip hold", "Hold", &ErgometerPanelState::hold},
        {IDC_PANEL_HOLD_RAMP, IDC_PANEL_HOLD, "Skip Rmp", "Hold Rmp", &ErgometerPanelState::holdRamp},
    };
    for (const Toggle& t : toggles) {
        d.Click(t.button);
        EXPECT_EQ(1, State().*t.flag);
        EXPECT_EQ(CString(t.held), d.Text(t.button));
        for (int id : {IDC_PANEL_NEXT, IDC_PANEL_LAST, t.other})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        // Manual control and back: the hold still locks the jumps.
        d.SetCheck(IDC_PANEL_PHASE_CONTROL, false);
        d.SetCheck(IDC_PANEL_PHASE_CONTROL, true);
        for (int id : {IDC_PANEL_NEXT, IDC_PANEL_LAST, t.other})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        // The held button itself has to stay enabled, or the hold could not be released.
        EXPECT_TRUE(d.IsEnabled(t.button));
        d.Click(t.button);
        EXPECT_EQ(0, State().*t.flag);
        EXPECT_EQ(CString(t.released), d.Text(t.button));
        for (int id : {IDC_PANEL_NEXT, IDC_PANEL_LAST, t.other})
            EXPECT_TRUE(d.IsEnabled(id)) << id;
    }
    // Both jumps are stored as requests that stay set after the click; clearing the next request
    // must leave the last one pending.
    d.Click(IDC_PANEL_NEXT);
    d.Click(IDC_PANEL_LAST);
    EXPECT_EQ(1, State().next);
    EXPECT_EQ(1, State().last);
    panel->ClearNextRequest();
    EXPECT_EQ(0, State().next);
    EXPECT_EQ(1, State().last);
}

TEST_F(PanelTest, StopTogglesItsCaptionAndLeavesThePhaseButtonsOfManualControlOff)
{
    DialogDriver& d = Open(2, 51);
    // Stop is disabled under phase control, so manual control comes first.
    d.SetCheck(IDC_PANEL_MANUAL_CONTROL, true);
    d.Click(IDC_PANEL_STOP);
    EXPECT_EQ(1, State().stopped);
    EXPECT_EQ(CString("Run"), d.Text(IDC_PANEL_STOP));
    for (int id : {IDC_PANEL_NEXT, IDC_PANEL_LAST, IDC_PANEL_HOLD, IDC_PANEL_HOLD_RAMP})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    d.Click(IDC_PANEL_STOP);
    EXPECT_EQ(0, State().stopped);
    EXPECT_EQ(CString("Stop"), d.Text(IDC_PANEL_STOP));
    // Running again must not enable the jumps, because manual control still keeps them off.
    for (int id : {IDC_PANEL_NEXT, IDC_PANEL_LAST})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
}

TEST_F(PanelTest, PostedCommandsRefreshAndDestroyTheWindowAndCloseOnlyHides)
{
    DialogDriver& d = Open(2, 51);
    // Next has to be clicked before Hold, which disables it.
    d.Click(IDC_PANEL_NEXT);
    d.Click(IDC_PANEL_HOLD);
    // Set to TRUE first, so that the close is seen to clear it.
    app.m_bControlPanelVisible = TRUE;
    panel->ShowWindow(SW_SHOW);
    panel->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(app.m_bControlPanelVisible);
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_TRUE(panel->HasWindow());
    EXPECT_EQ(1, State().next);

    panel->SetActualValues(120, 0, 0);
    const HWND hwnd = panel->PanelHwnd();
    ASSERT_TRUE(::PostMessage(hwnd, WM_COMMAND, ID_PANEL_REFRESH, 0));
    // A posted command is handled only when the queue is pumped, so the test waits for its effect.
    // The panel is hidden by now and must still refresh.
    EXPECT_TRUE(UiPump::RunUntil([&] { return d.Text(IDC_PANEL_LOAD_VALUE) == CString("120"); }));
    ASSERT_TRUE(::PostMessage(hwnd, WM_COMMAND, ID_PANEL_DESTROY, 0));
    EXPECT_TRUE(UiPump::RunUntil([&] { return !panel->HasWindow(); }));
    EXPECT_EQ(nullptr, panel->GetSafeHwnd());

    // A new window keeps the hold and drops the requests.
    ASSERT_TRUE(panel->CreatePanel(nullptr));
    EXPECT_EQ(1, State().hold);
    EXPECT_EQ(0, State().next);
    // The driver is tied to the panel object, not to the old handle, so it reads the new window.
    // The caption comes from the kept hold, not from the template.
    EXPECT_EQ(CString("Skip hold"), d.Text(IDC_PANEL_HOLD));
    EXPECT_FALSE(d.IsEnabled(IDC_PANEL_NEXT));
}
