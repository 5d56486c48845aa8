// CPhaseData: the live control of the ergometer during a test (the control threads, one step of
// the phase logic, the current values for the breath data and the control panel).
#include "measure/phases/PhaseData.h"

#include "measure/unit/AuxiliaryThreadJoin.h"
#include "measure/ergometers/ControlMode.h"
#include "measure/ergometers/ErgometerDriver.h"
#include "measure/ergometers/LoadReader.h"
#include "measure/unit/ProgressTurn.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "ipc/Bus.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "ui/WinMessages.h"

namespace {

// This is the rest between two passes, not their period: a pass that takes 150 ms gives a cycle of
// about 1150 ms. Times are therefore measured and never counted in passes.
constexpr DWORD kPassMs = 1000;
constexpr DWORD kPauseMs = 200;
constexpr DWORD kKTR90ResendMs = 30000;
constexpr int kMinRealPhaseGap = 6; // a boundary within 6 s of the last one is ignored
// Indices of the three-element arrays of a run. The loops over them go in the order speed, grade,
// load, so the load is sent to the device last.
enum { SPEED = 0, GRADE = 1, LOAD = 2 };

CString PhaseName(int counter)
{
    CString name;
    name.Format(IDS_PHASE_NAME_FORMAT, counter);
    return name;
}

} // namespace

// ---- Starting and stopping ----------------------------------------------------------------------------

BOOL CPhaseData::EnableControl()
{
    // RunControl loops only while this flag is set, and StartControl does not set it, so this call
    // has to come first. With the flag clear, the thread would go through its beginning and its
    // end without a single pass. Stopping clears it again, so a restart needs this call too.
    m_bRun = TRUE;
    return TRUE;
}

// With load reporting, an even m_nErgometerType or an absent reader counts as success, because
// there is nothing to start.
BOOL CPhaseData::StartControl()
{
    CVamberApp& app = theApp();
    if (ControlMode::Mode() == ControlMode::MODE_LOAD_REPORTING) {
        if ((app.m_nErgometerType & 1) && m_pReader && !m_pReader->Start()) {
            AfxMessageBox(IDS_CONNECTING_ERGOMETER_FAILED);
            return FALSE;
        }
    } else if (ControlMode::RunsDrivenThread()) {
        if (!StartDrivenThread(TRUE)) {
            AfxMessageBox(IDS_CONNECTING_ERGOMETER_FAILED);
            return FALSE;
        }
    } else if (ControlMode::RunsTimedThread()) {
        StartTimedThread();
    }
    return TRUE;
}

// The flag is cleared in every mode before the mode decides what else has to be stopped. A mode
// with neither a reader nor a thread to stop gives TRUE, except MODE_NONE.
BOOL CPhaseData::StopControl()
{
    m_bRun = FALSE;
    if (ControlMode::Mode() == ControlMode::MODE_LOAD_REPORTING && (theApp().m_nErgometerType & 1) && m_pReader)
        return m_pReader->Stop();
    if (ControlMode::RunsDrivenThread())
        return StopDrivenThread(TRUE);
    if (ControlMode::RunsTimedThread())
        return StopTimedThread();
    return ControlMode::Mode() != ControlMode::MODE_NONE;
}

