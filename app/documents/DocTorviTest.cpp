/*
 * Carries an exercise test from the opening of its document to its evaluated results. OnStart asks
 * its questions, readies the outside sources and starts the acquisition; OnPacket then turns each
 * new breath into rows of m_pFullBreathMap, appends them to m_chartData and posts ID_DOC_NEW_ROW
 * to the interface. PrepareAcquisition opens a control phase, whose rows OnTestStart deletes
 * before the test proper, and SaveTestResult cuts the rows by the phases as run and computes the
 * results. The bits of theApp().m_nState decide which commands are enabled. A worker thread feeds
 * the rows, so theApp().m_csShared guards the data it shares with the interface thread.
 */
#include "documents/DocTorviTest.h"

#include "documents/BridgeLinks.h"
#include "documents/ChartPane.h"
#include "documents/ResultsTable.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/BloodManometer.h"
#include "measure/rows/BreathMap.h"
#include "measure/ergometers/Ergometer.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/NoValue.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"
#include "documents/dialogs/DlgAverageResultsInTable.h"
#include "documents/dialogs/DlgFinishTestReason.h"
#include "documents/dialogs/DlgMetabolismAnalyse.h"
#include "documents/dialogs/DlgSPBDPBBorg.h"

#include "BridgeMessages.h"
#include "core/Clock.h"
#include "core/WinStyles.h"
#include "framework/ServerApp.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"
#include "ui/MSFlexGrid.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Gives run-time type information but no run-time creation, because the constructor needs a test
// kind key.
IMPLEMENT_DYNAMIC(CDocTorviTest, CVamberDoc)

BEGIN_MESSAGE_MAP(CDocTorviTest, CVamberDoc)
    ON_COMMAND(ID_TEST_START, OnStart)
    ON_UPDATE_COMMAND_UI(ID_TEST_START, OnUpdateStart)
    ON_COMMAND(ID_TEST_TEST_START, OnTestStart)
    ON_UPDATE_COMMAND_UI(ID_TEST_TEST_START, OnUpdateTestStart)
    ON_COMMAND(ID_TEST_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_TEST_STOP, OnUpdateStop)
    ON_COMMAND(ID_TEST_FLOW_ZEROING, OnFlowZeroing)
    ON_UPDATE_COMMAND_UI(ID_TEST_FLOW_ZEROING, OnUpdateRunning)
    ON_COMMAND(ID_TEST_GAS_ZEROING, OnGasZeroing)
    ON_UPDATE_COMMAND_UI(ID_TEST_GAS_ZEROING, OnUpdateGasZeroing)
    ON_COMMAND(ID_TEST_PHASES, OnTestPhases)
    ON_UPDATE_COMMAND_UI(ID_TEST_PHASES, OnUpdateTestPhases)
    ON_COMMAND(ID_TEST_DATA_AVERAGE, OnDataAverage)
    ON_COMMAND(ID_TEST_INSERT_EVENT, OnInsertEvent)
    ON_UPDATE_COMMAND_UI(ID_TEST_INSERT_EVENT, OnUpdateInsertEvent)
    ON_COMMAND(ID_TEST_EDIT_EVENTS, OnEditEvents)
    ON_UPDATE_COMMAND_UI(ID_TEST_EDIT_EVENTS, OnUpdateResults)
    ON_COMMAND(ID_TEST_MAKE_PHASES, OnMakePhases)
    ON_UPDATE_COMMAND_UI(ID_TEST_MAKE_PHASES, OnUpdateResults)
    ON_COMMAND(ID_DOC_PATIENT_CHANGED, OnPatientChanged)
    ON_COMMAND(ID_TEST_MANUAL_VALUES, OnSetManualValues)
    ON_UPDATE_COMMAND_UI(ID_TEST_MANUAL_VALUES, OnUpdateRunning)
    ON_COMMAND(ID_TEST_FINISH_REASON, OnFinishTestReason)
    ON_COMMAND(ID_EXPORT_TEXT, OnExportText)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_TEXT, OnUpdateResults)
    ON_COMMAND(ID_DOC_CONTROL_REMINDER, OnControlPhaseReminder)
    ON_COMMAND(ID_DOC_SYNCHRO_CHARTS, OnSynchroCharts)
    ON_UPDATE_COMMAND_UI(ID_DOC_SYNCHRO_CHARTS, OnUpdateSynchroChartsToTable)
    ON_COMMAND(ID_DOC_FINDING_AT_RCP, OnFindingAtRcp)
    ON_UPDATE_COMMAND_UI(ID_DOC_FINDING_AT_RCP, OnUpdateFindingAtRcp)
    ON_COMMAND(ID_DOC_RECALC_CALORIMETRY, OnRecalcCalorimetry)
    ON_UPDATE_COMMAND_UI(ID_DOC_RECALC_CALORIMETRY, OnUpdateSynchroCharts)
    ON_COMMAND(ID_DOC_WINDOW_WITH_PARAM, OnWindowWithParam)
    ON_UPDATE_COMMAND_UI(ID_DOC_WINDOW_WITH_PARAM, OnUpdateWindowWithParam)
END_MESSAGE_MAP()

namespace {

// The "SourceHr" values of the heart rate taken from an outside program.
constexpr int kHeartRateFromVentra = 4;
constexpr int kHeartRateFromTombel = 5;

constexpr double HalfSecondInDays = 1.0 / 172800.0;
constexpr double CoefficientMin = 0.8;
constexpr double CoefficientMax = 1.2;
constexpr int MaxCalibrationHours = 24;
// A marker, not a length in seconds: SetAveraging replaces it with the length of the first phase
// and sets m_bPhaseAveraging.
constexpr int EveryPhase = 99999;
constexpr DWORD StopDeviceDelayMs = 200;
constexpr int OximetryProgram = 1;
constexpr int OximetryParams = 19922946;
constexpr int ShowMinimised = 6;

// Both limits count as good, so exactly 0.8 and 1.2 pass; a NaN fails the comparisons and is
// rejected.
bool CoefficientOk(double c) { return c >= CoefficientMin && c <= CoefficientMax; }

} // namespace

