/*
 * Carries phases between the typed fields and the stored lists. Add and Change read the fields
 * with UpdateData, build a CPhase in PhaseFromFields and write it to m_shown, m_projected and the
 * list row, so the three share one index in the projected view. A click on a row goes the other
 * way: RefreshEditState copies the phase into the members and ShowFields writes them out. The
 * ControlMode queries decide which check boxes the user may set and whether loads are typed or
 * computed from grade and speed. m_bInitialised and m_bShowing keep field notifications from
 * reading half-written fields.
 */
#include "measure/dialogs/TestPhasesDlg.h"

#include "measure/ergometers/ControlMode.h"
#include "measure/phases/PhaseFile.h"
#include "measure/rows/TimeBase.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/WinMessages.h"
#include "ui/WmMacros.h"
#include "utilities/Files.h"
#include "utilities/StringList.h"

#include <algorithm>
#include <cstdlib>

namespace {

CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Each group follows one check box: EnableDependents switches the whole array, so a new control
// for load, grade or speed has to be listed here to be greyed with the rest.
const int kLoadFields[] = {IDC_PHASES_LOAD, IDC_PHASES_LOAD_SPIN, IDC_PHASES_MAX_LOAD, IDC_PHASES_MAX_LOAD_SPIN,
                           IDC_PHASES_LOAD_TO_MAX, IDC_PHASES_MAX_TO_LOAD};
const int kGradeFields[] = {IDC_PHASES_GRADE, IDC_PHASES_GRADE_SPIN, IDC_PHASES_MAX_GRADE, IDC_PHASES_MAX_GRADE_SPIN,
                            IDC_PHASES_GRADE_TO_MAX, IDC_PHASES_MAX_TO_GRADE};
const int kSpeedFields[] = {IDC_PHASES_SPEED, IDC_PHASES_SPEED_SPIN, IDC_PHASES_MAX_SPEED, IDC_PHASES_MAX_SPEED_SPIN,
                            IDC_PHASES_SPEED_TO_MAX, IDC_PHASES_MAX_TO_SPEED};

// Mode 3, or mode 2 with type 0: the user picks the kind of Y parameter.
bool FreeChoice()
{
    return ControlMode::RunsTimedThread() || ControlMode::Mode() == ControlMode::MODE_BRIDGE;
}

// Mode 1, or mode 2 with a bicycle: the load is typed.
bool LoadOnly()
{
    return ControlMode::Mode() == ControlMode::MODE_LOAD_REPORTING ||
           (ControlMode::Mode() == ControlMode::MODE_DRIVEN && ControlMode::IsBicycleType(ControlMode::DriverType()));
}

} // namespace

// The two copy ranges rest on the resource numbers: the speed button of each direction must be
// numbered between its load and grade buttons, or OnCopy is not called for it.
BEGIN_MESSAGE_MAP(CTestPhasesDlg, CDialog)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_PHASES_ADD, OnAdd)
    ON_COMMAND(IDC_PHASES_REMOVE, OnRemove)
    ON_COMMAND(IDC_PHASES_CHANGE, OnChange)
    ON_COMMAND(IDC_PHASES_SAVE, OnSave)
    ON_COMMAND(IDC_PHASES_READ, OnRead)
    ON_COMMAND(IDC_PHASES_REMOVE_ALL, OnRemoveAll)
    ON_COMMAND(IDC_PHASES_REAL_TOGGLE, OnRealToggle)
    ON_COMMAND(IDC_PHASES_TIME_CHECK, OnTimeCheck)
    ON_COMMAND(IDC_PHASES_DISTANCE_CHECK, OnDistanceCheck)
    ON_COMMAND(IDC_PHASES_LOAD_CHECK, OnLoadCheck)
    ON_COMMAND(IDC_PHASES_HR_CHECK, OnHRCheck)
    ON_COMMAND(IDC_PHASES_GRADE_CHECK, OnGradeCheck)
    ON_COMMAND(IDC_PHASES_SPEED_CHECK, OnSpeedCheck)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_SPEED, OnSpeedOrGradeChange)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_GRADE, OnSpeedOrGradeChange)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_MAX_SPEED, OnMaxSpeedOrGradeChange)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_MAX_GRADE, OnMaxSpeedOrGradeChange)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_LOAD, OnLoadChange)
    ON_CONTROL(EN_CHANGE, IDC_PHASES_MAX_LOAD, OnLoadChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_PHASES_WAY, OnWayChange)
    ON_COMMAND_RANGE(IDC_PHASES_LOAD_TO_MAX, IDC_PHASES_GRADE_TO_MAX, OnCopy)
    ON_COMMAND_RANGE(IDC_PHASES_MAX_TO_LOAD, IDC_PHASES_MAX_TO_GRADE, OnCopy)
    ON_NOTIFY(NM_CLICK, IDC_PHASES_LIST, OnListClick)
