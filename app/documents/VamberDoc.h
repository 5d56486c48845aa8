// CVamberDoc: the base of every test and calibration document. It owns the test's patient, breath
// data, test conditions and phase programme, the measuring-unit driver and the crash copy; it reads
// and writes the test file, answers the commands every kind of test shares, and declares the
// operations through which the views, the child frame, the application and the acquisition drive
// each kind of test.
//
// Threads: everything runs on the interface thread except the acquisition and the crash copy's
// writer, which stores the document's objects under the application's shared lock (m_csShared).
// The interface thread reads what the acquisition appends (breath maps, rows, chart data) under that
// lock, and changes what the crash copy stores (patient, test data) under it; a save stores the
// test from the objects under the lock too, so File > Save works while a test records. The run
// flags are atomic: the acquisition thread and the frames read them.
//
// The report pages are defined a layer above, beside the grid printer (reports/VamberDocReport*.cpp
// and the other VamberDoc*.cpp there); they reach the table and the charts of the test window
// through CResultsTable and CChartPane, which the views implement.
#pragma once

#include "documents/PageKindArray.h"
#include "documents/SampleTime.h"
#include "measure/rows/NoValue.h"
#include "measure/phases/Phase.h"
#include "measure/rows/Sample.h"
#include "predict/PredictTorviParams.h"

#include "core/Array.h"
#include "core/DateTime.h"
#include "core/Geometry.h"
#include "core/Handle.h"
#include "core/Kernel.h"
#include "ipc/Messages.h"
#include "ui/Document.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <memory>
#include <vector>

class CBreathMap;
class CDC;
class CFont;
class CDtbTest;
class CDtbTestInfo;
class CPrintInfo;
class CRecord;
class CCmdUI;
class CCrashFile;
class CDlgNotice;
class CWinThread;
class CDocMailbox;
class CErgometer;
class CErgospirometer;
class CFrameWnd;
class CFullBreathMap;
class CMSFlexGrid;
class CPatientData;
class CPhaseData;
class CSingleParamMap;
class CSplitterWnd;
class CTestData;
class CView;
class CChartPane;
class CWnd;

// Hints of UpdateAllViews: bit sets that each view reads as it needs.
enum : LPARAM {
    HINT_TABLE_ROWS = 0x2,       // the table refreshes its rows
    HINT_DATA = 0x4,             // sent with HINT_TABLE_ROWS
    HINT_TABLE = 0x8,            // the table view
    HINT_TABLE_COLUMNS = 0x40,   // the table rebuilds its columns
    HINT_ONLINE = 0x200,         // the online charts repaint
    HINT_TABLE_LAST_ROW = 0x400, // the table scrolls to its last row
    HINT_NEW_BREATH = 0x800,     // the flow-volume charts take the new breath

    HINT_CHANGED = 0x6,           // rows or threshold marks changed
    HINT_AVERAGING = 0x406,       // a test opened, or its averaging changed
    HINT_NEW_ROW = 0xC06,         // a new result row during the acquisition
    HINT_EVENT_LIVE = 0x200,      // an event inserted during the acquisition
    HINT_EVENT = 0x206,           // an event inserted in a finished test, or the events edited
    HINT_SETTINGS = 0x4A,         // settings changed: the table rebuilds
    // The threshold cursor row or the table's selected row changed (m_nThresholdCursorRow,
    // m_nTableSelectedRow): the threshold charts move their cursor, the tables scroll and highlight.
    HINT_THRESHOLD_CURSOR = 0x1000,
};

// The oxygen-debt summary of a test in litres, each the no-value marker until computed. The report
// prints them as "VO2.T.SUM[L]" = B + L + R, "VO2.A.SUM[L]" = OD - R, "VE.T.SUM[L]" = B + L + R.
struct OxygenDebtSums {
    double vo2T;  // total O2 uptake
    double vo2B;  // basal share
    double vo2L;  // above rest during the exercise stages
    double vo2R;  // above rest during recovery: the oxygen debt
    double vo2OD; // oxygen deficit
    double vo2A;  // deficit minus debt
    double veT;
    double veB;
    double veL;
    double veR;
};

// A regression line of VCO2 on VO2 as the V-slope chart draws it; every coordinate is the no-value
// marker when there is no line.
struct VSlopeLine {
    double x0;
    double y0;
    double x1;
    double y1;
};

class CVamberDoc : public CDocument {
    DECLARE_DYNAMIC(CVamberDoc)
    DECLARE_MESSAGE_MAP()
public:
    ~CVamberDoc() override;
    CVamberDoc(const CVamberDoc&) = delete;
    CVamberDoc& operator=(const CVamberDoc&) = delete;

    // ---- Framework document -----------------------------------------------------------------
    // The test file: the patient, the full breath map, the test data and the phase data.
    void Serialize(CArchive& ar) override;
    // Sets the new-document flag, state bits 0 and 3 and the application's document-open flag.
    BOOL OnNewDocument() override;
    // Reads the file; on success: the patient-entered flag, state bits 3 and 5, the patient text.
    // A file that fails leaves the application's state as it was.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // The crash copy goes once the test is in its file.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Clears the document's flags and state bits, closes the document, then tells the main window
    // (202) through a handle taken before the document goes.
    void OnCloseDocument() override;
    // Message 37940 with Yes, No and Cancel when the document is modified.
    BOOL SaveModified() override;