// The three flow-volume values start as NO_VALUE, so that a value not yet there differs from a
// real zero.
CDocTorviTest::CDocTorviTest(const char* testKindKey)
    : CVamberDoc(testKindKey), m_dFlowVolumeIC(NO_VALUE), m_dFlowVolumeTLC(NO_VALUE), m_dFlowVolumeERV(NO_VALUE)
{
    m_bBreathDetection = 1;
    theApp().m_pOximetryServer = nullptr;
}

CDocTorviTest::~CDocTorviTest()
{
    // Either member alone is reason enough to stop, since the thread and the manometer are
    // separate objects and one can exist without the other.
    if (m_pBloodPressureThread || m_pBloodManometer)
        StopBloodPressure();
    CVamberApp& app = theApp();
    delete app.m_pOximetryServer;
    // The pointer belongs to the application and outlives this document, so it must not keep the
    // deleted address: OnStart deletes whatever it finds there.
    app.m_pOximetryServer = nullptr;
}

// ------------------------------------------------------------------------------------- lifecycle

BOOL CDocTorviTest::OnNewDocument()
{
    CVamberApp& app = theApp();
    // Without a current patient no document is made; checked before the base class sets anything
    // up.
    if (!app.m_pPatient) {
        MsgBox(IDS_NO_PATIENT, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!CVamberDoc::OnNewDocument())
        return FALSE;
    // Counted only once the base class has succeeded; OnCloseDocument takes the count back.
    ++app.m_nOpenTests;
    delete m_pPatient;
    // The document works on its own copy of the patient. Later changes of the application's
    // patient reach it through OnPatientChanged.
    m_pPatient = new CPatientData(*app.m_pPatient);
    // The copied patient may carry no test info, and the next lines write through that pointer.
    if (!m_pPatient->GetTestInfo())
        m_pPatient->SetTestInfo(new CTestInfo);
    m_pPatient->GetTestInfo()->m_strTestKind = m_pszTestKind;
    m_pPatient->GetTestInfo()->m_testDate = COleDateTime::GetCurrentTime();
    app.m_bPhasesDefined = FALSE;
    return TRUE;
}

BOOL CDocTorviTest::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CVamberDoc::OnOpenDocument(lpszPathName))
        return FALSE;
    CVamberApp& app = theApp();
    ++app.m_nOpenTests;
    // Here the patient travels the other way, from the file to the application, again as a copy so
    // that the document keeps its own object. A file without a patient leaves the application with
    // none.
    app.SetPatient(m_pPatient ? new CPatientData(*m_pPatient) : nullptr);
    app.m_bPhasesDefined = m_pPhaseData->GetProjectedCount() > 0;
    // The chart data is filled before the views are told to update, so that they find the records
    // of the opened test.
    UpdateChartData();
    UpdateAllViews(nullptr, HINT_AVERAGING);
    return TRUE;
}

void CDocTorviTest::OnCloseDocument()
{
    CVamberApp& app = theApp();
    // The count stops at zero, so a close that no successful opening preceded cannot drive it
    // negative.
    if (app.m_nOpenTests > 0)
        --app.m_nOpenTests;
    // Comes last because MFC's close normally deletes the document: no member may be touched after
    // it.
    CVamberDoc::OnCloseDocument();
}

CString CDocTorviTest::GetPatientTitle()
{
    return m_pPatient && m_pPatient->Valid() ? m_pPatient->GetName() : CString();
}

void CDocTorviTest::OnNewTest()
{
    if (!CheckVolumeCalibration())
        return; // the document is gone
    CVamberApp& app = theApp();
    // With bit 0x2 of the application type the gas calibration is not checked; OnUpdateGasZeroing
    // disables gas zeroing for the same bit. A failed check has closed the document, hence the
    // immediate return.
    if (!(app.m_nAplicationType & 0x2) && !CheckCalibrations())
        return;
    OnTestPrepared();
    m_pTestData->SetTestDate(COleDateTime::GetCurrentTime());
    // The warning about old parameters makes sense only when some were loaded, so a failed load
    // skips it.
    if (app.m_nReadBVParams && LoadBVParams())
        WarnOldBVParams();
    ComputePredictedValues();
    app.SerialSettings(TRUE);
    app.RebuildEcgSelection();
    // The window shows the settings just loaded: the charts' parameters (the threshold charts keep
    // what the evaluation sets them up with), the table's columns.
    for (CView* view : GetViews()) {
        if (auto* chart = dynamic_cast<CChartPane*>(view); chart && !chart->IsThresholdChart())
            chart->ReloadSettings();
        else if (auto* table = dynamic_cast<CResultsTable*>(view))
            table->ReloadSettings();
    }
}

// Dates count in days, so the difference is multiplied by 24 and cut to whole hours: 1.5 days give
// 36. A date in the future gives a negative number, which never counts as too old.
int CDocTorviTest::HoursSince(const COleDateTime& date, const COleDateTime& now)
{
    return int(std::trunc((DATE(now) - DATE(date)) * 24.0 + HalfSecondInDays));
}

