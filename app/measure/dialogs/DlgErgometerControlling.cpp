/*
 * Keeps the set-points, requests and control mode of the panel in members guarded by m_lock and
 * shows them in the controls. The step, stop and hold handlers change the state under the lock,
 * release it, and then redraw from a fresh copy taken with GetState. Next and Last only leave a
 * request flag, which stays set until the matching Clear method is called. OnInitDialog fits
 * captions and enabled controls to the treadmill or bicycle mode and starts in phase control.
 */
#include "measure/dialogs/DlgErgometerControlling.h"

#include "measure/ergometers/ControlMode.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/WinMessages.h"
#include "ui/WmMacros.h"

#include <algorithm>

namespace {

CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Each row runs minus small, plus small, minus large, plus large. Entries 0 to 3 are the slope or
// load row and 4 to 7 the speed row; the captions in OnInitDialog and the test i >= 4 in
// EnableControls depend on this order.
const int kStepButtons[] = {IDC_PANEL_STEP1_MINUS_SMALL, IDC_PANEL_STEP1_PLUS_SMALL, IDC_PANEL_STEP1_MINUS_LARGE,
                            IDC_PANEL_STEP1_PLUS_LARGE, IDC_PANEL_SPEED_MINUS_SMALL, IDC_PANEL_SPEED_PLUS_SMALL,
                            IDC_PANEL_SPEED_MINUS_LARGE, IDC_PANEL_SPEED_PLUS_LARGE};

// Rounds away the binary noise of repeated 0.1 steps, so that 0.3 - 0.1 - 0.1 - 0.1 is 0.
double Tidy(double value)
{
    // The floor also stops a minus step at zero: 0.5 - 1 gives 0, not -0.5.
    return std::max(0.0, std::round(value * 1000.0) / 1000.0);
}

} // namespace

// The range entry sends all the step buttons to OnStep, which tells them apart by their distance
// from the first id. Their ids must therefore stay consecutive and in the order of kStepButtons.
BEGIN_MESSAGE_MAP(CDlgErgometerControlling, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(IDC_PANEL_PHASE_CONTROL, OnPhaseControl)
    ON_COMMAND(IDC_PANEL_MANUAL_CONTROL, OnManualControl)
    ON_COMMAND_RANGE(IDC_PANEL_STEP1_MINUS_SMALL, IDC_PANEL_SPEED_PLUS_LARGE, OnStep)
    ON_COMMAND(IDC_PANEL_STOP, OnStop)
    ON_COMMAND(IDC_PANEL_HOLD, OnHold)
    ON_COMMAND(IDC_PANEL_HOLD_RAMP, OnHoldRamp)
    ON_COMMAND(IDC_PANEL_NEXT, OnNext)
    ON_COMMAND(IDC_PANEL_LAST, OnLast)
    ON_COMMAND(ID_PANEL_REFRESH, OnRefresh)
    ON_COMMAND(ID_PANEL_DESTROY, OnDestroyPanel)
    ON_COMMAND(ID_JUMP_TO_LAST_PHASE, OnJumpToLast)
END_MESSAGE_MAP()

CDlgErgometerControlling::CDlgErgometerControlling(CWnd* parent) : CDialog(IDD, parent) {}

CDlgErgometerControlling::~CDlgErgometerControlling()
{
    // The window goes while the object is still of this class, so its own OnDestroy still runs and
    // clears m_hPanel.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDlgErgometerControlling::CreatePanel(CWnd* owner)
{
    if (!Create(IDD, owner))
        return FALSE;
    // The atomic copy lets HasWindow and PanelHwnd answer on other threads without the lock.
    m_hPanel = m_hWnd;
    return TRUE;
}

void CDlgErgometerControlling::GetState(double* load, double* grade, double* speed, int* next, int* last, int* hold,
                                        int* holdRamp, int* stopped) const
{
    // One copy taken under one lock, so the values handed out belong to the same moment.
    const ErgometerPanelState s = GetState();
    *load = s.load;
    *grade = s.grade;
    *speed = s.speed;
    *next = s.next;
    *last = s.last;
    *hold = s.hold;
    *holdRamp = s.holdRamp;
    *stopped = s.stopped;
}

ErgometerPanelState CDlgErgometerControlling::GetState() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_state;
}

void CDlgErgometerControlling::SetActualValues(int load, double grade, double speed)
{
    CSingleLock lock(&m_lock, TRUE);
    // The caller's load is replaced when the mode computes it. This happens inside the lock
    // because SetLoadWay may change m_nLoadWay from another thread. The window shows the new
    // values only at the next RefreshControls.
    if (ControlMode::IsComputedLoad())
        load = theApp().CalcTreadmillLoad(grade, speed, m_nLoadWay);
    m_state.load = load;
    m_state.grade = grade;
    m_state.speed = speed;
}

void CDlgErgometerControlling::ClearNextRequest()
{
    CSingleLock lock(&m_lock, TRUE);
    // The request stays 1 from OnNext until this call, so several presses in between count as one.
    m_state.next = 0;
}

void CDlgErgometerControlling::ClearLastRequest()
{
    CSingleLock lock(&m_lock, TRUE);
    m_state.last = 0;
}

BOOL CDlgErgometerControlling::IsPhaseControl() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_bPhaseControl;
}

