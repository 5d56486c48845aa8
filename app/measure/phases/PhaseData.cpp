/*
 * Keeps two lists of test phases, the projected programme and the real phases recorded during a
 * run, and answers questions of time and load about both. The programme is an immutable list
 * behind a shared pointer: readers take a snapshot through Programme() and writers put a whole new
 * list in place. The real list can grow while a control thread runs, so it is copied or read under
 * m_lock, which also guards the clock and the current values. The static time queries work on
 * whatever list they are given, and the members around them choose it.
 */
#include "measure/phases/PhaseData.h"

#include "measure/ergometers/ControlMode.h"
#include "measure/ergometers/ErgometerDriver.h"
#include "measure/phases/PhaseFile.h"
#include "measure/ergometers/SerialLoadReader.h"
#include "measure/dialogs/TestPhasesDlg.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Archive.h"
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "ipc/Bus.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WinMessages.h"

#include <cassert>

// VERSIONABLE_SCHEMA makes MFC pass older schema numbers on to Serialize instead of rejecting
// them, which is what lets the loading branch tell the layouts apart.
IMPLEMENT_SERIAL(CPhaseData, CObject, VERSIONABLE_SCHEMA | CPhaseData::SchemaCurrent)

namespace {

// As bits, 6143 is 8191 - 2048, so kMaskEdit lacks exactly the bit that kMaskNoRealView consists
// of, while -1 has all bits set.
constexpr int kMaskEdit = 6143;
constexpr int kMaskNoRealView = 2048;
constexpr int kMaskView = -1;

} // namespace

CPhaseData::CPhaseData()
{
    CVamberApp& app = theApp();
    app.m_bPanelCreated = FALSE;
    app.m_bControlPanelVisible = FALSE;
    app.m_bJumpToNextPhase = FALSE;
    app.m_bJumpToLastPhase = FALSE;
    app.m_bAutoPhaseControl = TRUE;
    // At most one of the reader and the driver is created, according to the mode. The other
    // pointer stays null, which is why their users test it first.
    switch (ControlMode::Mode()) {
    case ControlMode::MODE_LOAD_REPORTING:
        if (app.m_nErgometerType == 1)
            m_pReader = std::make_unique<CSerialLoadReader>(DWORD(app.m_nEffortDevCom.load()),
                                                            DWORD(app.m_nEffortDevTimeout.load()),
                                                            [](UINT id) { AfxMessageBox(id); });
        break;
    case ControlMode::MODE_DRIVEN:
        m_pDriver = CreateErgometerDriver(ControlMode::DriverType(), ControlMode::DrivenSetup());
        break;
    default:
        break;
    }
}

CPhaseData::~CPhaseData()
{
    // The thread has to end before the reader and the driver are destroyed, because its passes use
    // them. Handing StopThread the thread's own kind makes sure that it does not return early.
    if (m_pThread) {
        m_bRun = FALSE;
        StopThread(m_bDrivenThread, TRUE, false); // no message box from a destructor
    }
    m_real.clear();
    if (m_pReader)
        m_pReader->Stop();
    m_pReader.reset();
    m_pDriver.reset();
}

// ControlPass works with a plain pointer to the driver and without the lock, so exchanging the
// driver is allowed only while no control thread exists.
void CPhaseData::AssertNoControl() const
{
    assert(!m_pThread && "the devices do not change under a running control");
    ASSERT_INTERFACE_THREAD();
}

void CPhaseData::SetDriver(std::unique_ptr<CErgometerDriver> driver)
{
    AssertNoControl();
    m_pDriver = std::move(driver);
}