// A wrong coefficient is reported before an old date, and only one message is shown. The age is
// not checked for the service user or for a date that is not valid. Because whole hours are
// compared, a calibration of 24 h 59 min counts as 24 and passes, while one of 25 hours fails.
BOOL CDocTorviTest::CheckCalibration(bool coefficientsOk, const COleDateTime& date, UINT wrongId, UINT oldId)
{
    UINT failed = 0;
    if (!coefficientsOk)
        failed = wrongId;
    else if (theApp().m_nUserLevel != USER_LEVEL_SERVICE && date.GetStatus() == COleDateTime::valid &&
             HoursSince(date, COleDateTime::GetCurrentTime()) > MaxCalibrationHours)
        failed = oldId;
    if (!failed)
        return TRUE;
    AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
    // Closing may destroy this object, so a caller that gets FALSE must return without using the
    // document again.
    OnCloseDocument();
    return FALSE;
}

BOOL CDocTorviTest::CheckVolumeCalibration()
{
    CVamberApp& app = theApp();
    return CheckCalibration(CoefficientOk(app.m_dVolumeCoefEx), app.m_dateCalibSpiro, IDS_VOLUME_COEF_WRONG,
                            IDS_VOLUME_CALIBRATION_OLD);
}

BOOL CDocTorviTest::CheckCalibrations()
{
    CVamberApp& app = theApp();
    // Both gas coefficients must lie within the limits, while a single date covers the two.
    return CheckCalibration(CoefficientOk(app.m_dGasO2Coef) && CoefficientOk(app.m_dGasCO2Coef), app.m_dateCalibGas,
                            IDS_GAS_COEF_WRONG, IDS_GAS_CALIBRATION_OLD);
}

// Hands the ambient values and calibrations in force to the test data. OnNewTest calls it after
// the checks, so on that path a volume coefficient outside the limits does not get here. The O2
// coefficient comes from GetGasO2Coef, unlike the others, which are read from the application
// directly.
void CDocTorviTest::OnTestPrepared()
{
    CVamberApp& app = theApp();
    m_pTestData->SetAmbient(SHORT(app.m_nTemperature), WORD(app.m_nPressure), WORD(app.m_nHumidity), app.m_dateAmbient);
    m_pTestData->SetSpiroCalib(app.m_dVolumeCoefEx, app.m_dateCalibSpiro);
    m_pTestData->SetGasCalib(GetGasO2Coef(), app.m_dGasCO2Coef, app.m_dateCalibGas);
}

// ----------------------------------------------------------------------------------- acquisition