END_MESSAGE_MAP()

CTestPhasesDlg::CTestPhasesDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Runs both ways: UpdateData(TRUE) fills the members, UpdateData(FALSE) the fields. A value
// outside a DDV range makes UpdateData(TRUE) return FALSE, on which OnAdd and OnChange stop before
// touching a phase. The ranges of heart rate (0 to 240), grade (0 to 100) and speed (0 to 40)
// equal those of their spin buttons in OnInitDialog, so change both together.
void CTestPhasesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PHASES_LIST, m_list);
    DDX_Control(pDX, IDC_PHASES_TIME, m_timeCtrl);
    DDX_Control(pDX, IDC_PHASES_WAY, m_way);
    DDX_Control(pDX, IDC_PHASES_LOAD_SPIN, m_spinLoad);
    DDX_Control(pDX, IDC_PHASES_MAX_LOAD_SPIN, m_spinMaxLoad);
    DDX_Control(pDX, IDC_PHASES_HR_SPIN, m_spinHR);
    DDX_Control(pDX, IDC_PHASES_DISTANCE_SPIN, m_spinDistance);
    DDX_Control(pDX, IDC_PHASES_SPEED_SPIN, m_spinSpeed);
    DDX_Control(pDX, IDC_PHASES_MAX_SPEED_SPIN, m_spinMaxSpeed);
    DDX_Control(pDX, IDC_PHASES_GRADE_SPIN, m_spinGrade);
    DDX_Control(pDX, IDC_PHASES_MAX_GRADE_SPIN, m_spinMaxGrade);
    DDX_Text(pDX, IDC_PHASES_NAME, m_strName);
    DDX_Text(pDX, IDC_PHASES_DISTANCE, m_nDistance);
    DDV_MinMaxUInt(pDX, m_nDistance, 0, 100000);
    DDX_Text(pDX, IDC_PHASES_HR, m_nHR);
    DDV_MinMaxUInt(pDX, m_nHR, 0, 240);
    DDX_Text(pDX, IDC_PHASES_CALC_LOAD, m_nCalcLoad);
    DDX_Text(pDX, IDC_PHASES_LOAD, m_nLoad);
    DDX_Text(pDX, IDC_PHASES_GRADE, m_dGrade);
    DDV_MinMaxDouble(pDX, m_dGrade, 0, 100);
    DDX_Text(pDX, IDC_PHASES_SPEED, m_dSpeed);
    DDV_MinMaxDouble(pDX, m_dSpeed, 0, 40);
    int autoStop = m_bAutoStop;
    DDX_Check(pDX, IDC_PHASES_AUTO_STOP, autoStop);
    m_bAutoStop = autoStop;
    DDX_Text(pDX, IDC_PHASES_MAX_LOAD, m_nMaxLoad);
    DDX_Text(pDX, IDC_PHASES_MAX_GRADE, m_dMaxGrade);
    DDX_Text(pDX, IDC_PHASES_MAX_SPEED, m_dMaxSpeed);
    DDX_Text(pDX, IDC_PHASES_CALC_MAX_LOAD, m_nCalcMaxLoad);
    if (pDX->m_bSaveAndValidate)
        m_timeCtrl.GetTime(m_time);
    else
        m_timeCtrl.SetTime(m_time);
}

void CTestPhasesDlg::Enable(int id, bool on)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(on);
}