namespace {

// The thread is created suspended because m_bAutoDelete has to be FALSE before it can run. MFC
// would otherwise delete the CWinThread when the procedure ends, while the unique_ptr still owns
// it and StopThread still needs its handle.
std::unique_ptr<CWinThread> Launch(AFX_THREADPROC procedure, LPVOID parameter)
{
    std::unique_ptr<CWinThread> thread(
        AfxBeginThread(procedure, parameter, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread)
        return nullptr;
    thread->m_bAutoDelete = FALSE; // joined and deleted by the stop
    thread->ResumeThread();
    return thread;
}

} // namespace

BOOL CPhaseData::StartDrivenThread(BOOL openDriver)
{
    // m_pThread stays set until StopThread has joined the thread, even if the procedure has
    // already returned, so a second start without a stop is refused.
    if (m_pThread)
        return FALSE;
    if (openDriver && (!m_pDriver || !m_pDriver->Open()))
        return FALSE;
    {
        // Setting the clock before the launch lets GetElapsed give 0 at once instead of the end of
        // the previous run. BeginControlRun sets it again when the thread really begins.
        CSingleLock lock(&m_lock, TRUE);
        m_nElapsed = 0;
        m_nProgramStart = NowSeconds();
    }
    // StopThread compares this flag with the kind of thread it is asked to stop. With the wrong
    // value it would return TRUE without joining anything.
    m_bDrivenThread = true;
    m_pThread = Launch(DrivenControlThread, this);
    return m_pThread != nullptr;
}

BOOL CPhaseData::StartTimedThread()
{
    if (m_pThread)
        return FALSE;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_nElapsed = 0;
        m_nProgramStart = NowSeconds();
    }
    m_bDrivenThread = false;
    m_pThread = Launch(TimedControlThread, this);
    return m_pThread != nullptr;
}

BOOL CPhaseData::StopDrivenThread(BOOL closeDriver)
{
    if (!ControlMode::RunsDrivenThread())
        return TRUE;
    return StopThread(true, closeDriver);
}

BOOL CPhaseData::StopTimedThread()
{
    if (!ControlMode::RunsTimedThread())
        return TRUE;
    return StopThread(false, FALSE);
}

// The order is fixed: clear the flag, wait, delete the thread object, close the driver. Until the
// wait is over the thread may still use the driver, since EndControlRun sends the zero setpoints
// from there. Having no thread, or one of the other kind, counts as success.
BOOL CPhaseData::StopThread(bool driven, BOOL closeDriver, bool tellUser)
{
    if (!m_pThread || m_bDrivenThread != driven)
        return TRUE;
    m_bRun = FALSE;
    CWaitCursor wait;
    // From a destructor nothing is shown: the thread is waited for until it has ended.
    if (tellUser)
        JoinAuxiliaryThread(m_pThread->m_hThread);
    else
        WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    // Deleting the CWinThread closes its handle, so this has to follow the wait on that handle.
    m_pThread.reset();
    if (closeDriver && m_pDriver)
        m_pDriver->Close();
    CVamberApp& app = theApp();
    // The window is only asked to go by a posted message, but the flags change at once, so a
    // following ShowControlPanel creates a panel instead of showing the one about to go.
    if (app.m_bPanelCreated) {
        if (HWND panel = m_panel.PanelHwnd())
            ::PostMessage(panel, WM_COMMAND, ID_PANEL_DESTROY, 0);
        app.m_bControlPanelVisible = FALSE;
        app.m_bPanelCreated = FALSE;
    }
    return TRUE;
}

// ---- The control threads ------------------------------------------------------------------------------

UINT CPhaseData::DrivenControlThread(LPVOID phaseData)
{
    static_cast<CPhaseData*>(phaseData)->RunControl(TRUE);
    return 0;
}

UINT CPhaseData::TimedControlThread(LPVOID phaseData)
{
    static_cast<CPhaseData*>(phaseData)->RunControl(FALSE);
    return 0;
}

// A pause skips passes but leaves m_nProgramStart alone. After a pause of 30 s the next pass finds
// the programme 30 s further on, unless ResetRun has set the start anew.
void CPhaseData::RunControl(BOOL driven)
{
    BeginControlRun(driven);
    while (m_bRun) {
        if (m_bPause) {
            Sleep(kPauseMs);
            continue;
        }
        ControlPass();
        Sleep(kPassMs);
    }
    EndControlRun();
}