void CDocTorviTest::StartMeasurement()
{
    CVamberApp& app = theApp();
    // Nothing records volumes through a coefficient that was never calibrated.
    if (!CoefficientOk(app.m_dVolumeCoefEx)) {
        AfxMessageBox(IDS_VOLUME_COEF_WRONG, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Worked out again at the start, since phases may have been defined after the document was
    // made or opened.
    app.m_bPhasesDefined = m_pPhaseData->GetProjectedCount() > 0;
    CVamberDoc::StartMeasurement();
    SetAveraging(app.m_nTestViewStep);
    // Two clocks are kept: the date and time of the start, and a tick count from which OnPacket
    // measures elapsed minutes.
    m_testStart = COleDateTime::GetCurrentTime();
    m_ullTestStartTick = GetTickCount64();
    // The first reminder falls due after one full step: with a step of 5 they come at 5, 10, 15
    // minutes.
    m_nNextControlPhaseWarning = m_nControlPhaseWarningStep;
}

// Sends the stop command twice, 200 ms apart, and blocks the caller meanwhile. The result is that
// of the final purge of the line; the two sends are not checked. The unit object must exist.
BOOL CDocTorviTest::StopDevice()
{
    m_pErgospirometer->SendCommand(UNIT_CMD_STOP);
    Sleep(StopDeviceDelayMs);
    m_pErgospirometer->SendCommand(UNIT_CMD_STOP);
    return m_pErgospirometer->Purge();
}

void CDocTorviTest::PrepareAcquisition()
{
    // The base class goes first, so that the frame kind, the state bits and the conditions set
    // below are the ones that stay.
    CVamberDoc::PrepareAcquisition();
    SetExpectedFrameKind(UNIT_CMD_START_CABLE);
    CVamberApp& app = theApp();
    // An acquisition begins in its control phase; OnTestStart clears that bit alone, and the
    // acquisition bit stays set.
    app.m_nState |= VS_ACQUISITION | VS_CONTROL_PHASE;
    // Without a patient the weight and the height are passed as 0.
    m_pFullBreathMap->SetConditions(SHORT(app.m_nPressure), SHORT(app.m_nTemperature),
                                    m_pPatient ? m_pPatient->m_dWeight : 0.0,
                                    SHORT(m_pPatient ? m_pPatient->m_nHeight : 0));
    // A failed start is followed by a stop, to clear away what the start may have left behind.
    if (app.m_nReadBloodPress && !StartBloodPressure())
        StopBloodPressure();
}

// Changes only the smallest volume and the frame kind: the criteria are read, altered and written
// back whole, so the other limits stay as they were.
void CDocTorviTest::SetExpectedFrameKind(BYTE kind)
{
    CBreathCriteria criteria = m_pBreathMap->GetCriteria();
    criteria.volume.min = 0.01;
    criteria.kind = kind;
    m_pBreathMap->SetCriteria(criteria);
}

// Whole seconds, cut and not rounded: a sample that starts at 59.9 s counts as second 59 when its
// phase is looked up.
int CDocTorviTest::PacketSeconds() const { return int(m_sample.GetStartSeconds()); }

void CDocTorviTest::UpdateLoadFromPhases()
{
    // Bit 0x1 of the load source means that the load is taken from the phases; without it the
    // ergometer state in the map is left alone.
    if (!(theApp().m_nLoadSource & 0x1))
        return;
    int load = 0;
    double speed = 0.0, slope = 0.0;
    m_pPhaseData->GetCurrentValues(&load, &speed, &slope);
    // A negative load is raised to 0 first, because as a WORD it would wrap: -1 would become
    // 65535.
    m_pFullBreathMap->SetErgometerState(WORD(std::max(0, load)), speed, slope);
}

void CDocTorviTest::OnPacket()
{
    // Packets that complete no breath end here, so the reminder, the rows and the automatic stop
    // are dealt with once per breath.
    if (!m_bNewBreath)
        return;
    CVamberApp& app = theApp();
    // Read once, so that the reminder and the status text below agree for the whole packet.
    const bool controlPhase = app.m_nState & VS_CONTROL_PHASE;
    if (controlPhase) {
        // Minutes on the monotonic clock: a test across midnight counts on.
        const int minutes = int((GetTickCount64() - m_ullTestStartTick) / 60000);
        // Full minutes only: 299999 ms are still 4 minutes, 300000 ms are 5.
        if (minutes >= m_nNextControlPhaseWarning) {
            // Shown by the interface thread; the worker reads on.
            PostToDocument(ID_DOC_CONTROL_REMINDER);
            // Advanced from the due time and not from the current minute, so that late breaths do
            // not shift the later reminders.
            m_nNextControlPhaseWarning += m_nControlPhaseWarningStep;
        }
    }
    UpdateLoadFromPhases();
    // When the sample brings a new row, the chart data takes it before the message is posted, so
    // that the interface finds the record when it handles ID_DOC_NEW_ROW. The crash file is
    // written last and so includes the row.
    if (m_pFullBreathMap->AddSample(m_sample)) {
        UpdateChartData();
        PostToDocument(ID_DOC_NEW_ROW);
        if (app.m_nTestTempFile)
            WriteCrashFile();
    }
    if (controlPhase) {
        app.m_strStatus.LoadString(IDS_CONTROL_PHASE);
        // Posted, not sent: the reading does not wait for the main window to show the text.
        if (m_hMainWnd)
            ::PostMessage(m_hMainWnd, WM_COMMAND, ID_MAIN_SHOW_STATUS, 0);
    }
    const int phases = m_pPhaseData->GetProjectedCount();
    // A result of -1 is taken to mean that the time lies past the last projected phase. The count
    // is tested first, because a test without projected phases has no planned end to stop at.
    if (phases > 0 && app.m_nAutoStopAfterPhases && m_pPhaseData->FindProjectedPhase(PacketSeconds(), phases) == -1)
        FinishTest();
}

void CDocTorviTest::OnControlPhaseReminder() { AfxMessageBox(IDS_CONTROL_PHASE_GOES_ON, MB_OK | MB_ICONINFORMATION); }

BOOL CDocTorviTest::StopAcquisition()
{
    // Cleared first, which disables the commands that need a running test.
    m_bRunning = 0;
    // A field test is stopped without a command to the unit, as is a document that has no unit
    // object.
    if (!(theApp().m_nState & VS_FIELD_TEST) && m_pErgospirometer)
        m_pErgospirometer->StopMeasurement(0);
    {
        // The block releases the lock before the base class is called, so that the lock is not
        // held while the acquisition is being shut down.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->m_dwComplete = 1;
    }
    return CVamberDoc::StopAcquisition();
}

// The order matters: the outside recordings are closed, the base class saves, the real phases are
// settled, the rows are cut by them, and only then are the results computed. Computing earlier
// would evaluate the test on phases it was not run with.
void CDocTorviTest::SaveTestResult()
{
    CVamberApp& app = theApp();
    CBridgeLinks* frame = CBridgeLinks::Of(app.m_pMainWnd);
    // Stopped here while the ECG system still records: the last stage closes as the recording's
    // stop closes it.
    if (frame && app.m_bEcgTest && CBridgeLinks::IsQuenorRunning())
        frame->OnWelchImport(WELCH_REC_STOP, 0);
    if (m_pBloodManometer)
        StopBloodPressure();
    CVamberDoc::SaveTestResult();
    // Both bits, 0x1 and 0x4, must be set: sources 5 and 7 qualify, source 4 does not. The user
    // then goes through the phases in the dialog; otherwise they are made from the parameters.
    if ((app.m_nLoadSource & 0x5) == 0x5 && app.m_nErgometrCooperationMode == 3)
        OnTestPhases();
    else
        MakePhasesFromParams(FALSE);
    RowsByTheTestsPhases();
    if (app.m_nShowFinishTestReason)
        OnFinishTestReason();
    // Set only when StartBridgeLink really started a link, and cleared afterwards so that a link
    // is not stopped twice.
    if (m_bBridgeLinkStarted) {
        if (frame)
            frame->StopBridgeLinks();
        m_bBridgeLinkStarted = 0;
    }
    CBridgeLinks::CloseQuenor();
    {
        CSingleLock lock(&app.m_csShared, TRUE); // the crash copy may be storing the test
        // The test records the calorimetry method and valve system set at its end, whatever they
        // were at its start.
        m_pTestData->m_dwIndirectCalorimetry = DWORD(app.m_nIndirectCalorymetry);
        m_pTestData->m_dwValveSystem = DWORD(app.m_nValveSystem);
    }
    // Evaluated once the real phases and the calorimetry method are those of the test.
    ComputeTestResults();
    // The crash copy takes the test as it ended (its real phases and rows), until it is saved.
    if (app.m_nTestTempFile)
        WriteCrashFile();
    PostToDocument(ID_DOC_NEW_ROW);
}

void CDocTorviTest::RowsByTheTestsPhases()
{
    // Live rows are cut by the interval alone: the phases as run are known only now. Cut at their
    // ends, the rows are those that the saved test shows when it is opened again.
    ApplyPhaseAveraging();
    // The views repaint once, at the new row that the end of the test posts.
    MakeRows(m_pFullBreathMap->GetInterval());
}

void CDocTorviTest::ComputeTestResults()
{
    ComputeOxygenDebt();
    ComputeEnergy();
}

// ------------------------------------------------------------------------------------ chart data

void CDocTorviTest::UpdateChartData()
{
    CWaitCursor wait;
    // Appends only what is missing: with 40 records in the chart data and 42 rows in the map, rows
    // 40 and 41 are added. Rows that were recalculated in place are not noticed, so a caller that
    // has remade them must reset the chart data first.
    for (int r = m_chartData.GetRecordCount(); r < m_pFullBreathMap->GetSize(); ++r)
        m_chartData.AddRecord(*m_pFullBreathMap->GetRecord(r));
    m_chartData.AutoScale();
}

void CDocTorviTest::ResetChartData() { m_chartData.Reset(); }

void CDocTorviTest::RebuildChartData()
{
    // The acquisition adds the rows to the chart data as they come.
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    // The ranges go back to their defaults before the refill, since UpdateChartData ends by
    // scaling them to the records.
    m_chartData.RestoreDefaultRanges();
    ResetChartData();
    UpdateChartData();
}

// Applies an averaging interval in seconds and returns the one used, or -1 when the user
// cancelled. A negative argument asks the user; EveryPhase averages by phases. It marks the
// document modified and updates the views, so it belongs to the interface thread.
int CDocTorviTest::SetAveraging(int interval)
{
    CVamberApp& app = theApp();
    if (interval < 0) {
        // A cancelled dialog returns before the averaging flag or the rows are touched.
        interval = AskAveraging();
        if (interval < 0)
            return -1;
    }
    app.m_bPhaseAveraging = FALSE;
    ApplyPhaseAveraging();
    if (interval == EveryPhase) {
        std::vector<CPhase> phases;
        // The real phases are used only when that kind is chosen and some exist; otherwise the
        // projected ones serve. With a first phase of 180 s the interval becomes 180, and with no
        // phases at all it becomes 0.
        if (m_pPhaseData->GetAverageReal())
            phases = m_pPhaseData->GetRealPhases();
        if (phases.empty())
            phases = m_pPhaseData->GetProjectedPhases();
        interval = phases.empty() ? 0 : phases.front().GetSeconds();
        app.m_bPhaseAveraging = TRUE;
    }
    SetModifiedFlag(TRUE);
    AverageRows(interval);
    return interval;
}

// Remakes the rows and tells the views at once; RowsByTheTestsPhases calls MakeRows alone, to
// spare a second repaint.
void CDocTorviTest::AverageRows(int interval)
{
    MakeRows(interval);
    UpdateAllViews(nullptr, HINT_AVERAGING);
}

void CDocTorviTest::MakeRows(int interval)
{
    // The worker may add rows meanwhile: the recalculation holds the shared lock.
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    // The running total is set to zero before the interval is set, so that the remade rows count
    // from the start of the test again.
    m_pFullBreathMap->SetCumulativeVolume(0.0);
    m_pFullBreathMap->SetInterval(interval);
    // UpdateChartData only appends, so without the reset the records of the old interval would
    // stay in the charts.
    ResetChartData();
    UpdateChartData();
    // No row counts as shown any more, so that the tables take the remade rows from the first one.
    m_nTableRowsShown = 0;
}

// ------------------------------------------------------------------------------------------ views

void CDocTorviTest::ShowPhaseAtTime(double t, int flag)
{
    if (m_pPhaseData)
        m_pPhaseData->FormatStatus(t, flag);
}

void CDocTorviTest::ToggleRcpMode()
{
    m_nRcpMode = !m_nRcpMode;
    // The threshold charts show their plot for the mode; the other charts take no notice.
    for (CView* view : GetViews())
        if (auto* chart = dynamic_cast<CChartPane*>(view))
            chart->OnRcpModeChanged();
}

void CDocTorviTest::ScrollTableViews(int row)
{
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view))
            table->ScrollToRow(row);
}