void CTestPhasesDlg::Check(int id, bool on)
{
    CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

// The order matters. The base call attaches the controls through DoDataExchange, so the list and
// spin buttons can be filled only after it; the check boxes are set before EnableDependents reads
// them; m_bInitialised comes last, so changes raised while the fields are being filled are
// ignored.
BOOL CTestPhasesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_timeCtrl.SetFormat("HH':'mm':'ss");
    const std::pair<int, int> masked[] = {{MASK_NAME, IDC_PHASES_NAME},          {MASK_ADD, IDC_PHASES_ADD},
                                          {MASK_REMOVE, IDC_PHASES_REMOVE},      {MASK_CHANGE, IDC_PHASES_CHANGE},
                                          {MASK_READ, IDC_PHASES_READ},          {MASK_REMOVE_ALL, IDC_PHASES_REMOVE_ALL},
                                          {MASK_REAL_VIEW, IDC_PHASES_REAL_TOGGLE}, {MASK_WAY, IDC_PHASES_WAY}};
    // A set bit disables its control. Example: mask 4112 is 4096 + 16, MASK_WAY and MASK_REMOVE,
    // so the way and Remove are disabled here and the others are left alone.
    for (auto [bit, id] : masked)
        if (m_nMask & bit)
            Enable(id, false);
    Enable(IDC_PHASES_SAVE, false);
    const CString ways = Text(IDS_LOAD_WAYS);
    for (int i = 0; i < GetListItemsCount(ways); ++i)
        m_way.AddString(GetListItem(ways, i));
    m_way.SetCurSel(m_nWay);
    m_spinHR.SetRange32(0, 240);
    m_spinLoad.SetRange32(0, 500);
    m_spinMaxLoad.SetRange32(0, 500);
    m_spinDistance.SetPos32(100);
    m_spinSpeed.Init(0, 40, 1, m_dSpeed);
    m_spinMaxSpeed.Init(0, 40, 1, m_dMaxSpeed);
    m_spinGrade.Init(0, 100, 1, m_dGrade);
    m_spinMaxGrade.Init(0, 100, 1, m_dMaxGrade);
    SetWindowText(Text(IDS_PHASES_TITLE_PROJECTED));
    // The column order is fixed by SetRow, which writes name, time, start and end load, start and
    // end grade, start and end speed to columns 0 to 7. Both arrays and the loop bound must keep
    // the same length.
    static const UINT kColumns[] = {IDS_PHASES_COL_NAME,  IDS_PHASES_COL_TIME,      IDS_PHASES_COL_LOAD,
                                    IDS_PHASES_COL_LOAD_MAX, IDS_PHASES_COL_SLOPE, IDS_PHASES_COL_SLOPE_MAX,
                                    IDS_PHASES_COL_SPEED, IDS_PHASES_COL_SPEED_MAX};
    static const int kWidths[] = {95, 50, 40, 60, 50, 70, 50, 70};
    for (int c = 0; c < 8; ++c)
        m_list.InsertColumn(c, Text(kColumns[c]), c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, kWidths[c]);
    m_nCount = int(m_shown.size());
    RebuildRows();
    m_nSelected = m_nCount - 1;
    if (!m_shown.empty()) {
        const int flags = m_shown.back().m_nParamFlags;
        Check(IDC_PHASES_TIME_CHECK, flags & PHASE_BY_TIME);
        Check(IDC_PHASES_LOAD_CHECK, flags & PHASE_LOAD);
        Check(IDC_PHASES_GRADE_CHECK, flags & PHASE_GRADE);
        Check(IDC_PHASES_SPEED_CHECK, flags & PHASE_SPEED);
    }
    Enable(IDC_PHASES_DISTANCE_CHECK, false);
    const int mode = ControlMode::Mode();
    const int type = ControlMode::DriverType();
    // What the user may choose follows the mode: load only, grade and speed with time, or a free
    // choice. Check() sends no click notification, so the handlers of the boxes do not run and
    // EnableDependents has to be called explicitly below.
    if (LoadOnly()) {
        Enable(IDC_PHASES_LOAD_CHECK, true);
        Check(IDC_PHASES_LOAD_CHECK, true);
        Enable(IDC_PHASES_SPEED_CHECK, false);
        Enable(IDC_PHASES_GRADE_CHECK, false);
        Check(IDC_PHASES_TIME_CHECK, true);
    } else if (mode == ControlMode::MODE_DRIVEN && ControlMode::IsTreadmillType(type)) {
        Enable(IDC_PHASES_LOAD_CHECK, false);
        for (int id : {IDC_PHASES_SPEED_CHECK, IDC_PHASES_GRADE_CHECK, IDC_PHASES_TIME_CHECK}) {
            Enable(id, true);
            Check(id, true);
        }
    } else if (FreeChoice()) {
        for (int id : {IDC_PHASES_LOAD_CHECK, IDC_PHASES_SPEED_CHECK, IDC_PHASES_GRADE_CHECK})
            Enable(id, true);
    }
    EnableDependents();
    RefreshEditState(false);
    m_bInitialised = true;
    return TRUE;
}