    // ---- Report printing (reports/VamberDocReport*.cpp, VamberDocCalorimetry.cpp) ---------------
    // Every view of the test window prints through these with a report mode: 0 the whole report,
    // 1 the table, 2..5 the charts 1..4, 7..9 the threshold charts. BeginReport turns the print
    // configuration into the page list and the job's page count; PrintReportPage prints header and
    // footer and then the page of its kind; EndReport leaves the list for the next BeginReport.
    virtual void BeginReport(CDC* pDC, CPrintInfo* pInfo, int mode);
    virtual void PrintReportPage(CDC* pDC, CPrintInfo* pInfo, int mode);
    virtual void EndReport(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}
    int GetReportMode() const { return m_nReportMode; }

    // What the page list of a print job depends on.
    struct ReportPlanInput {
        int mode = 0;
        bool portrait = true;
        DWORD config = 1;        // "Print Configuration": bit 0 charts, 1 table, 2 stabilisation,
                                 // 3 summary, 4 events, 5 calorimetry, 6 comment, 7 CPET and
                                 // threshold pages, 8 extra threshold plots, 9 cardiac output
        int chartsPerPage = 2;   // 1..4
        int charts = 0;          // charts of the report (or of the one chart's report)
        int tableRows = 0;       // data rows of the results table
        bool events = false;     // the test holds an event marker
        bool calorimetry = false; // "Count calorymetry" 1
        bool phases = false;     // a projected or a real phase
        int commentPages = 1;    // pages the comment lines need
    };
    struct ReportPlan {
        CPageKindArray pages;
        int rowsPerPage = 0;
        int firstPageRows = 0;
    };
    // The page list and the table paging of a print job.
    static void PlanReport(const ReportPlanInput& in, ReportPlan& plan);

    // The report's page operations; each reads the body rectangle from pInfo->m_rectDraw and leaves
    // the device context's fonts and pens as it found them.
    // Header and footer of every page; the rectangle shrinks to the body.
    void PrintHeader(CDC* pDC, CPrintInfo* pInfo);
    // The lab's name on page 1 of the full report; the body's top moves below it.
    void PrintInstitution(CDC* pDC, CPrintInfo* pInfo);
    // The footer's ambient conditions and calibrations from y0 down, in 'font'.
    void PrintFooter(CDC* pDC, CFont& font, int y0);
    void PrintEvents(CDC* pDC, CPrintInfo* pInfo);
    // The comment lines of this page of the comment's run, under the title.
    void PrintComment(CDC* pDC, CPrintInfo* pInfo);
    // Part bit 0 the resting section, bit 1 the exercise section.
    void PrintCalorimetry(CDC* pDC, CPrintInfo* pInfo, int part);
    // A results-table page: the rows of this page of the table's run (full report) or of page p
    // (table-only report).
    void PrintTablePage(CDC* pDC, CPrintInfo* pInfo, int mode);
    // Chart number n (1-based) of the selector's views into the report box (x, y, width, height):
    // selectors 2..5 the chart views 1..4, 6 every chart but the threshold charts, 7..9 the
    // threshold charts 1..3. Nothing without such a chart.
    void PrintChartPages(CDC* pDC, int n, int x, int y, int width, int height, int selector);
    // The threshold pages' report boxes, whatever "Print color" says: plot of the first threshold
    // chart 3 with the X parameter and up to four Y parameters (the X parameter applied only with
    // 'bApply'; 'bReport' the chart's report flag), its load chart, and the V-slope chart without
    // RER. Nothing without the chart, and only a line saying so where the box would pass the body.
    void PrintAtPlot(CDC* pDC, int nParamX, int y1, int y2, int y3, int y4, int x, int y, int width, int height,
                     BOOL bApply, BOOL bReport);
    void PrintLoadChart(CDC* pDC, int x, int y, int width, int height);
    void PrintVSlopeChart(CDC* pDC, int x, int y, int width, int height);
    // Slots 0..slotCount-1 of chart page 'page' (1-based) of a body with Charts per Page slots.
    void PrintChartSlots(CDC* pDC, CPrintInfo* pInfo, int page, int selector, int slotCount);
    // Empty here; the O2/air stabilisation test and the cardiac-output test print their reports.
    virtual void PrintStabilisationPage(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}
    virtual void PrintCardiacOutputPage(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}
    // Charts of the full report: chart panes shown ("Print color" 1) or curves of the chart views
    // that are not threshold charts ("Print color" 0).
    int CountReportCharts() const;
    // The drawn curves of the selector's views ("Print color" 0 counts charts this way).
    int CountSelectorCurves(int selector) const;
    // The selector's chart views ("Print color" 1 counts charts this way).
    int CountSelectorViews(int selector) const;
    // Draws the view's whole chart into the box (x, y, w, h) of the page, with a frame and shadow.
    static void DrawViewInBox(CDC* pDC, CChartPane* view, int x, int y, int w, int h);

    // Footer lines k of a page 'width' units wide: 3 on pages wider than 400 units (more when the
    // document's print option asks for more), else 1.
    int GetFooterLines(int width);
    // How far the institution lines move the body's top: 30, 80 or 105 units.
    static int GetInstitutionHeight();
    // The page body that the header leaves on a page of w x h units.
    CRect GetReportBody(int w, int h);

