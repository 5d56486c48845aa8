// CDocTorviTest: the base of the exercise tests. It adds what every exercise test shares: the
// patient copy made when the test is created, the calibration checks, the control phase before the
// first test phase, the chart data of the test charts, the per-row work during the acquisition
// (rows, charts, crash copy, automatic end), the automatic blood-pressure readings, the end of the
// test (real phases, finish reason, energy), the events, the averaging, the phase commands.
//
// Threads: OnPacket and UpdateLoadFromPhases run on the acquisition thread under the shared lock;
// the blood-pressure thread writes the manual values and the heart rate under it too. Everything
// else runs on the interface thread.
#pragma once

#include "documents/VamberDoc.h"
#include "measure/rows/ChartData.h"

#include "core/Array.h"

#include <vector>

class CResultsTable;
class CBloodManometer;

class CDocTorviTest : public CVamberDoc {
    DECLARE_DYNAMIC(CDocTorviTest)
    DECLARE_MESSAGE_MAP()
public:
    ~CDocTorviTest() override;

    // ---- Lifecycle ----------------------------------------------------------------------------
    // Message 17001 without a current patient; else the document's patient is a copy of it that
    // carries the test's kind and date.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    CString GetPatientTitle() override;
    // The calibration checks (a failed one closes the document), the test conditions, the
    // settings reloaded, the views refreshed.
    void OnNewTest() override;
    // The test conditions into the test data: ambient values and both calibrations.
    void OnTestPrepared() override;
    // The volume coefficient within 0.8..1.2 and (below the service level) not older than 24
    // whole hours; otherwise 36006 or 36007, the document closes, FALSE.
    BOOL CheckVolumeCalibration();
    // The same for both gas coefficients (36008, 36009).
    virtual BOOL CheckCalibrations();
    // Whole hours from 'date' to now (truncated, with half a second of tolerance).
    static int HoursSince(const COleDateTime& date, const COleDateTime& now);

    // ---- Acquisition ----------------------------------------------------------------------------
    void StartMeasurement() override;
    void PrepareAcquisition() override;
    void OnPacket() override;
    BOOL StopAcquisition() override;
    void SaveTestResult() override;
    // The rows made afresh over the test's phases as the opened file makes them (end of the test).
    void RowsByTheTestsPhases();
    // The rows made afresh at 'interval' (s, 0 every breath), the charts and tables refilled.
    void AverageRows(int interval);
    // The same without telling the views: the chart data rebuilt, the tables to refill from the
    // first row at their next update.
    void MakeRows(int interval);
    // The oxygen debt and the energy expenditure: when a test ends and when a file opens.
    void ComputeTestResults() override;
    // Stops the unit (command 2 twice) and empties its input.
    BOOL StopDevice();
    // The programmed load, speed and slope at the current packet's time go into the next breaths.
    virtual void UpdateLoadFromPhases();
    // Seconds of the current packet's time on the unit's clock (truncated).
    int PacketSeconds() const;

    // ---- Chart data -----------------------------------------------------------------------------
    void UpdateChartData();
    void ResetChartData();
    void RebuildChartData();
    // The averaging interval in s (99999 every phase; negative asks with dialog 130): rows
    // recomputed, charts rebuilt, views told. The interval, or -1 when the user cancelled.
    int SetAveraging(int interval);

    // ---- Views --------------------------------------------------------------------------------
    void ShowPhaseAtTime(double t, int flag);
    // The RCP mode flag toggled; every threshold chart re-selects its plot.
    void ToggleRcpMode();
    // Every table view scrolls to result row 'row'.
    void ScrollTableViews(int row);
    // Every chart view of the test scrolls its time window to t (seconds since the start).
    void SyncChartsToTime(double t);
    // "Synchro Charts To Table": the charts go to the time of the table's current row.
    void OnSynchroCharts();
    // Enabled while a test is open with its results (also "Recalculate calorymetry").
    void OnUpdateSynchroCharts(CCmdUI* pCmdUI);
    void OnUpdateSynchroChartsToTable(CCmdUI* pCmdUI);
    // The results table has a result row chosen, which the commands at the table's row act on.
    bool TableRowChosen();
    // "Recalculate calorymetry": both energies again by the method that "Indirect calorymetry"
    // now chooses, which becomes the test's method.
    void OnRecalcCalorimetry();
    // "Window With Param": the large-value window of every results table shown, or hidden when
    // one is shown; checked while shown.
    void OnWindowWithParam();
    void OnUpdateWindowWithParam(CCmdUI* pCmdUI);

    // ---- Phases and conditions ----------------------------------------------------------------
    // A real phase from a bridge: bicycle load in W (value1), or treadmill speed and grade.
    void AddRealPhase(const CString& name, double value1, double value2, int seconds);
    // The test conditions into the measuring unit (commands 48..53) and their echo (54) checked.
    BOOL StoreTestConditions();
    // The real phases rebuilt from the recorded speed, slope and load (question 37750 with 'ask').
    void MakePhasesFromParams(BOOL ask);
    // The programmed load into every breath of the test.
    void ApplyPhaseLoads();