void CPhaseData::BeginControlRun(BOOL driven)
{
    m_runState = Run{};
    m_runState.driven = driven != FALSE;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_nElapsed = 0;
        m_nProgramStart = m_nLastBoundary = NowSeconds();
    }
    double load = 0, speed = 0, grade = 0;
    // One step ahead of the first pass gives the setpoints with which the first real phase starts.
    StepPhase(&load, &speed, &grade);
    m_runState.start[SPEED] = speed;
    m_runState.start[GRADE] = grade;
    m_runState.start[LOAD] = load;
    // Equal ticks make dt0 zero in the first pass, so DetectRealPhase has no earlier rate to
    // compare with and cannot report a boundary there.
    m_runState.tickPrev = m_runState.tickPrev2 = m_runState.lastResend = GetTickCount();
}

void CPhaseData::ControlPass()
{
    if (m_bPause)
        return;
    CProgressTurn turn; // one pass at a time among the test's device threads
    CVamberApp& app = theApp();
    const int now = NowSeconds();
    {
        // The clock is brought up to date before StepPhase, which takes its time from GetElapsed.
        CSingleLock lock(&m_lock, TRUE);
        m_nElapsed = now - m_nProgramStart;
    }
    CErgometerDriver* driver = m_runState.driven ? m_pDriver.get() : nullptr;
    if (driver && (app.m_nSourceHr == 1 || app.m_nSourceHr == 2)) {
        double hr = 0;
        if (driver->GetHeartRate(&hr, TRUE))
            app.SetHeartRate(hr);
    }
    double want[3] = {};
    StepPhase(&want[LOAD], &want[SPEED], &want[GRADE]);
    double* sent = m_runState.sent;
    for (int k : {SPEED, GRADE, LOAD}) {
        // An unchanged value is not sent again. A negative one is passed over, and the last sent
        // value stays in force.
        if (want[k] == sent[k] || want[k] < 0)
            continue;
        sent[k] = want[k];
        if (!driver)
            continue;
        if (k == SPEED)
            driver->SetSpeed(sent[k]);
        else if (k == GRADE)
            driver->SetSlope(sent[k]);
        else {
            driver->SetLoad(sent[k]);
            driver->Confirm();
        }
    }
    // Setpoints stand in for readings unless the device branch below replaces them, so on a timed
    // run the real phases are derived from what the programme asked for.
    double read[3] = {sent[SPEED], sent[GRADE], sent[LOAD]};
    if (driver) {
        switch (driver->Type()) {
        case ERGO_HPCOSMOS:
        case ERGO_T2000: {
            const BOOL query = driver->Type() == ERGO_HPCOSMOS;
            // The previous readings go in first, so a value the driver does not write looks like
            // no change. The load also repeats its previous reading, which leaves speed and grade
            // to mark the boundaries.
            read[GRADE] = m_runState.prev[GRADE];
            read[SPEED] = m_runState.prev[SPEED];
            driver->GetSlope(&read[GRADE], query);
            driver->GetSpeed(&read[SPEED], query);
            read[LOAD] = m_runState.prev[LOAD];
            CSingleLock lock(&m_lock, TRUE);
            if (query) {
                m_dReadGrade = read[GRADE];
                m_dReadSpeed = read[SPEED];
            }
            break;
        }
        case ERGO_MONARK839:
        case ERGO_MONARK829:
            // Speed and grade are held at 0 here, so the load alone can mark a boundary.
            read[SPEED] = read[GRADE] = 0;
            break;
        case ERGO_ERGOSANA_P10: {
            read[GRADE] = 0;
            read[SPEED] = 0;
            driver->GetSpeed(&read[SPEED], TRUE);
            read[LOAD] = driver->GetLastLoad();
            CSingleLock lock(&m_lock, TRUE);
            m_dReadSpeed = read[SPEED];
            m_dReadLoad = read[LOAD];
            break;
        }
        case ERGO_KTR90:
            // The load is repeated even if it has not changed. The unsigned subtraction survives
            // the wrap of GetTickCount: from 0xFFFFFF00 to 0x00000100 it gives 512 ms.
            if (GetTickCount() - m_runState.lastResend > kKTR90ResendMs) {
                driver->SetLoad(sent[LOAD]);
                m_runState.lastResend = GetTickCount();
                for (int k : {SPEED, GRADE, LOAD})
                    read[k] = m_runState.prev[k];
            }
            break;
        default:
            break;
        }
    }
    if (!m_runState.driven) {
        // StepPhase has already stored the wanted values. This puts the accepted ones in their
        // place, which differ where a negative value was passed over.
        CSingleLock lock(&m_lock, TRUE);
        m_dCurrentSpeed = sent[SPEED];
        m_dCurrentGrade = sent[GRADE];
        m_dCurrentLoad = sent[LOAD];
    }
    DetectRealPhase(now, read);
    // The history moves on only after DetectRealPhase, which needs the readings of the two passes
    // before this one.
    for (int k : {SPEED, GRADE, LOAD}) {
        m_runState.prev2[k] = m_runState.prev[k];
        m_runState.prev[k] = read[k];
    }
}