void CDocTorviTest::SyncChartsToTime(double t)
{
    for (CView* view : GetViews())
        if (auto* chart = dynamic_cast<CChartPane*>(view))
            chart->ScrollToTime(t);
}

void CDocTorviTest::OnSynchroCharts()
{
    for (CResultsTable* table : ResultsTables()) {
        COleDateTime time;
        // The grid counts its header rows, so they are subtracted to get the index of the data
        // row. When RowTime finds no such row, nothing moves.
        if (!RowTime(table->GetGrid()->GetRow() - CResultsTable::HeaderRows, time))
            return;
        // The row's time is turned into seconds and its date ignored: 0:02:30 gives 150.
        SyncChartsToTime(time.GetHour() * 3600.0 + time.GetMinute() * 60.0 + time.GetSecond());
    }
}

void CDocTorviTest::OnUpdateSynchroCharts(CCmdUI* pCmdUI)
{
    const int state = theApp().m_nState;
    pCmdUI->Enable((state & VS_TEST_OPEN) && (state & VS_RESULTS));
}

// The charts move to the table's row in scroll mode only (outside it they show the whole test),
// and only when the table has a row chosen.
void CDocTorviTest::OnUpdateSynchroChartsToTable(CCmdUI* pCmdUI)
{
    OnUpdateSynchroCharts(pCmdUI);
    if (!HasChartWithTimeWindow() || !TableRowChosen())
        pCmdUI->Enable(FALSE);
}

bool CDocTorviTest::TableRowChosen()
{
    const std::vector<CResultsTable*> tables = ResultsTables();
    COleDateTime time;
    // Only the first table is asked. The test for an empty list must stay on the left, since
    // front() of an empty vector is undefined.
    return !tables.empty() && RowTime(tables.front()->GetGrid()->GetRow() - CResultsTable::HeaderRows, time);
}