void CTestPhasesDlg::OnDestroy()
{
    m_bInitialised = false;
    CDialog::OnDestroy();
}

void CTestPhasesDlg::EnableDependents()
{
    Enable(IDC_PHASES_TIME, Checked(IDC_PHASES_TIME_CHECK));
    for (int id : kLoadFields)
        Enable(id, Checked(IDC_PHASES_LOAD_CHECK));
    for (int id : kGradeFields)
        Enable(id, Checked(IDC_PHASES_GRADE_CHECK));
    for (int id : kSpeedFields)
        Enable(id, Checked(IDC_PHASES_SPEED_CHECK));
    for (int id : {IDC_PHASES_HR, IDC_PHASES_HR_SPIN})
        Enable(id, Checked(IDC_PHASES_HR_CHECK));
    for (int id : {IDC_PHASES_DISTANCE, IDC_PHASES_DISTANCE_SPIN})
        Enable(id, Checked(IDC_PHASES_DISTANCE_CHECK));
}

// Brings boxes, fields and buttons in line with the list. Callers update m_nCount and, for a
// click, m_nSelected first, because the proposed name, the locking of the kind of load and the
// Save button depend on them. 'fromSelection' is true only for a click on a row: it loads that
// phase into the fields and lets Remove and Change be enabled; the other calls disable both.
void CTestPhasesDlg::RefreshEditState(bool fromSelection)
{
    if (LoadOnly())
        Enable(IDC_PHASES_LOAD_CHECK, m_nCount == 0 && !Checked(IDC_PHASES_HR_CHECK));
    if (FreeChoice() && m_nCount != 0) {
        // The kind of Y parameter of the phases entered so far is kept.
        if (Checked(IDC_PHASES_GRADE_CHECK) || Checked(IDC_PHASES_SPEED_CHECK)) {
            Check(IDC_PHASES_GRADE_CHECK, true);
            Check(IDC_PHASES_SPEED_CHECK, true);
        } else if (!Checked(IDC_PHASES_LOAD_CHECK) && !Checked(IDC_PHASES_HR_CHECK)) {
            if (theApp().m_nLoadType == 1) {
                Check(IDC_PHASES_LOAD_CHECK, true);
            } else {
                Check(IDC_PHASES_GRADE_CHECK, true);
                Check(IDC_PHASES_SPEED_CHECK, true);
            }
        }
        EnableDependents();
        for (int id : {IDC_PHASES_LOAD_CHECK, IDC_PHASES_GRADE_CHECK, IDC_PHASES_SPEED_CHECK, IDC_PHASES_WAY})
            Enable(id, false);
    }
    // The proposed name counts on from the list: with 2 phases the next is numbered 3. A selected
    // phase replaces it with its own name below.
    m_strName.Format(IDS_PHASE_NAME_FORMAT, m_nCount + 1);
    if (fromSelection && m_nSelected >= 0 && m_nSelected < int(m_shown.size())) {
        const CPhase& phase = m_shown[size_t(m_nSelected)];
        // The members bound to the fields are unsigned; without the clamp a negative value, say
        // -1, would show as 4294967295.
        m_nDistance = UINT(std::max(0, phase.m_nDistance));
        m_time = phase.m_duration;
        m_nHR = UINT(std::max(0, phase.m_nHR));
        m_nLoad = UINT(std::max(0, phase.m_nStartLoad));
        m_dGrade = phase.m_dStartGrade;
        m_dSpeed = phase.m_dStartSpeed;
        m_nMaxLoad = UINT(std::max(0, phase.m_nEndLoad));
        m_dMaxGrade = phase.m_dEndGrade;
        m_dMaxSpeed = phase.m_dEndSpeed;
        m_strName = phase.m_strName;
    }
    const bool editable = IsEditable();
    Enable(IDC_PHASES_REMOVE, fromSelection && editable && !(m_nMask & MASK_REMOVE));
    Enable(IDC_PHASES_CHANGE, fromSelection && editable && !(m_nMask & MASK_CHANGE));
    Enable(IDC_PHASES_SAVE, m_nCount != 0);
    CalcLoads();
    ShowFields();
}

void CTestPhasesDlg::ShowFields()
{
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
}

void CTestPhasesDlg::CalcLoads()
{
    const CVamberApp& app = theApp();
    m_nCalcLoad = app.CalcTreadmillLoad(m_dGrade, m_dSpeed, m_nWay);
    m_nCalcMaxLoad = app.CalcTreadmillLoad(m_dMaxGrade, m_dMaxSpeed, m_nWay);
}