void CPhaseData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CSingleLock lock(&m_lock, TRUE);
        // The order of writing is the order of reading below. A new field belongs at the end under
        // a higher schema number, or existing archives would be read out of step.
        WritePhaseList(ar, *m_projected);
        WritePhaseList(ar, m_real);
        ar << LONG(m_bAverageReal);
        ar.WriteString(m_strProgramName);
        ar << LONG(m_nTreadmillWay);
        return;
    }
    // GetObjectSchema may be asked only once per load, since MFC resets the value when it is read;
    // hence the local copy.
    const UINT schema = ar.GetObjectSchema();
    if (schema < 1 || schema > UINT(SchemaCurrent))
        AfxThrowArchiveException(CArchiveException::badSchema);
    // Everything is read into locals first, so an exception from a damaged archive leaves the
    // object as it was. Fields that an older schema lacks keep the defaults given here, 0 or an
    // empty name.
    std::vector<CPhase> projected, real;
    LONG average = 0, way = 0;
    CString name;
    ReadPhaseList(ar, projected);
    if (schema >= 2) {
        ReadPhaseList(ar, real);
        ar >> average;
    }
    if (schema >= 3)
        name = ar.ReadArchivedString();
    if (schema >= 4)
        ar >> way;
    // The same rule as every change of the programme: replaced whole under the lock, so that a control
    // that runs meanwhile reads the old programme or the loaded one, never a mixture.
    auto loaded = std::make_shared<const PhaseList>(std::move(projected));
    CSingleLock lock(&m_lock, TRUE);
    m_projected = std::move(loaded);
    m_real = std::move(real);
    m_bAverageReal = average;
    m_strProgramName = name;
    m_nTreadmillWay = way;
}

// ---- Lists ---------------------------------------------------------------------------------------

std::shared_ptr<const CPhaseData::PhaseList> CPhaseData::Programme() const
{
    // The copied pointer keeps this list alive for the caller even if the programme is replaced
    // meanwhile. The lock is needed only for the copy, as the list itself does not change.
    CSingleLock lock(&m_lock, TRUE);
    return m_projected;
}

void CPhaseData::ReplaceProgramme(PhaseList phases)
{
    ASSERT_INTERFACE_THREAD();
    // The new list is built before the lock is taken, so a control thread waits only for the
    // exchange of the pointer.
    auto programme = std::make_shared<const PhaseList>(std::move(phases));
    CSingleLock lock(&m_lock, TRUE);
    m_projected = std::move(programme);
}

int CPhaseData::GetTreadmillWay() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nTreadmillWay;
}

void CPhaseData::SetTreadmillWay(int way)
{
    CSingleLock lock(&m_lock, TRUE);
    m_nTreadmillWay = way;
}

int CPhaseData::GetProjectedCount() const
{
    return int(Programme()->size());
}

int CPhaseData::GetRealCount() const
{
    CSingleLock lock(&m_lock, TRUE);
    return int(m_real.size());
}

const CPhase* CPhaseData::GetProjectedPhase(int i) const
{
    // The result points into the current programme and is valid only until that programme is
    // replaced. An index outside the list gives null.
    const auto programme = Programme();
    return i >= 0 && i < int(programme->size()) ? &(*programme)[size_t(i)] : nullptr;
}

bool CPhaseData::GetRealPhase(int i, CPhase& phase) const
{
    CSingleLock lock(&m_lock, TRUE);
    if (i < 0 || i >= int(m_real.size()))
        return false;
    // The phase is copied out because a control thread may append to m_real at any time, and a
    // growing vector moves its elements.
    phase = m_real[size_t(i)];
    return true;
}

std::vector<CPhase> CPhaseData::GetRealPhases() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_real;
}

void CPhaseData::SetProjectedPhases(std::vector<CPhase> phases)
{
    ReplaceProgramme(std::move(phases));
}

void CPhaseData::SetRealPhases(std::vector<CPhase> phases)
{
    CSingleLock lock(&m_lock, TRUE);
    m_real = std::move(phases);
}

void CPhaseData::DeleteRealPhases()
{
    CSingleLock lock(&m_lock, TRUE);
    m_real.clear();
}

void CPhaseData::ResetRun()
{
    // The pause keeps new passes from starting while the clock is reset. The last boundary is set
    // too, so the next real phase is timed from now on.
    m_bPause = TRUE;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_nElapsed = 0;
        m_nProgramStart = m_nLastBoundary = NowSeconds();
        m_real.clear();
    }
    m_bPause = FALSE;
}

int CPhaseData::GetElapsed() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nElapsed;
}

void CPhaseData::GetCurrentSetpoints(double* load, double* grade, double* speed) const
{
    CSingleLock lock(&m_lock, TRUE);
    *load = m_dCurrentLoad;
    *grade = m_dCurrentGrade;
    *speed = m_dCurrentSpeed;
}