void CDocTorviTest::OnRecalcCalorimetry()
{
    CVamberApp& app = theApp();
    {
        CSingleLock lock(&app.m_csShared, TRUE); // the crash copy may be storing the test
        // Takes over the calorimetry method now set in the application, which may differ from the
        // one stored when the test ended.
        m_pTestData->m_dwIndirectCalorimetry = DWORD(app.m_nIndirectCalorymetry);
    }
    // The report's calorimetry page reads the energies when it is printed.
    ComputeEnergy();
    SetModifiedFlag(TRUE);
}

std::vector<CResultsTable*> CDocTorviTest::ResultsTables()
{
    std::vector<CResultsTable*> tables;
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view))
            tables.push_back(table);
    return tables;
}

bool CDocTorviTest::LargeValueShown()
{
    for (CResultsTable* table : ResultsTables())
        if (table->IsLargeValueShown())
            return true;
    return false;
}

void CDocTorviTest::OnWindowWithParam()
{
    // One table with the large value counts as shown, so the command then hides it in all tables;
    // this also brings tables that differ back into step.
    const bool show = !LargeValueShown();
    for (CResultsTable* table : ResultsTables())
        table->ShowLargeValue(show);
}

void CDocTorviTest::OnUpdateWindowWithParam(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(theApp().m_nState & VS_NEW_TEST);
    pCmdUI->SetCheck(LargeValueShown() ? 1 : 0);
}

// -------------------------------------------------------------------------------------- commands