// Finds phase boundaries from the change per second of each quantity. With passes one second
// apart, loads of 100, 101 and 102 give rates of 1 and 1, a ratio of 1 and no boundary; 104 next
// gives a rate of 2, a ratio of 2 and a boundary.
void CPhaseData::DetectRealPhase(int now, const double read[3])
{
    Run& run = m_runState;
    const DWORD tick = GetTickCount();
    const DWORD dt = tick - run.tickPrev;
    const DWORD dt0 = run.tickPrev - run.tickPrev2;
    bool boundary = false;
    bool started = false; // some quantity has just begun to change
    bool steady[3] = {};  // its rate is exactly 0
    for (int k : {SPEED, GRADE, LOAD}) {
        const bool hasRate = dt != 0;
        const bool hasPrevRate = dt0 != 0;
        const double rate = hasRate ? (read[k] - run.prev[k]) / dt * 1000.0 : 0.0;
        const double prevRate = hasPrevRate ? (run.prev[k] - run.prev2[k]) / dt0 * 1000.0 : 0.0;
        // The ratio stays 1.0 where none can be formed, which avoids a division by zero. A change
        // out of a standstill is therefore left to the test for started below.
        const double ratio = hasRate && hasPrevRate && prevRate != 0 ? rate / prevRate : 1.0;
        if (ratio > 1.05 || ratio < 0.95)
            boundary = true;
        if (hasPrevRate && prevRate == 0 && hasRate && rate != 0)
            started = true;
        steady[k] = hasRate && rate == 0;
    }
    boundary = boundary || started;
    // The ticks advance in every pass, also when the return below is taken, because the rates are
    // always formed between neighbouring passes.
    run.tickPrev2 = run.tickPrev;
    run.tickPrev = tick;
    int lastBoundary;
    {
        CSingleLock lock(&m_lock, TRUE);
        lastBoundary = m_nLastBoundary;
    }
    // After a boundary at second 100, the next one counts from second 107. A sudden step needs
    // this gap: it is seen once when the value jumps and again a pass later, when the rate falls
    // back to 0.
    if (!boundary || now <= lastBoundary + kMinRealPhaseGap)
        return;
    // The finished phase ends with the last reading before the change. If a change has just begun,
    // that phase is written as constant: a jump from 50 to 100 W records 50 to 50, and the next
    // phase starts at 100.
    AppendRunPhase(now, started ? run.prev : run.start, run.prev);
    for (int k : {SPEED, GRADE, LOAD})
        run.start[k] = steady[k] ? run.prev[k] : read[k];
}

void CPhaseData::AppendRunPhase(int now, const double start[3], const double end[3])
{
    int duration;
    {
        // Taking the duration and moving the boundary under one lock makes consecutive phases join
        // without gap or overlap.
        CSingleLock lock(&m_lock, TRUE);
        duration = now - m_nLastBoundary;
        m_nLastBoundary = now;
    }
    ++m_runState.counter;
    AddRealPhase(PhaseName(m_runState.counter), duration, 0, 0, start[LOAD], end[LOAD], 0, start[GRADE], end[GRADE],
                 start[SPEED], end[SPEED]);
}

