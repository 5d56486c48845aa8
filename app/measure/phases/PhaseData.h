// CPhaseData: the phase programme of an exercise test (the projected phases) and the phases as
// they were really run, with the time arithmetic over them; it also owns what the live control
// needs (the ergometer driver or the load reader by the control mode, the control panel and the
// control thread) and runs that control once a second while the test acquires.
//
// Threads. The programme (the projected phases) and the treadmill load way change only on the
// interface thread (editor, files, loading), but the control, acquisition and blood-pressure threads
// read them: the programme is replaced whole under the phase data's lock and never changed in place,
// so a reader takes it once (a pass of the control takes it once) and works on one whole programme
// even when the user replaces it meanwhile. The driver and the load reader change only while no
// control thread runs (asserted). The real phases, the current values, the programme clock and the
// status text are shared between the control thread and the interface and acquisition threads: they
// are read and written under the phase data's lock. The control thread
// never touches a window: it exchanges state with the panel under the panel's lock and posts
// commands (1086, 1087 to the panel; 226, 227 to the main window).
//
// Time. The programme clock counts whole seconds of the monotonic clock (core/Clock.h), so a test
// that crosses midnight goes on and a test runs the clock in virtual time.
#pragma once

#include "measure/ergometers/Ergometer.h"
#include "measure/phases/Phase.h"
#include "measure/dialogs/DlgErgometerControlling.h"

#include "core/Array.h"
#include "core/Sync.h"
#include "core/Thread.h"

#include <atomic>
#include <memory>
#include <vector>

class CErgometerDriver;
class CLoadReader;

class CPhaseData : public CObject, public IPhaseProgramme {
    DECLARE_SERIAL(CPhaseData)
public:
    static constexpr int SchemaCurrent = 4;
    // Commands of DoCommand.
    enum : int { CMD_EDIT = 1, CMD_CLEAR = 2, CMD_EDIT_OR_CLEAR = 4, CMD_VIEW = 8 };

    // Resets the application's panel and jump flags, sets control by phases and makes the driver
    // or load reader of the control mode.
    CPhaseData();
    // Stops a control that still runs (its thread is joined before anything is deleted).
    ~CPhaseData() override;
    CPhaseData(const CPhaseData&) = delete;
    CPhaseData& operator=(const CPhaseData&) = delete;

    // Writes schema 4; reads 1 to 4; any other throws CArchiveException::badSchema.
    void Serialize(CArchive& ar) override;

    // ---- Lists ------------------------------------------------------------------------------
    int GetProjectedCount() const;
    int GetRealCount() const;
    // Null for i < 0 or past the count. Projected phases: valid until the programme is replaced
    // (interface thread).
    const CPhase* GetProjectedPhase(int i) const;
    // A copy of real phase i (the control thread may append meanwhile); false when there is none.
    bool GetRealPhase(int i, CPhase& phase) const;
    std::vector<CPhase> GetProjectedPhases() const { return *Programme(); }
    std::vector<CPhase> GetRealPhases() const;
    // Replaces the programme whole (interface thread); a running control takes the new one at its
    // next pass.
    void SetProjectedPhases(std::vector<CPhase> phases);
    void SetRealPhases(std::vector<CPhase> phases);
    void DeleteRealPhases();
    // Restarts the programme clock now and drops the real phases (the first test phase start).
    void ResetRun();
    CString GetProgramName() const { return m_strProgramName; }
    void SetProgramName(const CString& name) { m_strProgramName = name; }
    int GetTreadmillWay() const;
    void SetTreadmillWay(int way);
    BOOL GetAverageReal() const { return m_bAverageReal; }
    void SetAverageReal(BOOL averageReal) { m_bAverageReal = averageReal; }

    // ---- Time queries (whole seconds of programme time) ------------------------------------
    int FindProjectedPhase(int t, int n) const;
    int GetProjectedTotal() const;
    int GetProjectedEndTime(int i) const;
    int GetTimeToPhaseEnd(int i, int t) const;
    int GetCurrentPhaseIndex() const;
    int GetPhaseTimeLeft() const;
    double GetLoadAt(int t) const;
    double GetGradeAt(int t) const;
    double GetSpeedAt(int t) const;
    BOOL HasRamps() const;
    // The high 16 bits of each element hold a programme time; the low 16 bits get the load then.
    void FillLoadAtTimes(CDWordArray& times) const;
    int FindRealPhase(int t, int n) const;
    int GetRealTotal() const;
    int GetRealEndTime(int i) const;
    double GetRealLoadAt(int t) const;

    // The status of programme time t into the application's status text; posts command 226.
    void FormatStatus(double t, BOOL useReal);
    // The status text alone.
    CString StatusText(int t, BOOL useReal) const;

    // Appends a real phase (any thread); posts 227 when "ShowSPB_DPB_Borg_OnPhaseChange" is on.
    void AddRealPhase(const CString& name, int duration, int flags, double distance, double startLoad,
                      double endLoad, int hr, double startGrade, double endGrade, double startSpeed,
                      double endSpeed);

    // ---- Editor commands (IPhaseProgramme) ---------------------------------------------------
    // Runs the "Test Phases" dialog over copies of the lists; TRUE when it ended with OK.
    BOOL EditPhases(int mask) override;
    void ClearPhases() override;
    BOOL HasProjectedPhases() const override { return !Programme()->empty(); }
    void DoCommand(int command);