int CPhaseData::NowSeconds()
{
    // Counts seconds since the system started, so a change of the clock time does not disturb a
    // running test. Only differences between two such values mean anything.
    return int(GetTickCount64() / 1000);
}

// ---- Time queries ----------------------------------------------------------------------------------

int CPhaseData::FindPhase(const std::vector<CPhase>& list, int t, int n)
{
    // A phase covers its start but not its end. With phases of 60 and 120 s, t = 59 gives 0, t =
    // 60 gives 1 and t = 180 gives -1. A phase of 0 s is never found.
    int end = 0;
    for (int i = 0; i < n && i < int(list.size()); ++i) {
        end += list[size_t(i)].GetSeconds();
        if (end > t)
            return i;
    }
    return -1;
}

int CPhaseData::Total(const std::vector<CPhase>& list)
{
    // An empty list gives -1, which keeps it apart from a list whose phases add up to 0 s.
    if (list.empty())
        return -1;
    int total = 0;
    for (const CPhase& phase : list)
        total += phase.GetSeconds();
    return total;
}

int CPhaseData::EndTime(const std::vector<CPhase>& list, int i)
{
    // An index of -1 gives 0, the start of the first phase, so StepPhase can ask for the end of
    // phase i - 1 without a special case.
    if (i < 0)
        return 0;
    if (i >= int(list.size()))
        return -1;
    int end = 0;
    for (int k = 0; k <= i; ++k)
        end += list[size_t(k)].GetSeconds();
    return end;
}

// The list must not be empty, because list.size() - 1 would wrap round; the callers test this
// first. The two functions select the quantity, so load, grade and speed share one interpolation.
template <class Start, class End>
double CPhaseData::ValueAt(const std::vector<CPhase>& list, int t, Start start, End end)
{
    // The phase whose running end passes t; past the programme the last phase, its ramp continued.
    int phaseEnd = 0;
    size_t i = 0;
    for (; i < list.size(); ++i) {
        phaseEnd += list[i].GetSeconds();
        if (phaseEnd > t)
            break;
    }
    if (i == list.size())
        i = list.size() - 1;
    const CPhase& phase = list[i];
    const double a = start(phase);
    const double b = end(phase);
    const int duration = phase.GetSeconds();
    // This also keeps a phase of 0 s away from the division below.
    if (a == b || duration == 0)
        return a;
    // The offset is the time since the phase began. With 60 s at 50 W and then 120 s from 50 to
    // 110 W, t = 90 gives 120 - 180 + 90 = 30 and a load of 65 W; t = 200 gives an offset of 140
    // and 120 W.
    const int offset = duration - phaseEnd + t;
    return a + (b - a) / duration * offset;
}

int CPhaseData::TimeToPhaseEnd(const PhaseList& list, int i, int t)
{
    // FindPhase gives -1 outside the programme, and the result is then -t, so a negative value
    // means that no phase is running.
    return i < 0 ? -t : EndTime(list, i) - t;
}

double CPhaseData::LoadAt(const PhaseList& list, int t)
{
    // Without phases the load is -1 and not 0, so callers can tell a missing programme from a load
    // of 0 W; grade and speed give 0.
    if (list.empty())
        return -1.0;
    return ValueAt(list, t, [](const CPhase& p) { return double(p.m_nStartLoad); },
                   [](const CPhase& p) { return double(p.m_nEndLoad); });
}

double CPhaseData::GradeAt(const PhaseList& list, int t)
{
    if (list.empty())
        return 0.0;
    return ValueAt(list, t, [](const CPhase& p) { return p.m_dStartGrade; },
                   [](const CPhase& p) { return p.m_dEndGrade; });
}

double CPhaseData::SpeedAt(const PhaseList& list, int t)
{
    if (list.empty())
        return 0.0;
    return ValueAt(list, t, [](const CPhase& p) { return p.m_dStartSpeed; },
                   [](const CPhase& p) { return p.m_dEndSpeed; });
}

int CPhaseData::FindProjectedPhase(int t, int n) const
{
    return FindPhase(*Programme(), t, n);
}

int CPhaseData::GetProjectedTotal() const
{
    return Total(*Programme());
}

int CPhaseData::GetProjectedEndTime(int i) const
{
    return EndTime(*Programme(), i);
}