void CTestPhasesDlg::SetRow(int row, const CPhase& phase, bool insert)
{
    CString text;
    if (insert)
        m_list.InsertItem(row, phase.m_strName);
    else
        m_list.SetItemText(row, 0, phase.m_strName);
    // Hours appear only when present: 330 seconds gives 05:30, 3930 seconds gives 1:05:30.
    const int h = phase.m_duration.GetHour(), m = phase.m_duration.GetMinute(), s = phase.m_duration.GetSecond();
    if (h > 0)
        text.Format("%d:%02d:%02d", h, m, s);
    else
        text.Format("%02d:%02d", m, s);
    m_list.SetItemText(row, 1, text);
    text.Format("%d", phase.m_nStartLoad);
    m_list.SetItemText(row, 2, text);
    text.Format("%d", phase.m_nEndLoad);
    m_list.SetItemText(row, 3, text);
    const double values[] = {phase.m_dStartGrade, phase.m_dEndGrade, phase.m_dStartSpeed, phase.m_dEndSpeed};
    for (int c = 0; c < 4; ++c) {
        text.Format("%.1f", values[c]);
        m_list.SetItemText(row, 4 + c, text);
    }
}

// Row i shows m_shown[i]; OnListClick, OnChange and OnRemove use the row number directly as the
// vector index, so the list must not be sorted or filtered on its own.
void CTestPhasesDlg::RebuildRows()
{
    m_list.DeleteAllItems();
    for (size_t i = 0; i < m_shown.size(); ++i)
        SetRow(int(i), m_shown[i], true);
}

void CTestPhasesDlg::ComputeLoads(CPhase& phase) const
{
    const CVamberApp& app = theApp();
    phase.m_nStartLoad = app.CalcTreadmillLoad(phase.m_dStartGrade, phase.m_dStartSpeed, m_nWay);
    phase.m_nEndLoad = app.CalcTreadmillLoad(phase.m_dEndGrade, phase.m_dEndSpeed, m_nWay);
}

// Call after a successful UpdateData(TRUE): the values come from the members, only the check boxes
// are read from the window. Both checks come before the first write, so on false the phase is
// untouched; OnChange relies on this, as it passes the stored phase itself.
bool CTestPhasesDlg::PhaseFromFields(CPhase& phase) const
{
    // A checked length of zero counts as none: time 00:00:00 alone brings the X message, while
    // 00:00:01 passes.
    const bool byTime = Checked(IDC_PHASES_TIME_CHECK) && GetSecondsOfDay(m_time) != 0;
    const bool byDistance = Checked(IDC_PHASES_DISTANCE_CHECK) && m_nDistance != 0;
    if (!byTime && !byDistance) {
        AfxMessageBox(IDS_NO_X_PARAMETER);
        return false;
    }
    const bool load = Checked(IDC_PHASES_LOAD_CHECK);
    const bool hr = Checked(IDC_PHASES_HR_CHECK);
    const bool grade = Checked(IDC_PHASES_GRADE_CHECK);
    const bool speed = Checked(IDC_PHASES_SPEED_CHECK);
    // Heart rate must be above 0 to count, whereas load, grade or speed count with the box checked
    // even at 0, so a phase at load 0 is accepted.
    if (!load && !(hr && m_nHR != 0) && !grade && !speed) {
        AfxMessageBox(IDS_NO_Y_PARAMETER);
        return false;
    }
    // The flags restore the check boxes when the phase is shown again, so they are the boxes.
    phase.m_nParamFlags = (speed ? PHASE_SPEED : 0) | (grade ? PHASE_GRADE : 0) | (load ? PHASE_LOAD : 0) |
                          (hr ? PHASE_HR : 0) | (Checked(IDC_PHASES_DISTANCE_CHECK) ? PHASE_BY_DISTANCE : PHASE_BY_TIME);
    phase.m_nDistance = int(m_nDistance);
    phase.m_duration = m_time;
    phase.m_nHR = int(m_nHR);
    phase.m_dStartGrade = m_dGrade;
    phase.m_dEndGrade = m_dMaxGrade;
    phase.m_dStartSpeed = m_dSpeed;
    phase.m_dEndSpeed = m_dMaxSpeed;
    phase.m_strName = m_strName;
    // The loads are computed exactly where a change of the counting way recomputes them.
    if (ControlMode::IsComputedLoad()) {
        ComputeLoads(phase);
    } else {
        phase.m_nStartLoad = int(m_nLoad);
        phase.m_nEndLoad = int(m_nMaxLoad);
    }
    return true;
}