    // ---- Control (the mode table of the control threads) ------------------------------------
    BOOL EnableControl();
    BOOL StartControl();
    BOOL StopControl();
    BOOL StartDrivenThread(BOOL openDriver);
    BOOL StartTimedThread();
    BOOL StopDrivenThread(BOOL closeDriver);
    BOOL StopTimedThread();
    BOOL ShowControlPanel();
    // The ergometer values for the breath data.
    void GetCurrentValues(int* load, double* speed, double* grade, void* unused = nullptr);
    // One step of the phase logic: the load, speed and grade wanted now.
    void StepPhase(double* load, double* speed, double* grade);

    // The parts of a control thread, so that a test runs them pass by pass in virtual time: the set-up,
    // one pass (without its closing sleep), and the end (last real phase, ergometer to rest).
    void BeginControlRun(BOOL driven);
    void ControlPass();
    void EndControlRun();
    static UINT DrivenControlThread(LPVOID phaseData);
    static UINT TimedControlThread(LPVOID phaseData);

    // ---- Devices ------------------------------------------------------------------------------
    CErgometerDriver* GetDriver() const { return m_pDriver.get(); }
    CLoadReader* GetLoadReader() const { return m_pReader.get(); }
    // Replaces the driver (a test's recording driver, or none).
    void SetDriver(std::unique_ptr<CErgometerDriver> driver);
    CDlgErgometerControlling& Panel() { return m_panel; }
    BOOL IsRunning() const { return m_bRun; }
    int GetElapsed() const;
    void GetCurrentSetpoints(double* load, double* grade, double* speed) const;
    // Seconds of all phases of 'list' (-1 for none), and the end of phase i counted from the start
    // of phase 0 (0 before the first phase, -1 beyond the last).
    static int Total(const std::vector<CPhase>& list);
    static int EndTime(const std::vector<CPhase>& list, int i);

private:
    using PhaseList = std::vector<CPhase>;
    // The programme as it is now: never changed in place, so it can be read without the lock.
    std::shared_ptr<const PhaseList> Programme() const;
    void ReplaceProgramme(PhaseList phases);

    // The programmed value of one quantity at t over 'list'.
    template <class Start, class End>
    static double ValueAt(const PhaseList& list, int t, Start start, End end);
    static int FindPhase(const PhaseList& list, int t, int n);
    static int TimeToPhaseEnd(const PhaseList& list, int i, int t);
    static double LoadAt(const PhaseList& list, int t);
    static double GradeAt(const PhaseList& list, int t);
    static double SpeedAt(const PhaseList& list, int t);
    static int NowSeconds();
    // Ends the control thread and waits for it; with 'tellUser' a wait that runs long is reported
    // by a message box each time (never from a destructor).
    BOOL StopThread(bool driven, BOOL closeDriver, bool tellUser = true);
    // The devices may change: on the interface thread, no control thread running.
    void AssertNoControl() const;
    // The whole run of a control thread: set-up, a pass a second while the run flag is set, end.
    void RunControl(BOOL driven);
    void JumpTo(const PhaseList& programme, bool last, int t, int n);
    void Recompute(const PhaseList& programme, double* load, double* speed, double* grade, int n);
    static void ProgrammeValues(const PhaseList& programme, int t, double* load, double* speed, double* grade);
    void UpdatePanel(double load, double speed, double grade);
    void WriteStepStatus();
    void DetectRealPhase(int now, const double read[3]);
    void AppendRunPhase(int now, const double start[3], const double end[3]);
    static void PostToMainWindow(UINT command);

    mutable CCriticalSection m_lock; // programme, way, real phases, current values, programme clock

    int m_nCurrentLoad = 0;
    double m_dCurrentLoad = 0;
    double m_dCurrentGrade = 0;
    double m_dCurrentSpeed = 0;
    int m_nElapsed = 0;
    int m_nLastBoundary = 0;
    int m_nProgramStart = 0;
    int m_nSavedStart = 0;
    BOOL m_bAverageReal = FALSE;
    ErgometerPanelState m_panelState; // copied at each step
    BOOL m_bHolding = FALSE;
    BOOL m_bFirstHoldPass = TRUE;
    int m_nHoldStart = 0;
    std::atomic<BOOL> m_bRun{FALSE};
    std::atomic<BOOL> m_bPause{FALSE};
    std::unique_ptr<CErgometerDriver> m_pDriver;
    CDlgErgometerControlling m_panel;
    std::unique_ptr<CLoadReader> m_pReader;
    std::unique_ptr<CWinThread> m_pThread; // the running control thread (not auto-deleting)
    bool m_bDrivenThread = false;
    double m_dReadSpeed = 0;
    double m_dReadGrade = 0;
    double m_dReadLoad = 0;
    int m_nTreadmillWay = 0;
    CString m_strProgramName;
    std::shared_ptr<const PhaseList> m_projected = std::make_shared<const PhaseList>();
    PhaseList m_real;

    // State of one control run, kept between passes.
    struct Run {
        bool driven = false;
        int counter = 0;
        double sent[3] = {};  // speed, grade, load last sent (driven) or current (timed)
        double prev[3] = {};  // read back in the previous pass
        double prev2[3] = {}; // in the pass before it
        double start[3] = {}; // start values of the current real phase
        DWORD tickPrev = 0;
        DWORD tickPrev2 = 0;
        DWORD lastResend = 0;
    } m_runState;
};