int CPhaseData::GetTimeToPhaseEnd(int i, int t) const
{
    return TimeToPhaseEnd(*Programme(), i, t);
}

int CPhaseData::GetCurrentPhaseIndex() const
{
    const auto programme = Programme();
    return FindPhase(*programme, GetElapsed(), int(programme->size()));
}

int CPhaseData::GetPhaseTimeLeft() const
{
    // The index and the time left come from the same snapshot, so a replacement in between cannot
    // pair an index with the wrong list.
    const auto programme = Programme();
    const int t = GetElapsed();
    return TimeToPhaseEnd(*programme, FindPhase(*programme, t, int(programme->size())), t);
}

double CPhaseData::GetLoadAt(int t) const
{
    return LoadAt(*Programme(), t);
}

double CPhaseData::GetGradeAt(int t) const
{
    return GradeAt(*Programme(), t);
}

double CPhaseData::GetSpeedAt(int t) const
{
    return SpeedAt(*Programme(), t);
}

BOOL CPhaseData::HasRamps() const
{
    for (const CPhase& phase : *Programme())
        if (phase.IsRamp())
            return TRUE;
    return FALSE;
}

void CPhaseData::FillLoadAtTimes(CDWordArray& times) const
{
    const auto programme = Programme();
    for (INT_PTR i = 0; i < times.GetSize(); ++i) {
        const DWORD value = times[i];
        // Each entry holds the seconds in its high word and receives the load in its low word:
        // 0x003C0000 asks for second 60, and 100 W turns it into 0x003C0064. Without a programme
        // the low word becomes 0xFFFF, from the -1 of LoadAt.
        const int t = int(value >> 16);
        const DWORD load = DWORD(int(LoadAt(*programme, t))) & 0xFFFF;
        times[i] = (value & 0xFFFF0000) | load;
    }
}

int CPhaseData::FindRealPhase(int t, int n) const
{
    CSingleLock lock(&m_lock, TRUE);
    return FindPhase(m_real, t, n);
}

int CPhaseData::GetRealTotal() const
{
    CSingleLock lock(&m_lock, TRUE);
    return Total(m_real);
}

int CPhaseData::GetRealEndTime(int i) const
{
    CSingleLock lock(&m_lock, TRUE);
    return EndTime(m_real, i);
}

double CPhaseData::GetRealLoadAt(int t) const
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_real.empty())
        return -1.0;
    return ValueAt(m_real, t, [](const CPhase& p) { return double(p.m_nStartLoad); },
                   [](const CPhase& p) { return double(p.m_nEndLoad); });
}

// ---- Status text -----------------------------------------------------------------------------------

CString CPhaseData::StatusText(int t, BOOL useReal) const
{
    // Working on a copy of the real phases means that m_lock is not held while the text is loaded
    // and formatted.
    const PhaseList real = GetRealPhases();
    const auto programme = Programme();
    // If real phases are asked for but none exist, the text falls back to the programme.
    const bool byReal = useReal && !real.empty();
    const PhaseList& list = byReal ? real : *programme;
    const int i = FindPhase(list, t, int(list.size()));
    CString text;
    if (i < 0) {
        text.LoadString(list.empty() ? IDS_NO_PROJECTED_PHASES : IDS_REAL_PHASES_OVER);
        return text;
    }
    const CPhase& phase = list[size_t(i)];
    const int load = int(LoadAt(list, t));
    const int duration = phase.GetSeconds();
    // With phases of 60, 120 and 60 s and t = 90, the second phase is shown with a duration of
    // 2:00, 1:30 to its end and 2:30 to the end of the list.
    const int toPhaseEnd = EndTime(list, i) - t;
    const int toEnd = Total(list) - t;
    text.Format(IDS_PHASE_STATUS, int(list.size()), LPCTSTR(phase.m_strName), load, duration / 60, duration % 60,
                toPhaseEnd / 60, toPhaseEnd % 60, toEnd / 60, toEnd % 60);
    return text;
}

void CPhaseData::FormatStatus(double t, BOOL useReal)
{
    const CString text = StatusText(int(t), useReal);
    {
        CVamberApp& app = theApp();
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_strStatus = text;
    }
    PostToMainWindow(ID_MAIN_SHOW_STATUS);
}