void CTestPhasesDlg::OnAdd()
{
    CPhase phase;
    if (!IsEditable() || !UpdateData(TRUE) || !PhaseFromFields(phase))
        return;
    // Both lists get the phase, so an index means the same phase in each. m_nCount is raised
    // before RefreshEditState, which proposes the next name from it and, in free choice, locks the
    // kind of load from the first phase on.
    ++m_nCount;
    m_shown.push_back(phase);
    m_projected.push_back(phase);
    m_nSelected = int(m_shown.size()) - 1;
    SetRow(m_nSelected, phase, true);
    RefreshEditState(false);
}

void CTestPhasesDlg::OnListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // With several rows selected the topmost is edited. A click that leaves no row selected keeps
    // the fields and m_nSelected as they were.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    m_nSelected = row;
    RefreshEditState(true);
}

void CTestPhasesDlg::OnChange()
{
    if (!IsEditable() || m_nSelected < 0 || m_nSelected >= int(m_shown.size()) || !UpdateData(TRUE))
        return;
    // A reference into m_shown, so PhaseFromFields edits the shown phase in place; the copy into
    // m_projected below keeps the programme equal. The number of phases does not change, so
    // RefreshEditState is not needed and the fields keep what was typed.
    CPhase& phase = m_shown[size_t(m_nSelected)];
    if (!PhaseFromFields(phase))
        return;
    if (m_nSelected < int(m_projected.size()))
        m_projected[size_t(m_nSelected)] = phase;
    SetRow(m_nSelected, phase, false);
}

void CTestPhasesDlg::OnRemove()
{
    if (!IsEditable())
        return;
    // The rows are collected first and removed from the bottom up, because each removal shifts the
    // rows below it. With rows 1 and 3 selected, removing 3 leaves 1 valid; removing 1 first would
    // make row 3 the former row 4. The question comes for each phase, and No keeps only that one.
    std::vector<int> rows;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row >= int(m_shown.size()))
            continue;
        CString question = Text(IDS_REMOVE_PHASE) + m_shown[size_t(row)].m_strName + "  ?";
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        m_shown.erase(m_shown.begin() + row);
        if (row < int(m_projected.size()))
            m_projected.erase(m_projected.begin() + row);
        m_list.DeleteItem(row);
        --m_nCount;
    }
    m_nSelected = -1;
    RefreshEditState(false);
    // RefreshEditState locks the way in free choice while phases exist but does not release it, so
    // the empty list releases it here unless the mask forbids it.
    if (m_nCount == 0 && !(m_nMask & MASK_WAY))
        Enable(IDC_PHASES_WAY, true);
}

void CTestPhasesDlg::OnRemoveAll()
{
    if (!IsEditable())
        return;
    m_shown.clear();
    m_list.DeleteAllItems();
    m_nCount = 0;
    m_projected.clear();
    m_nSelected = -1;
    if (!(m_nMask & MASK_WAY))
        Enable(IDC_PHASES_WAY, true);
    RefreshEditState(false);
}

// Edits in the projected view go to m_shown and m_projected alike, so m_shown can be overwritten
// here without losing them. It receives a copy, and m_real stays as the caller gave it.
void CTestPhasesDlg::OnRealToggle()
{
    m_bRealView = !m_bRealView;
    m_shown = m_bRealView ? m_real : m_projected;
    m_nCount = 0;
    m_nSelected = -1;
    GetDlgItem(IDC_PHASES_REAL_TOGGLE)->SetWindowText(Text(m_bRealView ? IDS_PHASES_LOAD_PROJECTED : IDS_PHASES_LOAD_REAL));
    SetWindowText(Text(m_bRealView ? IDS_PHASES_TITLE_REAL : IDS_PHASES_TITLE_PROJECTED));
    RebuildRows();
    // The edit buttons act by row on the programme, which the real view does not show.
    const std::pair<int, int> edits[] = {{MASK_ADD, IDC_PHASES_ADD},
                                         {MASK_REMOVE, IDC_PHASES_REMOVE},
                                         {MASK_CHANGE, IDC_PHASES_CHANGE},
                                         {MASK_READ, IDC_PHASES_READ},
                                         {MASK_REMOVE_ALL, IDC_PHASES_REMOVE_ALL}};
    for (auto [bit, id] : edits)
        Enable(id, !m_bRealView && !(m_nMask & bit) && id != IDC_PHASES_REMOVE && id != IDC_PHASES_CHANGE);
    if (m_bRealView) {
        Enable(IDC_PHASES_REMOVE, false);
        Enable(IDC_PHASES_CHANGE, false);
    }
}