void CPhaseData::EndControlRun()
{
    // The last phase is recorded whatever its length; the minimum gap applies only in
    // DetectRealPhase.
    AppendRunPhase(NowSeconds(), m_runState.start, m_runState.prev);
    {
        CSingleLock lock(&m_lock, TRUE);
        if (!m_real.empty())
            m_bAverageReal = TRUE;
    }
    CErgometerDriver* driver = m_runState.driven ? m_pDriver.get() : nullptr;
    if (!driver)
        return;
    // Only quantities whose last sent value is not 0 are brought to 0. This still runs on the
    // control thread, so the driver has to stay open until the thread is joined.
    const double* sent = m_runState.sent;
    if (sent[SPEED] != 0)
        driver->SetSpeed(0);
    if (sent[GRADE] != 0)
        driver->SetSlope(0);
    if (sent[LOAD] != 0) {
        driver->SetLoad(0);
        driver->Confirm();
    }
}

// ---- One step of the phase logic --------------------------------------------------------------------

void CPhaseData::ProgrammeValues(const PhaseList& programme, int t, double* load, double* speed, double* grade)
{
    *speed = SpeedAt(programme, t);
    *grade = GradeAt(programme, t);
    *load = LoadAt(programme, t);
}

// JumpTo moves only the start of the programme. Deriving the time again here gives the target
// phase's values in the same step instead of one pass later. Past the end of the programme the
// outputs keep what they held.
void CPhaseData::Recompute(const PhaseList& programme, double* load, double* speed, double* grade, int n)
{
    int t;
    {
        CSingleLock lock(&m_lock, TRUE);
        t = m_nElapsed = NowSeconds() - m_nProgramStart;
    }
    if (FindPhase(programme, t, n) >= 0)
        ProgrammeValues(programme, t, load, speed, grade);
}

// A jump moves the programme start back. With phases of 60 and 120 s and t = 20, the next phase is
// 40 s away, so the start moves back 40 s and the elapsed time becomes 60. A jump to the last
// phase aims at the end of phase n - 2 and does nothing once the last phase runs. The request is
// cleared first, so it is used up even when no jump follows.
void CPhaseData::JumpTo(const PhaseList& programme, bool last, int t, int n)
{
    CVamberApp& app = theApp();
    if (last) {
        app.m_bJumpToLastPhase = FALSE;
        m_panel.ClearLastRequest();
    } else {
        app.m_bJumpToNextPhase = FALSE;
        m_panel.ClearNextRequest();
    }
    const int i = FindPhase(programme, t, n);
    if (i < 0 || (last && i >= n - 1))
        return;
    const int shift = TimeToPhaseEnd(programme, last ? n - 2 : i, t);
    CSingleLock lock(&m_lock, TRUE);
    m_nProgramStart -= shift;
}

void CPhaseData::UpdatePanel(double load, double speed, double grade)
{
    m_panel.SetActualValues(int(load), grade, speed);
    if (HWND panel = m_panel.PanelHwnd())
        ::PostMessage(panel, WM_COMMAND, ID_PANEL_REFRESH, 0);
}