    // ---- Blood pressure -------------------------------------------------------------------------
    BOOL StartBloodPressure();
    BOOL StopBloodPressure();
    static UINT BloodPressureThreadProc(LPVOID pDoc);

    // ---- Members --------------------------------------------------------------------------------
    CChartData m_chartData;
    // The spirometry results the flow-volume charts imported for this test: the maximal loop's
    // volumes (X) and flows (Y) with its smallest and largest volume, IC, TLC and ERV (NO_VALUE
    // when absent); the state's FlowVolumeImported bit once the import ran.
    static constexpr DWORD FlowVolumeImported = 0x1;
    std::vector<double> m_adFlowVolumeX;
    std::vector<double> m_adFlowVolumeY;
    double m_dFlowVolumeMinX = 100.0;
    double m_dFlowVolumeMaxX = 0.0;
    DWORD m_dwFlowVolumeState = 0;
    double m_dFlowVolumeIC;
    double m_dFlowVolumeTLC;
    double m_dFlowVolumeERV;
    int m_anFlowVolumeIndex[4] = {-1, -1, 0, 0}; // the last drawn online samples
    int m_nRcpMode = 0;
    COleDateTime m_testStart;          // when the measurement started
    int m_nControlPhaseWarningStep = 5; // minutes between two reminders
    int m_nNextControlPhaseWarning = 5; // minutes since the start of the next one
    int m_bBridgeLinkStarted = 0; // a heart-rate link this test started and ends
    int m_bLongFrames = 0;
    HANDLE m_hBloodPressureThread = nullptr;
    CBloodManometer* m_pBloodManometer = nullptr; // owned

    // ---- Device memory and the blood-pressure thread's stop -----------------------------------
    // The first free record 0..9 of the measuring unit's test memory; -1 when every record holds
    // a test (or one cannot be read), -2 when the unit does not answer. The directory read always
    // ends with command 2.
    int FindFreeDeviceRecord();
    // Set by StopBloodPressure: the blood-pressure thread ends after its pass, running or not.
    std::atomic<bool> m_bStopBloodPressure{false};

    // At the start, unless the unit's own heart rate is read: the link to the Tombel bridge
    // ("SourceHr" 5) or to the heart-rate receiver program (4); remembered for the end.
    void StartBridgeLink();

protected:
    explicit CDocTorviTest(const char* testKindKey);

    // Commands.
    void OnStart();
    void OnUpdateStart(CCmdUI* pCmdUI);
    virtual void OnTestStart();
    void OnUpdateTestStart(CCmdUI* pCmdUI);
    void OnStop();
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnFlowZeroing();
    void OnGasZeroing();
    // A zeroing of the unit (command 9 or 5) while the test runs: the worker parks for it.
    void ZeroDuringTest(BYTE command);
    void OnUpdateRunning(CCmdUI* pCmdUI);
    void OnUpdateGasZeroing(CCmdUI* pCmdUI);
    void OnTestPhases();
    void OnUpdateTestPhases(CCmdUI* pCmdUI);
    void OnDataAverage();
    void OnInsertEvent();
    void OnUpdateInsertEvent(CCmdUI* pCmdUI);
    void OnEditEvents();
    void OnUpdateResults(CCmdUI* pCmdUI);
    void OnMakePhases();
    void OnPatientChanged();
    // Blood pressure, Borg, lactate and fatigue entered during the test (dialog 211).
    void OnSetManualValues();
    // Why the test was finished (dialog 212).
    void OnFinishTestReason();
    // "Export to txt file": the result rows with the results table's columns as a text file.
    void OnExportText();
    // "Ergometer Controlling..." of the laboratory and big-ergometer tests: the control panel.
    void OnErgometerControl();
    void OnUpdateErgometerControl(CCmdUI* pCmdUI);
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // "Finding AT/RCP": into the threshold mode, or out of it with the charts rebuilt.
    void OnFindingAtRcp();
    // The control-phase reminder, asked for by the worker and shown here.
    void OnControlPhaseReminder();

    // Question 36015 when the test holds rows: Yes deletes them, No keeps them; FALSE on Cancel.
    BOOL AskRemoveRecords();
    // The breath frames of this test carry the unit's start command as their kind.
    void SetExpectedFrameKind(BYTE kind);

private:
    std::vector<CResultsTable*> ResultsTables();
    bool LargeValueShown();
    // The averaging interval and kind chosen in dialog 130; -1 when cancelled.
    int AskAveraging();
    // Dialog 189: FALSE when the user cancelled the start.
    BOOL AskMetabolismAnalysis();
    // Checks that a coefficient lies in 0.8..1.2 and its date is recent enough; message and FALSE
    // (the document closed) otherwise.
    BOOL CheckCalibration(bool coefficientsOk, const COleDateTime& date, UINT wrongId, UINT oldId);
    std::unique_ptr<CWinThread> m_pBloodPressureThread;
    ULONGLONG m_ullTestStartTick = 0; // the monotonic clock at the measurement's start
};