    // Whether a report box from y, h high, stays within the body (an empty body: no check); if
    // not, the line saying that 'plots' plots do not fit stands at y instead.
    BOOL ReportBoxFits(CDC* pDC, const CRect& body, int y, int h, int plots);

    CPageKindArray m_pageKinds;       // the current print job's pages
    CRect m_rectReportBody;           // the body of the page being printed (empty outside a page)
    int m_nTableRowsPerPage = 0;      // rows on a full table page
    int m_nTableFirstPageRows = 0;    // rows on the first table page of the full report
    int m_nCommentLinesPerPage = 0;   // comment lines under the title on each comment page

    // ---- The document's own operations --------------------------------------------------------
    virtual CString GetPatientTitle() { return CString(); }
    // Every chart view shows the setting "Scroll Range [sek.]" and repaints.
    virtual void RedrawChartViews();
    // A chart of the test shows its time window (scroll mode), which the commands of the window's
    // width and position act on.
    bool HasChartWithTimeWindow();
    // The test data's gas calibration; FALSE when the test holds none.
    virtual BOOL GetGasCalibration(double& o2Coef, double& co2Coef, COleDateTime& date);
    virtual void ComputeTestResults() {}
    // Called by the application after the hardware and test option dialogs.
    virtual void OnSettingsChanged() {}
    // Tells the main window that the document has its frame (201 new, 212 opened), then lays the
    // frame out.
    virtual void OnInitialFrameUpdate(CFrameWnd* pFrame);
    // Called by the child frame when it closes.
    virtual void OnFrameClose() {}
    virtual void OnMeasurementAborted(void* /*pArg*/) {}
    // Disables the frames of all views (the window and its tool tips) while a measurement runs.
    virtual void StartMeasurement();
    virtual void EndMeasurement();
    // Clears the running flag and stops the measuring unit.
    virtual void AbortMeasurement();
    virtual void OnNewBreath() {}
    virtual void OnPacket() {}
    // Maximises the child frame, then the main splitter gets the table its share and every other
    // registered splitter even rows and columns.
    virtual void ArrangeViews();
    virtual void EqualizeSplitter(CSplitterWnd* pSplitter);
    virtual void ArrangeMainSplitter(CSplitterWnd* pSplitter);
    // The main splitter laid out for the threshold mode (ThresholdSplitterSizes).
    void ShowThresholdPanes(CSplitterWnd* pSplitter);
    virtual int GetPrintOption() { return 0; }
    // The document's title is the patient's name.
    virtual void UpdateTitle();
    // "Gas O2 Coef" of the gas calibration settings.
    virtual double GetGasO2Coef();
    // "Ambient Pressure Calib Gases" / "Pressure", both in whole hPa.
    virtual double GetPressureRatio();
    // Called by the application right after it created a new document.
    virtual void OnNewTest() {}
    virtual void OnTestPrepared() {}

    // ---- Acquisition ----------------------------------------------------------------------------
    // Opens the measuring unit, makes the worker (suspended), lets the kind of test start its
    // measurement, and lets the worker run once the test prepared it (204); otherwise undoes it all
    // (205). Command 32790 and the tests' start commands.
    void StartAcquisition();
    static UINT AcquisitionThreadProc(LPVOID pDoc);
    // One pass of the worker; FALSE ends it.
    virtual BOOL AcquisitionStep();
    // One frame of the unit, the device's status and the packet's own values, then the breath step
    // and the packet hook; FALSE when none came.
    virtual BOOL ReadDevicePacket();
    // Takes what the unit's driver knows of the frame just read (its status block); the documents
    // that use it copy it into m_deviceStatus.
    virtual void ReadDeviceStatus() {}
    // Completes the packet just read (m_sample) with what the document adds to each packet, before
    // it can become a breath; the driver has already given it the live heart rate, SpO2 and ECG.
    virtual void RebuildSampleArrays() {}
    // Sets the run flags and empties the breath detector map; the StartMeasurement overrides end
    // with it when all went well.
    virtual void PrepareAcquisition();
    // Stops the worker (waiting until it has ended), closes the unit and tells the main window
    // (205). FALSE when it was stopped already.
    virtual BOOL StopAcquisition();
    // The end of a test: path and title from the patient and the test's start, modified, the unit
    // released. The file is written by the save or the save prompt.
    virtual void SaveTestResult();
    // Ends the test from any thread: the worker stops after its pass and command 208 reaches this
    // document, which stops and saves.
    BOOL FinishTest();
    // The breath detection on the current packet (worker).
    void BreathStep();
    BOOL IsAcquisitionThreadRunning() const { return m_pAcquisitionThread != nullptr; }
    // From the start of the acquisition until its worker has ended: the worker appends to the
    // breath maps, the rows and the chart data (read them under m_csShared).
    bool IsAcquiring() const { return m_bRunning || IsAcquisitionThreadRunning(); }
    // Stops the worker reading before the interface thread uses the unit's port (a zeroing, a
    // command during the test): returns once the worker has parked or ended. When it did not
    // within a few seconds the user is told (36405) and the result is FALSE: the caller must not
    // use the port then. ResumePacketReading lets it read on (after a failed pause too).
    BOOL PausePacketReading();
    void ResumePacketReading();