void CPhaseData::PostToMainWindow(UINT command)
{
    // Control threads come through here as well, so the command is posted to the window handle and
    // the caller does not wait for it to be handled.
    CWnd* main = theApp().m_pMainWnd;
    if (main && main->GetSafeHwnd())
        ::PostMessage(main->GetSafeHwnd(), WM_COMMAND, command, 0);
}

// ---- Real phases -----------------------------------------------------------------------------------

void CPhaseData::AddRealPhase(const CString& name, int duration, int flags, double distance, double startLoad,
                              double endLoad, int hr, double startGrade, double endGrade, double startSpeed,
                              double endSpeed)
{
    CVamberApp& app = theApp();
    CPhase phase;
    phase.m_nParamFlags = flags;
    phase.m_strName = name;
    phase.m_nHR = hr;
    phase.m_nDistance = int(distance + 0.5);
    phase.SetSeconds(duration);
    phase.m_dStartGrade = startGrade;
    phase.m_dEndGrade = endGrade;
    phase.m_dStartSpeed = startSpeed;
    phase.m_dEndSpeed = endSpeed;
    // On a treadmill the loads passed in are ignored and calculated from grade and speed.
    // Otherwise they are rounded to whole numbers, so 99.6 becomes 100.
    if (ControlMode::IsDrivenTreadmill() || app.m_nLoadType == 0) {
        const int way = GetTreadmillWay();
        phase.m_nStartLoad = app.CalcTreadmillLoad(startGrade, startSpeed, way);
        phase.m_nEndLoad = app.CalcTreadmillLoad(endGrade, endSpeed, way);
    } else {
        phase.m_nStartLoad = int(startLoad + 0.5);
        phase.m_nEndLoad = int(endLoad + 0.5);
    }
    {
        // Only the append is locked: GetTreadmillWay takes the same lock itself, and the load
        // calculation need not hold up other threads.
        CSingleLock lock(&m_lock, TRUE);
        m_real.push_back(phase);
    }
    if (app.m_nShowSPBDPBBorgOnPhaseChange)
        PostToMainWindow(ID_MAIN_PHASE_CHANGE_VALUES);
}

// ---- Editor commands ------------------------------------------------------------------------------

BOOL CPhaseData::EditPhases(int mask)
{
    ASSERT_INTERFACE_THREAD();
    CVamberApp& app = theApp();
    CTestPhasesDlg dialog(app.m_pMainWnd);
    dialog.SetControlMask(mask);
    // The dialog works on copies, so leaving it without OK changes nothing. After OK, a running
    // control finds the new programme in its next step.
    dialog.m_projected = *Programme();
    dialog.m_shown = dialog.m_projected;
    dialog.m_real = GetRealPhases();
    dialog.m_bAutoStop = app.m_nAutoStopAfterPhases != 0;
    dialog.m_nWay = GetTreadmillWay();
    if (dialog.DoModal() != IDOK)
        return FALSE;
    app.m_nAutoStopAfterPhases = dialog.m_bAutoStop ? 1 : 0;
    SetTreadmillWay(dialog.m_nWay);
    ReplaceProgramme(dialog.m_projected);
    SetRealPhases(dialog.m_real);
    m_strProgramName = dialog.GetProgramName();
    if (CWnd* main = app.m_pMainWnd; main && main->GetSafeHwnd())
        main->SendMessage(WM_COMMAND, ID_MAIN_REBUILD_TITLE, 0);
    app.SerialSettings(FALSE);
    return TRUE;
}

void CPhaseData::ClearPhases()
{
    // The programme is emptied before the dialog opens, so cancelling the dialog does not bring
    // the old phases back.
    ReplaceProgramme({});
    EditPhases(kMaskNoRealView);
}

void CPhaseData::DoCommand(int command)
{
    switch (command) {
    case CMD_EDIT:
        EditPhases(kMaskEdit);
        break;
    case CMD_CLEAR:
        ClearPhases();
        break;
    case CMD_EDIT_OR_CLEAR:
        if (HasProjectedPhases())
            EditPhases(0);
        else
            ClearPhases();
        break;
    case CMD_VIEW:
        EditPhases(kMaskView);
        break;
    default:
        break;
    }
}