void CDocTorviTest::OnStart()
{
    CVamberApp& app = theApp();
    const int source = app.m_nLoadSource;
    // Source 1 alone needs no phases, but source 3 does, and so does source 1 with cooperation
    // mode 2.
    const bool needsPhases = (source & 0x1) && ((source & 0x2) || app.m_nErgometrCooperationMode == 2);
    if (needsPhases && m_pPhaseData->GetProjectedCount() == 0 && !app.m_bEcgTest) {
        OnTestPhases();
        // Counted again because the user can leave the phases window without defining a phase.
        if (m_pPhaseData->GetProjectedCount() == 0) {
            AfxMessageBox(IDS_NO_TEST_PHASES, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    if (app.m_nCountCalorymetry && !AskMetabolismAnalysis())
        return;
    // The last question that can abandon the start. Everything below changes shared state or
    // starts programs, so it has to wait for the answers.
    if (!AskRemoveRecords())
        return;
    {
        // Heart rate and saturation left from earlier must not enter the first rows of this test.
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_dHR = 0.0;
        app.m_dSpO2 = 0.0;
    }
    app.ResetEcgImport();
    // The oximetry program also serves for the heart rate when source 3 is chosen and the internal
    // reading is off, even if no SpO2 is wanted.
    if (app.m_nReadSpO2 || (app.m_nSourceHr == 3 && !app.m_nReadVentraInternal)) {
        delete app.m_pOximetryServer;
        app.m_pOximetryServer = new CServerApp;
        app.m_pOximetryServer->OpenServer(OximetryProgram, m_hMainWnd, OximetryParams, ShowMinimised);
    }
    StartBridgeLink();
    // The window has length 1 during the control phase; OnTestStart sets the length from the
    // settings.
    m_pFullBreathMap->GetWindow().SetLength(1);
    if (app.m_nTestTempFile)
        OpenCrashFile();
    // Started last, once the outside sources and the crash file are ready for the first breath.
    StartAcquisition();
}

void CDocTorviTest::StartBridgeLink()
{
    CVamberApp& app = theApp();
    CBridgeLinks* frame = CBridgeLinks::Of(app.m_pMainWnd);
    // No link is started without the main frame or when the internal reading supplies the values;
    // the test goes on without one.
    if (!frame || app.m_nReadVentraInternal)
        return;
    // The heart rate comes from the Tombel bridge, which is told the ECG leads once it listens, or
    // from the heart-rate receiver program; both are told at the end that the test ended.
    if (app.m_nSourceHr == kHeartRateFromTombel) {
        if (frame->StartTombelLink()) {
            Sleep(300);
            frame->SendTombelLeadSelection();
            m_bBridgeLinkStarted = 1;
        }
    } else if (app.m_nSourceHr == kHeartRateFromVentra && frame->StartVentraLink()) {
        m_bBridgeLinkStarted = 1;
    }
}

// Cancel gives FALSE and abandons the start. Yes deletes the rows and their chart records; No
// keeps them, and the start goes on in both cases.
BOOL CDocTorviTest::AskRemoveRecords()
{
    if (m_pFullBreathMap->GetSize() == 0)
        return TRUE;
    switch (AfxMessageBox(IDS_REMOVE_RECORDS, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES: {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->DeleteAll();
        m_chartData.Reset();
    }
        // The lock has been released by now, so the views are updated without holding it.
        m_nTableRowsShown = 0;
        UpdateAllViews(nullptr, HINT_CHANGED);
        return TRUE;
    default:
        return TRUE;
    }
}

void CDocTorviTest::OnUpdateStart(CCmdUI* pCmdUI)
{
    const int state = theApp().m_nState;
    // A document that already has results cannot be started again.
    pCmdUI->Enable(!m_bRunning && (state & VS_NEW_TEST) && !(state & VS_RESULTS));
}

void CDocTorviTest::OnTestStart()
{
    CVamberApp& app = theApp();
    // Without the line the start is not checked and does not happen, as when the unit does not
    // answer (the pause told the user).
    if (PausePacketReading() && m_pErgospirometer && m_pErgospirometer->CheckCommunication(UNIT_CMD_TEST_START)) {
        // Packet reading is paused and the lock held, so the control phase's rows, means and state
        // bit change together, with no breath falling in between.
        CSingleLock lock(&app.m_csShared, TRUE);
        app.m_nState &= ~VS_CONTROL_PHASE;
        m_dMeanExpVolume = 0.0;
        m_dMeanExpVolume2 = 0.0;
        // The control phase is not kept (its charts go with the averaging below).
        m_pFullBreathMap->DeleteAll();
        m_pFullBreathMap->GetWindow().SetLength(app.m_nMASampleSize);
        m_chartData.RestoreDefaultRanges();
    }
    // The cleared bit shows that the start succeeded: after a failed one it is still set, and the
    // control phase keeps its rows. Called after the lock block, as SetAveraging takes the lock
    // itself and updates the views.
    if (!(app.m_nState & VS_CONTROL_PHASE))
        SetAveraging(app.m_nTestViewStep);
    // Reading resumes after a failed start too; otherwise the control phase would stay paused.
    ResumePacketReading();
    m_pPhaseData->ResetRun();
}

void CDocTorviTest::OnUpdateTestStart(CCmdUI* pCmdUI) { pCmdUI->Enable(theApp().m_nState & VS_CONTROL_PHASE); }

void CDocTorviTest::OnStop() { FinishTest(); }

void CDocTorviTest::OnUpdateStop(CCmdUI* pCmdUI)
{
    CVamberApp& app = theApp();
    // While the ergometer's control panel is visible, this command is disabled.
    pCmdUI->Enable((app.m_nState & VS_ACQUISITION) && !app.m_bControlPanelVisible);
}

void CDocTorviTest::OnFlowZeroing() { ZeroDuringTest(UNIT_CMD_ZERO_FLOW); }

void CDocTorviTest::OnGasZeroing() { ZeroDuringTest(UNIT_CMD_ZERO_GAS); }

void CDocTorviTest::ZeroDuringTest(BYTE command)
{
    // No zeroing without the line (the pause told the user).
    if (!PausePacketReading())
        return;
    // The packet reading is paused around the command, so that the zeroing has the line to itself.
    m_pErgospirometer->Zero(command, TRUE);
    ResumePacketReading();
}

void CDocTorviTest::OnUpdateRunning(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bRunning); }

void CDocTorviTest::OnUpdateGasZeroing(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bRunning && !(theApp().m_nAplicationType & 0x2));
}

void CDocTorviTest::OnTestPhases()
{
    CVamberApp& app = theApp();
    const int state = app.m_nState;
    // An old ergometer object, when present, handles the phases itself, and the settings below are
    // not consulted.
    if (m_pErgometerOld) {
        if ((m_bNewDocument && (state & VS_RESULTS)) || app.m_nUserLevel == USER_LEVEL_SERVICE) {
            m_pErgometerOld->DoCommand(CErgometer::CMD_EDIT_OR_CLEAR);
            // The records are built afresh, because UpdateChartData would only append to those
            // already there.
            ResetChartData();
            UpdateChartData();
            m_nTableRowsShown = 0;
            UpdateAllViews(nullptr, HINT_CHANGED);
            SetModifiedFlag(TRUE);
        } else {
            m_pErgometerOld->DoCommand(CErgometer::CMD_EDIT);
        }
        return;
    }
    // Before a start, a new test may have its phases changed: it is not running and has no
    // results.
    const bool editable = !(state & VS_RESULTS) && !m_bRunning && (state & VS_NEW_TEST);
    const int mode = app.m_nErgometrCooperationMode;
    const int source = app.m_nLoadSource;
    // Modes 1 and 2 allow changes only before the start. Mode 3 allows them before the results
    // with source bit 0x2, and once there are results with bit 0x4. With source 5 and results, for
    // example, the change is allowed and the loads are applied afterwards.
    bool edit = false;
    if (mode == 1 || mode == 2)
        edit = editable;
    else if (mode == 3)
        edit = (((source & 0x2) && !(state & VS_RESULTS)) || ((source & 0x4) && (state & VS_RESULTS))) &&
               (editable || (state & VS_RESULTS));
    m_pPhaseData->DoCommand(edit ? CPhaseData::CMD_EDIT_OR_CLEAR : CPhaseData::CMD_EDIT);
    if (edit && mode == 3 && (source & 0x5) == 0x5)
        ApplyPhaseLoads();
}

void CDocTorviTest::OnUpdateTestPhases(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bRunning); }

void CDocTorviTest::OnDataAverage()
{
    {
        CSingleLock lock(&theApp().m_csShared, TRUE); // the acquisition rescales the chart data
        m_chartData.RestoreDefaultRanges();
    }
    // A cancelled dialog leaves the rows as they are.
    if (SetAveraging(-1) < 0)
        return;
    // In threshold mode the chart data is not rebuilt here; OnFindingAtRcp does that when the mode
    // is left.
    if (!m_bThresholdMode)
        RebuildChartData();
}

void CDocTorviTest::OnFindingAtRcp()
{
    // The same command enters the mode and leaves it.
    if (!m_bThresholdMode) {
        EnterThresholdMode();
        return;
    }
    // Rebuilt before the mode ends, so that the charts return to the complete set of rows.
    RebuildChartData();
    LeaveThresholdMode();
}

void CDocTorviTest::OnInsertEvent()
{
    CVamberApp& app = theApp();
    const int state = app.m_nState;
    if ((state & VS_ACQUISITION) && !(state & VS_CONTROL_PHASE)) {
        COleDateTime time;
        {
            // Only the reading of the newest row is locked here; InsertEvent is handed the lock
            // for its own work. Without any row the time keeps its zero default.
            CSingleLock lock(&app.m_csShared, TRUE);
            const int rows = m_pFullBreathMap->GetSize();
            if (rows > 0)
                time = m_pFullBreathMap->GetRecord(rows - 1)->m_time;
        }
        // A negative result means that no event was inserted, so the views are left alone.
        if (m_pTestData->InsertEvent(time, &app.m_csShared) >= 0)
            UpdateAllViews(nullptr, HINT_EVENT_LIVE);
        return;
    }
    if (!(state & VS_RESULTS))
        return;
    for (CResultsTable* table : ResultsTables()) {
        COleDateTime time;
        if (!RowTime(table->GetGrid()->GetRow() - CResultsTable::HeaderRows, time))
            break;
        // The event belongs to the test: its file must take it, or the close ask to save it.
        if (m_pTestData->InsertEvent(time, &app.m_csShared) >= 0)
            SetModifiedFlag(TRUE);
        // An event changes rows already on show, so the tables have to fill again from the start.
        m_nTableRowsShown = 0;
        UpdateAllViews(nullptr, HINT_EVENT);
    }
}

void CDocTorviTest::OnUpdateInsertEvent(CCmdUI* pCmdUI)
{
    const int state = theApp().m_nState;
    // A running test takes the event at its newest row; a finished one at the table's row.
    pCmdUI->Enable(((state & VS_ACQUISITION) && !(state & VS_CONTROL_PHASE)) || ((state & VS_RESULTS) && TableRowChosen()));
}

void CDocTorviTest::OnEditEvents()
{
    // FALSE leaves the document unmodified and the views as they are.
    if (!m_pTestData->EditEvents(&theApp().m_csShared))
        return;
    SetModifiedFlag(TRUE);
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_EVENT);
}