void CTestPhasesDlg::OnTimeCheck()
{
    EnableDependents();
}

void CTestPhasesDlg::OnDistanceCheck()
{
    EnableDependents();
}

// In free choice load excludes grade and speed: checking it greys both boxes, clearing it frees
// them. OnGradeCheck is the counterpart, and OnHRCheck lets heart rate exclude all three.
void CTestPhasesDlg::OnLoadCheck()
{
    EnableDependents();
    if (FreeChoice()) {
        Enable(IDC_PHASES_GRADE_CHECK, !Checked(IDC_PHASES_LOAD_CHECK));
        Enable(IDC_PHASES_SPEED_CHECK, !Checked(IDC_PHASES_LOAD_CHECK));
    }
}

void CTestPhasesDlg::OnHRCheck()
{
    EnableDependents();
    if (FreeChoice())
        for (int id : {IDC_PHASES_LOAD_CHECK, IDC_PHASES_GRADE_CHECK, IDC_PHASES_SPEED_CHECK})
            Enable(id, !Checked(IDC_PHASES_HR_CHECK));
}

void CTestPhasesDlg::OnGradeCheck()
{
    EnableDependents();
    if (FreeChoice())
        Enable(IDC_PHASES_LOAD_CHECK, !Checked(IDC_PHASES_GRADE_CHECK) && !Checked(IDC_PHASES_SPEED_CHECK));
}

void CTestPhasesDlg::OnSpeedCheck()
{
    OnGradeCheck();
}

// Reads a number without DDV, so typing brings no range message. atof yields 0 for an empty field
// and stops at the first character that does not fit: 7x gives 7.
double CTestPhasesDlg::FieldValue(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return std::atof(text);
}

void CTestPhasesDlg::OnSpeedOrGradeChange()
{
    ShowTreadmillLoad(IDC_PHASES_SPEED, IDC_PHASES_GRADE, IDC_PHASES_CALC_LOAD, m_dSpeed, m_dGrade, m_nCalcLoad);
}

void CTestPhasesDlg::OnMaxSpeedOrGradeChange()
{
    ShowTreadmillLoad(IDC_PHASES_MAX_SPEED, IDC_PHASES_MAX_GRADE, IDC_PHASES_CALC_MAX_LOAD, m_dMaxSpeed, m_dMaxGrade,
                      m_nCalcMaxLoad);
}

// The references are the members of the pair, so a typed value is stored at once and OnCopy finds
// it current. Without the guard, filling the fields would store values half old and half new.
void CTestPhasesDlg::ShowTreadmillLoad(int speedId, int gradeId, int loadId, double& speed, double& grade, int& load)
{
    if (!m_bInitialised || m_bShowing)
        return;
    speed = FieldValue(speedId);
    grade = FieldValue(gradeId);
    load = theApp().CalcTreadmillLoad(grade, speed, m_nWay);
    SetDlgItemInt(loadId, UINT(load));
}

// OnCopy copies members, not fields, so a typed load has to reach the members at each change.
void CTestPhasesDlg::OnLoadChange()
{
    if (m_bInitialised && !m_bShowing)
        UpdateData(TRUE);
}

void CTestPhasesDlg::OnCopy(UINT id)
{
    switch (id) {
    case IDC_PHASES_LOAD_TO_MAX: m_nMaxLoad = m_nLoad; break;
    case IDC_PHASES_SPEED_TO_MAX: m_dMaxSpeed = m_dSpeed; break;
    case IDC_PHASES_GRADE_TO_MAX: m_dMaxGrade = m_dGrade; break;
    case IDC_PHASES_MAX_TO_LOAD: m_nLoad = m_nMaxLoad; break;
    case IDC_PHASES_MAX_TO_SPEED: m_dSpeed = m_dMaxSpeed; break;
    case IDC_PHASES_MAX_TO_GRADE: m_dGrade = m_dMaxGrade; break;
    default: break;
    }
    CalcLoads();
    ShowFields();
}