    // ---- Splitter arithmetic (whole pixels) --------------------------------------------------
    // The main splitter's rows: row 0 nothing, the last row total * tablePercent / 100, the rows
    // between share the rest evenly. Fewer than two rows stay as they are.
    static std::vector<int> MainSplitterSizes(const std::vector<int>& current, int tablePercent);
    // Every row (or column) the integer mean of the current ones; one row stays as it is.
    static std::vector<int> EqualSizes(const std::vector<int>& current);
    // The threshold mode's main splitter: row 0 takes every row but the last, the rows between
    // get nothing, the last row keeps its size. Fewer than two rows stay as they are.
    static std::vector<int> ThresholdSplitterSizes(const std::vector<int>& current);

    // ---- Non-virtual operations -------------------------------------------------------------
    // View n in the document's order, the last view when there are fewer, null without views.
    CView* GetView(int n) const;
    // Moves the frame of view 0 out of sight (5000, 5000), keeping its size and z-order.
    void HideFrame();
    // Appends a splitter of the child frame; its index.
    int AddSplitter(CSplitterWnd* pSplitter);
    int GetSplitterCount() const { return m_splitters.GetSize(); }
    CSplitterWnd* GetSplitter(int i) const;
    // The grid of the first table view, or null.
    CMSFlexGrid* GetTableGrid() const;
    // A new time stamp from a duration in milliseconds; the caller owns it.
    static CSampleTime* MakeSampleTime(DWORD milliseconds);
    // The phase durations the rows are averaged over: the real phases when the phase data asks for
    // them and has some (else message 36013, the planned ones, and the choice cleared).
    void ApplyPhaseAveraging();
    const char* GetTestKindKey() const { return m_pszTestKind; }
    // Every view, in the document's order.
    std::vector<CView*> GetViews() const;
    // The time of result row 'row' (0 the first), read under the shared lock, for the views and
    // commands that find a row while the acquisition may append rows; FALSE when there is none.
    BOOL RowTime(long row, COleDateTime& time) const;
    // Posts a private command to this document from any thread (a new row 997, the end of the
    // test 208); it reaches this document, or nothing once the document has closed.
    BOOL PostToDocument(UINT command) const;

    // ---- The crash copy ----------------------------------------------------------------------
    // Starts crash copies of this document (CCrashFile: "C:\KELM\TORVI_TEMP.tmp", or a numbered copy
    // beside it while another test's copy is there); message 36400 and FALSE when the folder cannot
    // take the file.
    BOOL OpenCrashFile();
    // A new row: the crash copy is brought up to date by its writer, not here.
    void WriteCrashFile();
    // Stops the crash copies; the file stays (the test is not in its file yet).
    void CloseCrashFile();
    CCrashFile* GetCrashFile() const { return m_pCrashFile.get(); }
    // The notice that tells the user about the crash copies while the test goes on; null until
    // there was news.
    CDlgNotice* GetNotice() const { return m_pNotice.get(); }
    // The end of the session (the system shuts down, the program is told to end), with nobody to
    // ask: a running test ends as its stop ends it. FALSE when no test ran.
    BOOL EndRunningTest();
    // Writes the test as it stands to the crash copy and leaves the copy for the next start to
    // offer back; FALSE when it could not be written.
    BOOL KeepCrashCopy();
    // The file the document was recovered from; it goes once the test is saved or discarded.
    void SetRecoveredFrom(const CString& path) { m_strRecoveredFrom = path; }
    // The four objects in test-file form, for a crash copy: taken under the shared lock.
    std::vector<BYTE> StoreSnapshot();

    // ---- Evaluation of a test (VamberDocEvaluation.cpp, VamberDocThresholds.cpp) ---------------
    // Online parameters the evaluation reads from the rows.
    enum EvalParam { P_TIME = 1, P_HR = 4, P_VE = 6, P_RER = 7, P_VO2 = 14, P_VCO2 = 15, P_EQCO2 = 23 };
    // What the evaluation reads of one result row.
    struct EvaluationRow {
        double time = 0; // whole seconds from the start
        double hr = 0;
        double ve = 0;
        double rer = 0;
        double vo2 = 0;
        double vco2 = 0;
        double eqco2 = 0;
    };
    std::vector<EvaluationRow> GetEvaluationRows() const;

    // The time span of the exercise, s from the start: from the start of the first phase that
    // moves the patient (loaded, or on a moving belt) to the end of the last one before the
    // recovery; phase 0 when none does. False without phases.
    bool GetExerciseSpan(int& start, int& end) const;
    // The rows of the exercise span: first = -1 when no row lies after its start; without phases
    // every row.
    void GetExerciseRows(int& first, int& last) const;
    // Means of parameters 1..nParams-1 over the rest rows (removed rows included); the number of
    // rest rows, which is the first exercise row.
    int GetRestMeans(double* pMeans, int nParams) const;
    void GetRestMaxima(double* pMax, int nParams) const;
    void GetExerciseMaxima(double* pMax, int nParams) const;
    // The exercise row holding the maximum of one parameter (the later of equals), -1 when none.
    int FindExerciseMaxRow(int nParam) const;
    // Means or maxima of parameters 1..53 (54 doubles) over the last 30 s of the last exercise
    // stage, breath by breath; the means return the last row used (0 when none).
    int GetLastStageMeans(double* pMeans);
    void GetLastStageMaxima(double* pMax);
    // The oxygen-debt summary, LastStageVO2, VO2HalfTime and the 63 % time constant of VO2,
    // breath by breath. A test that did not reach its recovery keeps the values it had.
    void ComputeOxygenDebt();
    // The oxygen-debt sums of per-breath rows over the phase durations (s, rest first, recovery
    // last); false when the rows end before the recovery.
    static bool SumOxygenDebt(const std::vector<EvaluationRow>& rows, const std::vector<int>& durations,
                              OxygenDebtSums& sums);