BOOL CDlgErgometerControlling::IsManualControl() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_bManualControl;
}

void CDlgErgometerControlling::SetLoadWay(int way)
{
    CSingleLock lock(&m_lock, TRUE);
    m_nLoadWay = way;
}

BOOL CDlgErgometerControlling::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hPanel = m_hWnd;
    {
        CSingleLock lock(&m_lock, TRUE);
        // A new window starts without old jump requests and not stopped. The two holds keep their
        // values, and ShowHoldCaptions below shows them.
        m_state.next = m_state.last = m_state.stopped = 0;
    }
    ShowHoldCaptions();
    const bool treadmill = ControlMode::IsComputedLoad();
    const bool bicycle = ControlMode::IsBicycleLoad();
    if (!treadmill && !bicycle)
        return TRUE; // the template as it stands
    static const char* const kTreadmillSteps[] = {"-0.1", "+0.1", "-1", "+1"};
    static const char* const kBicycleSteps[] = {"-10", "+10", "-50", "+50"};
    GetDlgItem(IDC_PANEL_STEP1_LABEL)->SetWindowText(Text(treadmill ? IDS_PANEL_SLOPE_LABEL : IDS_PANEL_LOAD_LABEL));
    for (int i = 0; i < 4; ++i)
        GetDlgItem(kStepButtons[i])->SetWindowText(treadmill ? kTreadmillSteps[i] : kBicycleSteps[i]);
    // The check must be set before the handler is called, because OnPhaseControl reads it back to
    // decide the mode.
    CheckDlgButton(IDC_PANEL_PHASE_CONTROL, BST_CHECKED);
    OnPhaseControl();
    for (int id : {IDC_PANEL_LOAD_LABEL, IDC_PANEL_LOAD_VALUE})
        GetDlgItem(id)->EnableWindow(bicycle);
    for (int id : {IDC_PANEL_SLOPE_LABEL, IDC_PANEL_SPEED_VALUE_LABEL, IDC_PANEL_SLOPE_VALUE, IDC_PANEL_SPEED_VALUE})
        GetDlgItem(id)->EnableWindow(treadmill);
    RefreshControls();
    return TRUE;
}

void CDlgErgometerControlling::ShowHoldCaptions()
{
    const ErgometerPanelState s = GetState();
    // A caption names what the next press does, so a hold in force shows the text for ending it.
    GetDlgItem(IDC_PANEL_HOLD)->SetWindowText(Text(s.hold ? IDS_PANEL_SKIP_HOLD : IDS_PANEL_HOLD));
    GetDlgItem(IDC_PANEL_HOLD_RAMP)->SetWindowText(Text(s.holdRamp ? IDS_PANEL_SKIP_RAMP : IDS_PANEL_HOLD_RAMP));
    ShowStopCaption();
    const BOOL jumps = !s.hold && !s.holdRamp;
    GetDlgItem(IDC_PANEL_NEXT)->EnableWindow(jumps);
    GetDlgItem(IDC_PANEL_LAST)->EnableWindow(jumps);
}

void CDlgErgometerControlling::ShowStopCaption()
{
    GetDlgItem(IDC_PANEL_STOP)->SetWindowText(Text(GetState().stopped ? IDS_PANEL_RUN : IDS_PANEL_STOP));
}

void CDlgErgometerControlling::EnableControls(BOOL on)
{
    const bool bicycle = ControlMode::IsBicycleLoad();
    for (int i = 0; i < 8; ++i)
        GetDlgItem(kStepButtons[i])->EnableWindow(on && !(bicycle && i >= 4));
    GetDlgItem(IDC_PANEL_STEP1_LABEL)->EnableWindow(on);
    GetDlgItem(IDC_PANEL_SPEED_LABEL)->EnableWindow(on && !bicycle);
    GetDlgItem(IDC_PANEL_STOP)->EnableWindow(on);
}

void CDlgErgometerControlling::EnablePhaseButtons(BOOL on)
{
    const ErgometerPanelState s = GetState();
    // Each hold button is off while the other hold is in force, so the user cannot start both from
    // the panel.
    GetDlgItem(IDC_PANEL_HOLD)->EnableWindow(on && !s.holdRamp);
    GetDlgItem(IDC_PANEL_HOLD_RAMP)->EnableWindow(on && !s.hold);
    const BOOL jumps = on && !s.hold && !s.holdRamp;
    GetDlgItem(IDC_PANEL_NEXT)->EnableWindow(jumps);
    GetDlgItem(IDC_PANEL_LAST)->EnableWindow(jumps);
}