void CTestPhasesDlg::OnWayChange()
{
    m_nWay = std::max(0, m_way.GetCurSel());
    if (ControlMode::IsComputedLoad()) {
        for (size_t i = 0; i < m_shown.size(); ++i) {
            ComputeLoads(m_shown[i]);
            // In the real view row i is not phase i of the programme, so only the shown copy is
            // recomputed. In the projected view just the two loads are carried over, as
            // ComputeLoads changes nothing else.
            if (!m_bRealView && i < m_projected.size()) {
                m_projected[i].m_nStartLoad = m_shown[i].m_nStartLoad;
                m_projected[i].m_nEndLoad = m_shown[i].m_nEndLoad;
            }
        }
        RebuildRows();
    }
}

int CTestPhasesDlg::FileKindWanted()
{
    const int mode = ControlMode::Mode();
    const bool bike = (mode == ControlMode::MODE_DRIVEN && ControlMode::IsBicycleType(ControlMode::DriverType())) ||
                      mode == ControlMode::MODE_LOAD_REPORTING ||
                      (mode == ControlMode::MODE_BRIDGE && theApp().m_nLoadType == 1);
    return bike ? PHASE_FILE_BIKE : PHASE_FILE_RUN;
}

CString CTestPhasesDlg::PhasesFolder() const
{
    CString folder = Text(IDS_PHASES_FOLDER);
    CreateDir(folder + "\\");
    return folder;
}

void CTestPhasesDlg::OnSave()
{
    // The kind follows the check boxes, not the mode: load or heart rate gives a bicycle file with
    // extension phb, otherwise a run file with pht.
    const bool bike = Checked(IDC_PHASES_LOAD_CHECK) || Checked(IDC_PHASES_HR_CHECK);
    const char* ext = bike ? "phb" : "pht";
    const CString initial = PhasesFolder() + "\\*." + ext;
    CFileDialog dialog(FALSE, ext, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       Text(bike ? IDS_PHASES_FILTER_BIKE : IDS_PHASES_FILTER_RUN), this);
    if (dialog.DoModal() != IDOK)
        return;
    PhaseFile file;
    file.kind = bike ? PHASE_FILE_BIKE : PHASE_FILE_RUN;
    file.way = m_nWay;
    // The shown list is saved, so in the real view the file gets the real phases.
    file.phases = m_shown;
    if (!WritePhaseFile(dialog.GetPathName(), file))
        AfxMessageBox(IDS_PHASE_FILE_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CTestPhasesDlg::OnRead()
{
    if (!IsEditable())
        return;
    const int wanted = FileKindWanted();
    const char* ext = wanted == PHASE_FILE_BIKE ? "phb" : "pht";
    const CString initial = PhasesFolder() + "\\*." + ext;
    CFileDialog dialog(TRUE, ext, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       Text(wanted == PHASE_FILE_BIKE ? IDS_PHASES_FILTER_BIKE : IDS_PHASES_FILTER_RUN), this);
    if (dialog.DoModal() != IDOK)
        return;
    PhaseFile file;
    file.way = m_nWay;
    if (!ReadPhaseFile(dialog.GetPathName(), wanted, file)) {
        // The lists stay as they were.
        AfxMessageBox(IDS_PHASE_FILE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Both kind checks stand before the first change to a member, so a refused file leaves lists,
    // way and programme name as they were.
    if (file.kind == PHASE_FILE_RUN && wanted == PHASE_FILE_BIKE) {
        AfxMessageBox(IDS_PHASES_ONLY_RUN);
        return;
    }
    if (file.kind == PHASE_FILE_BIKE && wanted == PHASE_FILE_RUN) {
        AfxMessageBox(IDS_PHASES_ONLY_BIKE);
        return;
    }
    m_strProgramName = dialog.GetFileTitle();
    m_nWay = file.way;
    m_way.SetCurSel(m_nWay);
    m_shown = file.phases;
    m_projected = file.phases;
    m_nCount = int(m_shown.size());
    RebuildRows();
    m_nSelected = m_nCount - 1;
    RefreshEditState(false);
    // In free choice RefreshEditState has just locked the way because phases exist. With computed
    // loads it is opened again, since OnWayChange can recompute the loads of the phases read; the
    // order of the two calls matters.
    if (ControlMode::IsComputedLoad() && !(m_nMask & MASK_WAY))
        Enable(IDC_PHASES_WAY, true);
}