    // Thresholds. Each search sets its mark in the breath map, or shows its message and leaves the
    // marks as they were; either way the tables refill (m_nTableRowsShown 0) and the views get
    // HINT_CHANGED. AT and RCP search breath by breath with a 12-breath window.
    void FindAT();
    void OnUpdateFindAT(CCmdUI* pCmdUI);
    void FindRCP();
    void FindAeT();
    // The best AT candidates of per-breath rows s..m-1 by the V-slope (VCO2 on VO2) and the VE on
    // VO2 criteria, and the one chosen (-1 none).
    struct ATSearch {
        int veRow = -1;
        double veScore = 0;
        int vSlopeRow = -1;
        double vSlopeScore = 0;
        int chosen = -1;
    };
    static ATSearch SearchAT(const std::vector<EvaluationRow>& rows, int s, int m);
    // The RCP candidate over per-breath rows q..last (EQCO2 slope change), -1 when none.
    struct RCPSearch {
        int row = -1;
        double score = 0;
    };
    static RCPSearch SearchRCP(const std::vector<EvaluationRow>& rows, int q, int last);

    // The threshold mode of the test window: the threshold charts take the upper part, AT, RCP and
    // AeT are searched, the tables mark their headers (they read m_bThresholdMode).
    void EnterThresholdMode();
    void LeaveThresholdMode();
    // The threshold cursor at the first row at or after t (the charts' cursor); the tables select
    // that row too when it lies within the exercise.
    void SetThresholdCursor(double t);
    void SelectTableRowAtTime(double t);
    // The tables drop their selection and restore their colours.
    void RepaintTableMarks();
    // The V-slope chart's two lines: fitted over the exercise rows up to row nRow, and from row
    // nRow to the last exercise row. Outputs untouched for an empty map; no line (no-value marker) when nRow is not
    // after the first exercise row or the line is flat.
    void GetVSlopeLineFromStart(double* x0, double* y0, double* x1, double* y1, int nRow) const;
    void GetVSlopeLineFromRow(double* x0, double* y0, double* x1, double* y1, int nRow) const;
    // The end points of VCO2 = a + b VO2 as the chart draws it: from its crossing of an axis to the
    // exercise's greatest VO2 or VCO2. No line (no-value marker) for b = 0.
    static VSlopeLine VSlopeEndPoints(double a, double b, double maxVO2, double maxVCO2);

    // ---- Calorimetry and BMR (VamberDocEnergy.cpp) ----------------------------------------------
    static constexpr int PhaseMeanCount = 53;
    // Indirect calorimetry of phase 0 and phase 1: 1 done, -1 no phases, -2 phase too short, -3 RER
    // not steady long enough, -4 no caloric equivalent of the mean RER.
    int ComputeRestEnergy();
    int ComputeExerciseEnergy();
    // The minute-ventilation method: 1 done, -1 no phases, -2 phase too short.
    int ComputeRestEnergyFromVE();
    int ComputeExerciseEnergyFromVE();
    // Both energies by the test's calorimetry method into the energy members and result codes.
    void ComputeEnergy();
    // Seconds from the start of phase nPhase during which RER stays steady.
    int FindSteadyRerTime(int nPhase, BOOL bReal);
    void ComputeRestPhaseMeans(int start, int end, BOOL bReal);
    void ComputeExercisePhaseMeans(int start, int end, BOOL bReal);
    // Predicted BMR in kcal/day: 1 Harris-Benedict, 2 weight only, 3 Mifflin-St Jeor; -1 otherwise.
    double GetBMR(int nFormula) const;
    // 27 values of two energy rates per minute: per minute, hour, day; per kg; per m2 of DuBois
    // body surface; and the ratios in %.
    void ComputeEnergyTable(double e1, double e2, double* pOut) const;

    // ---- The measuring unit's test memory (VamberDocDevice.cpp) ---------------------------------
    static constexpr int MemoryRecords = 10;
    enum MemoryRecordState { RECORD_UNKNOWN = -1, RECORD_FREE = 0, RECORD_USED = 1 };
    // The state of every record; FALSE when the unit's port cannot be opened (message 20252) or a
    // command went unanswered. The unit is left out of directory mode either way.
    BOOL ReadMemoryDirectory(int states[MemoryRecords]);
    // The first free record; -1 when none is free, -2 when the directory cannot be read.
    int FindFreeRecord();
    // Erases the unit's memory after asking (the tests it holds, then Yes/No); TRUE when the caller
    // may go on. With 'always' FALSE an empty memory passes silently; with TRUE the erase is asked
    // for even so. Declined, nothing is sent; "erased" is said only when the unit reports the erase.
    BOOL ClearDeviceMemory(BOOL always);
    // The measuring-unit driver's settings hooks: the gas correction (pressure ratio, O2 and CO2
    // coefficients), then the analyser mode and the O2 divider. The measuring unit takes none of
    // them; a test whose device does overrides them.
    virtual void SendLoadSettings();
    virtual void SendErgometerSettings();