void CPhaseData::StepPhase(double* load, double* speed, double* grade)
{
    CVamberApp& app = theApp();
    // One programme for the whole step, even if the user replaces it meanwhile.
    const auto current = Programme();
    const PhaseList& programme = *current;
    const int n = int(programme.size());
    const int now = NowSeconds();
    const int t = GetElapsed();
    // The pointers go in as load, grade, speed here but as load, speed, grade in StepPhase itself.
    // All are double*, so a swap would compile unnoticed.
    GetCurrentSetpoints(load, grade, speed);
    if (app.m_bPanelCreated && m_panel.HasWindow()) {
        const ErgometerPanelState s = m_panel.GetState();
        {
            CSingleLock lock(&m_lock, TRUE);
            m_panelState = s;
        }
        *load = s.load;
        *grade = s.grade;
        *speed = s.speed;
        // Without phase control the values set on the panel are used as they are and the programme
        // is not consulted.
        if (!m_panel.IsPhaseControl()) {
            if (s.stopped)
                *load = *grade = *speed = 0;
        } else {
            const int i = FindPhase(programme, t, n);
            if (i < 0) {
                *load = *grade = *speed = 0;
                UpdatePanel(*load, *speed, *grade);
            } else if (!s.hold && !s.holdRamp) {
                if (m_bHolding) {
                    // The hold was released: the rest of the held phase is skipped.
                    m_bHolding = FALSE;
                    {
                        // If the held phase ends at 120 s and the clock stands at 60, the start
                        // moves back 60 s. The elapsed time becomes 120, which already belongs to
                        // the next phase.
                        CSingleLock lock(&m_lock, TRUE);
                        m_nProgramStart -= TimeToPhaseEnd(programme, i, t);
                    }
                    m_bFirstHoldPass = TRUE;
                    Recompute(programme, load, speed, grade, n);
                } else if (s.last || app.m_bJumpToLastPhase) {
                    JumpTo(programme, true, t, n);
                    Recompute(programme, load, speed, grade, n);
                } else if (s.next || app.m_bJumpToNextPhase) {
                    JumpTo(programme, false, t, n);
                    Recompute(programme, load, speed, grade, n);
                } else {
                    ProgrammeValues(programme, t, load, speed, grade);
                    UpdatePanel(*load, *speed, *grade);
                }
            } else {
                m_bHolding = TRUE;
                int savedStart;
                {
                    CSingleLock lock(&m_lock, TRUE);
                    if (m_bFirstHoldPass) {
                        m_bFirstHoldPass = FALSE;
                        m_nHoldStart = now;
                        m_nSavedStart = m_nProgramStart;
                    }
                    // The start follows the present so that the elapsed time stands still. With a
                    // start of 100 and a hold from 160, the start is 110 at second 170, and 170 -
                    // 110 is again 60.
                    m_nProgramStart = now + m_nSavedStart - m_nHoldStart;
                    savedStart = m_nSavedStart;
                }
                ProgrammeValues(programme, t, load, speed, grade);
                const CPhase& phase = programme[size_t(i)];
                const int duration = phase.GetSeconds();
                // Only holdRamp lets the values run on, and they are not limited to the end of the
                // ramp: from 50 to 150 W in 100 s, an offset of 130 s gives 180 W.
                if (s.holdRamp && phase.IsRamp() && duration > 0) {
                    // The ramp goes on with the clock that does not stand.
                    const int off = (now - savedStart) - EndTime(programme, i - 1);
                    *speed = phase.m_dStartSpeed + (phase.m_dEndSpeed - phase.m_dStartSpeed) / duration * off;
                    *grade = phase.m_dStartGrade + (phase.m_dEndGrade - phase.m_dStartGrade) / duration * off;
                    *load = phase.m_nStartLoad + double(phase.m_nEndLoad - phase.m_nStartLoad) / duration * off;
                }
                UpdatePanel(*load, *speed, *grade);
            }
        }
    } else if (app.m_bJumpToNextPhase) {
        JumpTo(programme, false, t, n);
        Recompute(programme, load, speed, grade, n);
    } else if (app.m_bJumpToLastPhase) {
        JumpTo(programme, true, t, n);
        Recompute(programme, load, speed, grade, n);
    } else if (FindPhase(programme, t, n) >= 0) {
        ProgrammeValues(programme, t, load, speed, grade);
    } else {
        *load = *speed = *grade = 0;
    }
    {
        // The three values are stored together for GetCurrentSetpoints, with which the next step
        // begins, and for GetCurrentValues.
        CSingleLock lock(&m_lock, TRUE);
        m_dCurrentLoad = *load;
        m_dCurrentGrade = *grade;
        m_dCurrentSpeed = *speed;
    }
    WriteStepStatus();
}