void CDlgErgometerControlling::RefreshControls()
{
    if (!m_hWnd)
        return;
    const ErgometerPanelState s = GetState();
    SetDlgItemInt(IDC_PANEL_LOAD_VALUE, UINT(int(s.load)));
    CString text;
    text.Format("%.1f", s.grade);
    SetDlgItemText(IDC_PANEL_SLOPE_VALUE, text);
    text.Format("%.1f", s.speed);
    SetDlgItemText(IDC_PANEL_SPEED_VALUE, text);
    // In the remaining modes the controls keep the enabling that the template gave them.
    if (ControlMode::IsComputedLoad() || ControlMode::IsBicycleLoad())
        EnableControls(IsManualControl());
}

void CDlgErgometerControlling::SetPhaseControl(BOOL phaseControl)
{
    {
        // The flags change together and are opposite from the first call on; before it both are
        // FALSE. The lock ends before the controls are touched, so the window calls do not keep
        // the phase-control thread waiting.
        CSingleLock lock(&m_lock, TRUE);
        m_bPhaseControl = phaseControl;
        m_bManualControl = !phaseControl;
    }
    EnablePhaseButtons(phaseControl);
    EnableControls(!phaseControl);
    CheckDlgButton(IDC_PANEL_PHASE_CONTROL, phaseControl ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PANEL_MANUAL_CONTROL, phaseControl ? BST_UNCHECKED : BST_CHECKED);
    theApp().m_bAutoPhaseControl = phaseControl;
}

void CDlgErgometerControlling::OnPhaseControl()
{
    SetPhaseControl(IsDlgButtonChecked(IDC_PANEL_PHASE_CONTROL) == BST_CHECKED);
}

void CDlgErgometerControlling::OnManualControl()
{
    // The test is inverted because SetPhaseControl takes the phase flag: a checked manual button
    // passes FALSE.
    SetPhaseControl(IsDlgButtonChecked(IDC_PANEL_MANUAL_CONTROL) != BST_CHECKED);
}

void CDlgErgometerControlling::OnStep(UINT id)
{
    const bool treadmill = ControlMode::IsComputedLoad();
    const bool bicycle = ControlMode::IsBicycleLoad();
    {
        CSingleLock lock(&m_lock, TRUE);
        // The offset gives both row and step. For offset 6, 6 >= 4 means speed and 6 % 4 = 2 means
        // sign -1 and step 1, so 5.5 km/h becomes 4.5.
        const int index = int(id) - IDC_PANEL_STEP1_MINUS_SMALL;
        static const double kSign[] = {-1, 1, -1, 1};
        static const double kTreadmillStep[] = {0.1, 0.1, 1, 1};
        static const double kLoadStep[] = {10, 10, 50, 50};
        ErgometerPanelState& s = m_state;
        if (bicycle && index < 4) {
            // Stops at zero: the large minus step from 30 W gives max(0, 30 - 50) = 0.
            s.load = std::max(0.0, s.load + kSign[index] * kLoadStep[index]);
        } else if (treadmill) {
            double& value = index < 4 ? s.grade : s.speed;
            value = Tidy(value + kSign[index % 4] * kTreadmillStep[index % 4]);
            // Slope and speed both enter the load, so a step in either one makes the stored load
            // out of date until it is computed again.
            s.load = theApp().CalcTreadmillLoad(s.grade, s.speed, m_nLoadWay);
        }
    }
    RefreshControls();
}

void CDlgErgometerControlling::OnStop()
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_state.stopped = m_state.stopped == 1 ? 0 : 1;
    }
    // Only the caption: the phase buttons belong to the other section, off under manual control.
    ShowStopCaption();
}

void CDlgErgometerControlling::OnHold()
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_state.hold = m_state.hold ? 0 : 1;
    }
    ShowHoldCaptions();
    // ShowHoldCaptions leaves the other hold button as it is, so it is switched here: off when the
    // hold starts, on again when it ends.
    GetDlgItem(IDC_PANEL_HOLD_RAMP)->EnableWindow(!GetState().hold);
}

void CDlgErgometerControlling::OnHoldRamp()
{
    {
        CSingleLock lock(&m_lock, TRUE);
        m_state.holdRamp = m_state.holdRamp ? 0 : 1;
    }
    ShowHoldCaptions();
    GetDlgItem(IDC_PANEL_HOLD)->EnableWindow(!GetState().holdRamp);
}

void CDlgErgometerControlling::OnNext()
{
    CSingleLock lock(&m_lock, TRUE);
    m_state.next = 1;
}

void CDlgErgometerControlling::OnLast()
{
    CSingleLock lock(&m_lock, TRUE);
    m_state.last = 1;
}

void CDlgErgometerControlling::OnClose()
{
    // The window is only hidden. HasWindow stays TRUE, the state is kept, and posted commands
    // still reach the panel.
    ShowWindow(SW_HIDE);
    theApp().m_bControlPanelVisible = FALSE;
}

void CDlgErgometerControlling::OnDestroy()
{
    // Cleared before the base class runs, so other threads already see no window while it is being
    // taken down.
    m_hPanel = nullptr;
    CDialog::OnDestroy();
}