    // ---- Spirometry values, predicted values, the patient database (VamberDocDatabase.cpp) -----
    // The spirometry value the predicted values use (the no-value marker when the test holds none),
    // whether the test runs on a bicycle ergometer, and whether gases are measured.
    // The patient's last spirometry values (the ".prm" file in the patient's folder) into the test
    // data; FALSE when there is no such file or it cannot be read.
    virtual BOOL LoadBVParams();
    // The spirometry values measured more than 30 days before now, in a message.
    void WarnOldBVParams();
    // The text of that message; empty when no value is older than 30 days.
    static CString OldBVParamsText(const CSingleParamMap& values, const COleDateTime& now);
    // The patient's parameter file: "<patient's folder>\Last First.prm", empty when the patient has no
    // folder or the name would lead outside the results folder.
    CString GetBVParamsPath() const;
    // The texts of dialog "Spirometry parameters" (name, value, date per entry) and of dialog
    // "Predicts" (name, nominal value, thresholds per item that has a value); every entry.
    static std::vector<CString> BVParamTexts(const CSingleParamMap& values);
    static std::vector<CString> PredictTexts(const CPredictTorviParams& predicts);
    // Commands "Last BV Params..." and "Show Predicts...".
    void OnLastBVParams();
    void OnShowPredicts();
    void GetPredictInputs(double& spiroValue, int& bicycle, int& gas) const;
    void ComputePredictedValues();
    // The test's ambient conditions and predicted-value inputs, for the patient database.
    virtual void GetTestInfoForDatabase(CDtbTestInfo& info);
    // One value sent to the patient database.
    struct DatabaseParam {
        CString name;
        double value;
    };
    // The values of a test for the patient database from its rest means, exercise maxima and rest
    // maxima (ONLINE_PARAM_COUNT each), its MVV and its predicted heart rate (each the no-value
    // marker when unknown).
    static std::vector<DatabaseParam> DatabaseParams(const double* restMeans, const double* exerciseMax,
                                                     const double* restMax, double mvv, double predictedHR);
    // The name of database entry k (0..29) in the interface language: its string up to the last
    // "(", without the blank before it.
    static CString DatabaseParamName(int k);
    // The log of the values sent: one line "name   value" each.
    static CString DatabaseLog(const std::vector<DatabaseParam>& params);
    // The test as the patient database takes it (the caller's to delete); null without a patient.
    // The values sent are logged in "C:\KELM\testBazy.LOG".
    CDtbTest* BuildDatabaseTest();
    // Hands the test to the patient-database program (opening it afterwards when asked); FALSE when
    // the database is not installed or the save failed.
    BOOL SaveToDatabase(BOOL openDatabase);
    void OnSaveToDatabase() { SaveToDatabase(FALSE); }
    void OnSaveToDatabaseAndOpen() { SaveToDatabase(TRUE); }
    void OnUpdateSaveToDatabase(CCmdUI* pCmdUI);