void CPhaseData::WriteStepStatus()
{
    CVamberApp& app = theApp();
    const int t = GetElapsed();
    const auto programme = Programme();
    CString text;
    if (FindPhase(*programme, t, int(programme->size())) >= 0) {
        if (app.m_nState & VS_CONTROL_PHASE)
            text.LoadString(IDS_CONTROL_PHASE);
        else
            text = StatusText(t, FALSE);
    } else {
        text.LoadString(IDS_PHASES_PROGRAMME_OVER);
    }
    {
        // The text is stored before the message is posted, so the main window finds it when it
        // handles the command. Posting keeps the control thread from waiting for the interface.
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_strStatus = text;
    }
    PostToMainWindow(ID_MAIN_SHOW_STATUS);
}

// ---- Values for the breath data and the panel ---------------------------------------------------------

void CPhaseData::GetCurrentValues(int* load, double* speed, double* grade, void*)
{
    CVamberApp& app = theApp();
    const int mode = ControlMode::Mode();
    const int type = ControlMode::DriverType();
    CSingleLock lock(&m_lock, TRUE);
    if (!(app.m_nLoadSource & 1) || mode == ControlMode::MODE_NONE) {
        *load = 0;
        *speed = 0;
        *grade = 0;
    } else if (ControlMode::IsBridgeTimed()) {
        *speed = m_dCurrentSpeed;
        *grade = m_dCurrentGrade;
        *load = app.m_nLoadType == 0 ? app.CalcTreadmillLoad(*grade, *speed, m_nTreadmillWay) : int(m_dCurrentLoad);
    } else if (mode == ControlMode::MODE_DRIVEN) {
        // Values read back are used for this one treadmill type; ControlPass fills them only for
        // devices it queries.
        const bool readBack = type == ERGO_HPCOSMOS && m_pDriver;
        *speed = readBack ? m_dReadSpeed : m_dCurrentSpeed;
        *grade = readBack ? m_dReadGrade : m_dCurrentGrade;
        if (type == ERGO_ERGOSANA_P10 && m_pDriver) {
            *load = int(m_dReadLoad);
            *speed = m_dReadSpeed;
            return; // the pedal-rate ergometer's load is not kept as the current one
        }
        if (ControlMode::IsBicycleType(type))
            *load = int(m_dCurrentLoad);
        else
            *load = app.CalcTreadmillLoad(*grade, *speed, m_nTreadmillWay);
    } else if (mode == ControlMode::MODE_LOAD_REPORTING) {
        // Without a reader the outputs are left untouched, and with one only the load is written,
        // so the caller has to initialise all three.
        if (app.m_nErgometerType == 0 || !m_pReader)
            return;
        *load = m_pReader->m_nLoad;
    } else {
        return;
    }
    m_nCurrentLoad = *load;
}

BOOL CPhaseData::ShowControlPanel()
{
    CVamberApp& app = theApp();
    // For an existing panel the result is its earlier visibility, so FALSE can also mean that a
    // hidden panel has just been shown.
    if (app.m_bPanelCreated && m_panel.GetSafeHwnd()) {
        const BOOL wasVisible = m_panel.IsWindowVisible();
        m_panel.ShowWindow(SW_SHOW);
        app.m_bControlPanelVisible = TRUE;
        return wasVisible;
    }
    m_panel.SetLoadWay(GetTreadmillWay());
    if (!m_panel.CreatePanel(app.m_pMainWnd))
        return FALSE;
    m_panel.ShowWindow(SW_SHOW);
    // StepPhase takes its values from the panel once this flag is set, so it is set only after the
    // window exists.
    app.m_bPanelCreated = TRUE;
    app.m_bControlPanelVisible = TRUE;
    app.m_bAutoPhaseControl = TRUE;
    return TRUE;
}