void CDocTorviTest::OnUpdateResults(CCmdUI* pCmdUI) { pCmdUI->Enable(theApp().m_nState & VS_RESULTS); }

void CDocTorviTest::OnMakePhases() { MakePhasesFromParams(TRUE); }

int CDocTorviTest::AskAveraging()
{
    CVamberApp& app = theApp();
    // After averaging by phases the map holds the length of one phase, say 180. The marker is put
    // back so that the dialog of a finished test, which reads the map's interval, offers the
    // choice by phases and not 180 seconds.
    if (app.m_bPhaseAveraging) {
        CSingleLock lock(&app.m_csShared, TRUE);
        m_pFullBreathMap->SetInterval(EveryPhase);
    }
    CDlgAverageResultsInTable dialog;
    dialog.SetInterval((app.m_nState & VS_RESULTS) ? m_pFullBreathMap->GetInterval() : int(app.m_nTestViewStep));
    dialog.SetPhaseKind(m_pPhaseData->GetAverageReal() ? 1 : 0);
    dialog.SetConsiderPhases(m_pFullBreathMap->m_dwConsiderPhases != 0);
    if (dialog.DoModal() != IDOK)
        return -1;
    // Kept in the application as well, so that the next start of a test uses the same interval.
    app.m_nTestViewStep = dialog.GetInterval();
    m_pPhaseData->SetAverageReal(dialog.GetPhaseKind() == 1);
    {
        CSingleLock lock(&app.m_csShared, TRUE);
        m_pFullBreathMap->m_dwConsiderPhases = dialog.GetConsiderPhases() ? 1 : 0;
    }
    return dialog.GetInterval();
}

BOOL CDocTorviTest::AskMetabolismAnalysis() { return CDlgMetabolismAnalyse().DoModal() != IDCANCEL; }

void CDocTorviTest::OnSetManualValues()
{
    if (!m_bRunning)
        return;
    double values[5] = {};
    {
        // The lock covers the reading alone and is taken again for the writing. Held across the
        // modal dialog, it would stop the worker from adding rows.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->GetManualValues(values[0], values[1], values[2], values[3], values[4]);
    }
    CDlgSPBDPBBorg dialog;
    dialog.SetValues(values[0], values[1], values[2], values[3], values[4]);
    if (dialog.DoModal() != IDOK)
        return;
    // A copy of what the dialog showed, needed to tell afterwards which values the user changed.
    double shown[5];
    std::copy(std::begin(values), std::end(values), std::begin(shown));
    dialog.GetValues(values[0], values[1], values[2], values[3], values[4]);
    // A value left as it was shown is not written back (0 keeps the current one): the monitor may
    // have read a newer pressure while the window was open, and the old one must not replace it.
    for (int i = 0; i < 5; ++i)
        if (values[i] == shown[i])
            values[i] = 0;
    CSingleLock lock(&theApp().m_csShared, TRUE);
    m_pFullBreathMap->SetManualValues(values[0], values[1], values[2], values[3], values[4]);
}

void CDocTorviTest::OnFinishTestReason()
{
    CDlgFinishTestReason dialog;
    dialog.m_strText = m_pTestData->m_strFinishReason;
    if (dialog.DoModal() != IDOK)
        return;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE); // the crash copy may be storing the test
        m_pTestData->m_strFinishReason = dialog.m_strText;
    }
    SetModifiedFlag(TRUE);
}

void CDocTorviTest::OnPatientChanged()
{
    CVamberApp& app = theApp();
    if (!app.m_pPatient)
        return;
    // Copied before the lock is taken, so that the lock covers only the exchange of the pointers.
    auto* patient = new CPatientData(*app.m_pPatient);
    // The crash copy may be storing the test meanwhile.
    CSingleLock lock(&app.m_csShared, TRUE);
    delete m_pPatient;
    m_pPatient = patient;
}

void CDocTorviTest::OnErgometerControl()
{
    // The panel is opened only when it is not already visible.
    if (!theApp().m_bControlPanelVisible)
        m_pPhaseData->ShowControlPanel();
}

void CDocTorviTest::OnUpdateErgometerControl(CCmdUI* pCmdUI)
{
    CVamberApp& app = theApp();
    const int mode = app.m_nErgometrCooperationMode;
    // The panel is offered in mode 2, and in mode 3 only with source bit 0x2; in mode 3 with
    // source 5 the command stays disabled.
    const bool driven = mode == 2 || (mode == 3 && (app.m_nLoadSource & 0x2));
    pCmdUI->Enable(!app.m_bControlPanelVisible && (app.m_nState & VS_ACQUISITION) && driven);
}