    // ---- Report pages of the test's summary (reports/VamberDocCpetReport.cpp,
    // VamberDocSummaryTables.cpp, VamberDocAtPages.cpp) ---------------------------------------------
    // Each prints into the print information's drawing rectangle below the page header and moves
    // its top down past what it printed. 'part' bit 0 prints the first half, bit 1 the second.
    // The CPET report: title, finish reason and spirometry table, then the CPET parameter table.
    virtual void PrintCpetReport(CDC* pDC, CPrintInfo* pInfo, int part);
    // The rest, VO2max, AT and RCP rows of the results table; then the oxygen debt, the O2
    // kinetics, the load chart and the phase programme's name.
    virtual void PrintSummaryTables(CDC* pDC, CPrintInfo* pInfo, int part);
    // The threshold pages: nine small plots; the V-slope and dual-criteria charts with the values
    // at the AT; the extra plots one under the other.
    virtual void PrintAtPlotPage(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintAtViews(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintExtraAtPlotPage(CDC* pDC, CPrintInfo* pInfo);
    // The name of parameter 'index' of the spirometry program's test template 'testId'; null when
    // there is no such template or parameter.
    static const char* SpiroParamName(const char* testId, int index);
    // The patient's MVV: the spirometry program's, else 40 x its FEV1; the no-value marker when the
    // test holds neither.
    double GetMVV() const;
    // The share of the MVV left unused at peak ventilation, in %; negative when the peak VE exceeds
    // the MVV. The no-value marker without an MVV or a peak VE.
    static double BreathingReserve(double mvv, double vePeak);
    // A report box of a threshold plot page: plot 'plot' of the report plot list at (x, y).
    struct ReportBox {
        int plot;
        int x, y, width, height;
        bool operator==(const ReportBox&) const = default;
    };
    // Where the chosen plots of a selection string ('1' chooses plot i) stand in the page body
    // below the title: three 200-unit plots to a row (on landscape paper each a third of the
    // height), or the extra plots of the full width one under the other.
    static std::vector<ReportBox> NinePlotBoxes(const CString& selection, const CRect& body, bool portrait);
    static std::vector<ReportBox> ExtraPlotBoxes(const CString& selection, const CRect& body);
    // The number of '1's in the whole extra-plot selection (characters past the plot list count).
    static int ExtraPlotCount(const CString& selection);
    // The boxes' plots, as far as they fit the body.
    void PrintAtPlots(CDC* pDC, const CRect& body, const std::vector<ReportBox>& boxes);
    // The AT table of the AT views page beside the charts, from y1; the AT mark must be set.
    void PrintAtValues(CDC* pDC, CFont& bold20, CFont& bold15, int y1);
    // The AT and RCP rows that the results table shows (its m_nAtRow, m_nRcpRow; the last table
    // view decides); -1 each without a table view.
    void GetTableThresholdRows(int& atRow, int& rcpRow) const;

    // ---- Evaluation results -------------------------------------------------------------------
    OxygenDebtSums m_oxygenDebt{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE,
                                NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    double m_dLastStageVO2 = 0.0;   // L/min: mean VO2 of the last 30 s of the last stage
    int m_nVO2HalfTime = 0;         // s: recovery half-time of VO2
    int m_nVO2TimeConstant = -1;    // s: 63 % time constant of VO2; not computed (negative)
    // Set by the automatic threshold search; a threshold marked by hand from a chart clears it.
    int m_nAutoThresholdSearch = 0;
    int m_nThresholdCursorRow = -1; // the threshold charts' cursor row
    int m_nTableSelectedRow = -1;   // the row the tables scroll to and highlight; -1 none
    VSlopeLine m_vSlopeFromStart{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE}; // at the cursor row
    VSlopeLine m_vSlopeFromRow{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    // Energy rates of phase 0 and phase 1, -1 until computed; kcal/min by indirect calorimetry,
    // O2 uptake in L/min by the minute-ventilation method (m_nEnergyUnit says which).
    enum EnergyUnit { ENERGY_KCAL_PER_MIN = 0, ENERGY_O2_L_PER_MIN = 1 };
    double m_dRestEnergy = -1.0;
    double m_dExerciseEnergy = -1.0;
    int m_nEnergyUnit = ENERGY_KCAL_PER_MIN;
    double m_adRestPhaseMeans[PhaseMeanCount] = {};
    double m_adExercisePhaseMeans[PhaseMeanCount] = {};

    // ---- Members ------------------------------------------------------------------------------
    CPatientData* m_pPatient = nullptr;          // owned; null until created or loaded
    CFullBreathMap* m_pFullBreathMap = nullptr;  // owned
    CTestData* m_pTestData = nullptr;            // owned
    CErgometer* m_pErgometerOld = nullptr;       // owned; only from a file of the old layout
    CPhaseData* m_pPhaseData = nullptr;          // owned
    int m_nTableRowsShown = 0;                   // result rows already in the table views
    CPredictTorviParams m_predictParams;
    double m_dBTPS = 1.0;
    double m_dHalfBTPS = 1.0;
    CErgospirometer* m_pErgospirometer = nullptr; // owned
    CString m_strPatient = "TorviTest";
    CWnd* m_pMainWnd = nullptr;
    HWND m_hMainWnd = nullptr; // every private command of the document goes here
    int m_bPatientEntered = 0;
    BYTE m_bNewDocument = 0;
    std::atomic<BYTE> m_bRunning{0};
    std::atomic<BYTE> m_bPaused{0};
    std::atomic<BYTE> m_bNewBreath{0};
    BYTE m_bBreathDetection = 0;
    std::atomic<BYTE> m_bStopping{0};
    int m_nMeanVolumeBreaths = 0;
    double m_dMeanExpVolume = 0.0;
    double m_dMeanExpVolume2 = 0.0;
    HANDLE m_hAcquisitionThread = nullptr; // the worker's handle while it exists
    CBreathMap* m_pBreathMap = nullptr; // owned; the breaths the acquisition detects
    CSample m_sample;                   // the packet read last
    // Values of the driver's status block (CErgospirometer::kStatusValues).
    static constexpr int kStatusValues = 20;
    LONG m_deviceStatus[kStatusValues] = {}; // the status block as the document last read it
    int m_bThresholdMode = 0;        // 1 while the threshold mode lasts
    int m_nRestEnergyResult = 0;     // the codes of ComputeRestEnergy..., 0 until computed
    int m_nExerciseEnergyResult = 0;

protected:
    // Reads the settings the document keeps (BTPS factors) and takes the main window.
    explicit CVamberDoc(const char* testKindKey);
    void DeleteContents() override {}
    // A file in neither layout: message 36021; other failures name the file and the cause.
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving) override;
    // Sends a private command to the main window (WM_COMMAND, lParam 0).
    void SendToMainWindow(UINT command) const;
    // Removes the crash copy and the recovered file: the test is in its file or was discarded.
    void DropCrashCopies();
    // Stops a worker that still runs and waits until it has ended.
    void EndAcquisitionThread();
    // The crash copy's writer of this document, made on first use.
    CCrashFile& CrashFile();
    // The writer's news (ID_DOC_CRASH_COPY_CHANGED): the copies fail, or are written again.
    void OnCrashCopyChanged();

    // Commands.
    void OnPatient();
    void OnUpdateFileOpen(CCmdUI* pCmdUI);
    void OnEcgParameters();
    void OnBmrConfiguration();
    void OnComment();
    void OnDefaultRangeX();
    void OnUpdateDefaultRangeX(CCmdUI* pCmdUI);
    void OnRemoveAT();
    void OnUpdateRemoveAT(CCmdUI* pCmdUI);
    void OnRemoveRCP();
    void OnUpdateRemoveRCP(CCmdUI* pCmdUI);
    void OnRemoveAeT();
    void OnUpdateRemoveAeT(CCmdUI* pCmdUI);
    // "Parameters in Table..." and "Print Table": every table view of the document.
    void OnTableParameters();
    void OnPrintTable();
    // "Finding AT/RCP" of the exercise tests: enabled for a finished test with phases, checked in
    // threshold mode.
    void OnUpdateFindingAtRcp(CCmdUI* pCmdUI);
    void OnNewRow();
    void OnTestStartCommand() { StartAcquisition(); }
    void OnFinishTest();
    void OnAcquisitionAborted();

    const char* m_pszTestKind;

private:
    // The phases of the evaluation: the real ones when at least n were run, else the programmed
    // ones when at least n, else none.
    std::vector<CPhase> PhasesWithAtLeast(int n) const;
    // Row r is skipped as removed by the user (per-breath rows only).
    bool IsRemovedRow(int r) const;
    // Where a threshold search on the per-breath rows found its threshold: its time and the window
    // that the map's own row at or after it must lie in; or why nothing was found (a message id),
    // and the message for a row outside the window.
    struct BreathThreshold {
        UINT failure = 0;
        UINT missing = 0;
        double time = 0;
        double rerLow = -HUGE_VAL;
        double rerHigh = HUGE_VAL;
        double fromTime = -HUGE_VAL;
        double toTime = HUGE_VAL;
    };
    BreathThreshold LocateAT(const std::vector<EvaluationRow>& rows) const;
    BreathThreshold LocateRCP(const std::vector<EvaluationRow>& rows) const;
    // Runs 'locate' on the per-breath rows (12-breath window) and marks the first of the map's own
    // rows at or after the time found; the message of the search otherwise.
    void MarkBreathThreshold(BreathThreshold (CVamberDoc::*locate)(const std::vector<EvaluationRow>&) const,
                             DWORD& flag, LONG& index, CRecord& record);
    // The end of a threshold operation: the tables refill from the first row, the views redraw.
    void EndThresholdOperation();
    // Sets one threshold mark at row r (a copy of the row, its set flag): modified.
    void SetMark(DWORD& flag, LONG& index, CRecord& record, int r);
    // Means or maxima over the rows of the last stage; the last row used.
    int LastStageValues(double* pOut, bool means);
    // The 63 % time constant of the O2 uptake's rise to the last stage's, s from the start of the
    // exercise, over the rows up to the last stage's last row; -1 when it cannot be told.
    int VO2TimeConstant(int lastStageRow) const;
    // The V-slope line fitted over rows from..to, with its end points within the exercise maxima.
    VSlopeLine VSlopeLineOver(int from, int to) const;
    // A V-slope line into the four outputs: over all exercise rows, or from nRow (fromRow).
    void PutVSlopeLine(double* x0, double* y0, double* x1, double* y1, int nRow, bool fromRow) const;
    // The two lines at the cursor row into m_vSlopeFromStart and m_vSlopeFromRow.
    void UpdateVSlopeLines();
    // The energy of phase 0 (rest) or 1 by indirect calorimetry or the minute-ventilation method.
    int ComputePhaseEnergy(int phase, bool indirect, double& energy);
    // The test's barometric pressure in mmHg: its ambient conditions', else its rows'.
    double PressureMmHg() const;
    // The 53 phase means over rows start+180..end, element 1 the duration of 'phase'.
    void ComputePhaseMeans(double* pMeans, int phase, int start, int end, BOOL bReal);
    // No recalculation of rows while an acquisition appends them.
    static bool AcquisitionRuns();

    // One mark of the breath map (AT, RCP or AeT) cleared: modified, table refilled, views told.
    void RemoveMark(DWORD& flag, LONG& index);
    void LoadTestFile(CArchive& ar);
    void StoreTestFile(CArchive& ar) const;

    CObArray m_splitters; // not owned
    std::unique_ptr<CCrashFile> m_pCrashFile;
    std::unique_ptr<CDlgNotice> m_pNotice; // what the user must see while the test goes on
    std::unique_ptr<CDocMailbox> m_pMailbox;
    std::unique_ptr<CWinThread> m_pAcquisitionThread; // joined by the stop
    CString m_strRecoveredFrom;
    bool m_bWrongLayout = false; // the file read last fitted neither layout
    int m_nReportMode = 0;
    // The worker's side of the pause: true when it parks for this step.
    bool ParkIfPaused();
    void SetOffTheLine();
    std::mutex m_parkLock; // the pause flag against the worker's look at it
    // Set while no worker reads the unit's line (parked, ended, or none started yet).
    HANDLE m_hOffTheLine = CreateEvent(nullptr, TRUE, TRUE, nullptr);
};
