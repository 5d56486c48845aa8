#include "documents/VamberDoc.h"

#include "documents/ChartPane.h"
#include "documents/ResultsTable.h"

#include "../../resources/Vamber/resource.h"
#include "documents/CrashFile.h"
#include "documents/DocMailbox.h"
#include "measure/rows/BreathMap.h"
#include "measure/ergometers/Ergometer.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "documents/dialogs/DlgCardiologicParams.h"
#include "documents/dialogs/DlgComment.h"
#include "documents/dialogs/DlgConfigurationBMR.h"
#include "documents/dialogs/DlgNotice.h"

#include "core/Exceptions.h"
#include "core/Handle.h"
#include "core/Thread.h"
#include "core/MemFile.h"
#include "core/WinStyles.h"
#include "patient/PatientData.h"
#include "ui/FrameWnd.h"
#include "ui/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/PrintInfo.h"
#include "ui/SplitterWnd.h"
#include "ui/View.h"
#include "utilities/Interface.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CVamberDoc, CDocument)

BEGIN_MESSAGE_MAP(CVamberDoc, CDocument)
    ON_COMMAND(ID_DOC_PATIENT, OnPatient)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateFileOpen)
    ON_COMMAND(ID_DOC_ECG_PARAMETERS, OnEcgParameters)
    ON_COMMAND(ID_DOC_BMR_CONFIGURATION, OnBmrConfiguration)
    ON_COMMAND(ID_DOC_COMMENT, OnComment)
    ON_COMMAND(ID_DOC_LAST_BV_PARAMS, OnLastBVParams)
    ON_COMMAND(ID_DOC_SHOW_PREDICTS, OnShowPredicts)
    ON_COMMAND(ID_DOC_SAVE_TO_DATABASE, OnSaveToDatabase)
    ON_UPDATE_COMMAND_UI(ID_DOC_SAVE_TO_DATABASE, OnUpdateSaveToDatabase)
    ON_COMMAND(ID_DOC_SAVE_TO_DATABASE_OPEN, OnSaveToDatabaseAndOpen)
    ON_UPDATE_COMMAND_UI(ID_DOC_SAVE_TO_DATABASE_OPEN, OnUpdateSaveToDatabase)
    ON_COMMAND(ID_DOC_DEFAULT_RANGE_X, OnDefaultRangeX)
    ON_UPDATE_COMMAND_UI(ID_DOC_DEFAULT_RANGE_X, OnUpdateDefaultRangeX)
    ON_COMMAND(ID_DOC_REMOVE_AT, OnRemoveAT)
    ON_UPDATE_COMMAND_UI(ID_DOC_REMOVE_AT, OnUpdateRemoveAT)
    ON_COMMAND(ID_DOC_REMOVE_RCP, OnRemoveRCP)
    ON_UPDATE_COMMAND_UI(ID_DOC_REMOVE_RCP, OnUpdateRemoveRCP)
    ON_COMMAND(ID_DOC_REMOVE_AET, OnRemoveAeT)
    ON_UPDATE_COMMAND_UI(ID_DOC_REMOVE_AET, OnUpdateRemoveAeT)
    ON_COMMAND(ID_DOC_FIND_AT, FindAT)
    ON_UPDATE_COMMAND_UI(ID_DOC_FIND_AT, OnUpdateFindAT)
    ON_COMMAND(ID_DOC_NEW_ROW, OnNewRow)
    ON_COMMAND(ID_DOC_CRASH_COPY_CHANGED, OnCrashCopyChanged)
    ON_COMMAND(ID_DOC_TEST_START, OnTestStartCommand)
    ON_COMMAND(ID_DOC_FINISH_TEST, OnFinishTest)
    ON_COMMAND(ID_DOC_ACQUISITION_ABORTED, OnAcquisitionAborted)
    ON_COMMAND(ID_DOC_TABLE_PARAMETERS, OnTableParameters)
    ON_COMMAND(ID_DOC_PRINT_TABLE, OnPrintTable)
END_MESSAGE_MAP()

namespace {

// The framework's file commands whose enabling the document decides.
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;

// The BTPS factor at the ambient temperature t (degrees C).
constexpr double BtpsTemperatureTerm(int t) { return 1.19 - t * (0.0037 + 0.000041 * t); }

} // namespace

CVamberDoc::CVamberDoc(const char* testKindKey) : m_pszTestKind(testKindKey)
{
    CVamberApp& app = theApp();
    m_dBTPS = BtpsTemperatureTerm(app.m_nTemperature);
    m_dHalfBTPS = (m_dBTPS - 1.0) * 0.5 + 1.0;
    m_pFullBreathMap = new CFullBreathMap;
    m_pTestData = new CTestData;
    m_pPhaseData = new CPhaseData;
    m_pErgospirometer = new CErgospirometer(CErgospirometer::KIND_SERIAL);
    m_pBreathMap = new CBreathMap;
    m_pMainWnd = app.GetMainWnd();
    m_hMainWnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    m_pMailbox = std::make_unique<CDocMailbox>(this);
    m_pMailbox->Create();
}

CVamberDoc::~CVamberDoc()
{
    // The worker and the crash copy's writer end before the objects below go.
    EndAcquisitionThread();
    m_pCrashFile.reset();
    m_pMailbox.reset();
    delete m_pPatient;
    if (m_pErgospirometer)
        m_pErgospirometer->Close();
    delete m_pErgospirometer;
    delete m_pBreathMap;
    delete m_pFullBreathMap;
    delete m_pTestData;
    delete m_pPhaseData;
    delete m_pErgometerOld;
    CloseHandle(m_hOffTheLine);
}

// ---------------------------------------------------------------------------------- the test file

void CVamberDoc::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        LoadTestFile(ar);
        return;
    }
    // The save of a running test: the file is made in memory from the objects as they stand under
    // the shared lock, as the crash copy takes them, while the acquisition waits at most one packet.
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    StoreTestFile(ar);
    // The threshold rows are refreshed after a store, but not under an acquisition that appends rows.
    if (!IsAcquiring())
        m_pFullBreathMap->RefreshThresholdRows();
}

void CVamberDoc::StoreTestFile(CArchive& ar) const
{
    ar << m_pPatient;
    ar << m_pFullBreathMap;
    ar << m_pTestData;
    ar << m_pPhaseData;
}

// The layout of a file follows from its third object: an ergometer record in the old layout (its
// phase data inside it, the test data after it), the test data in the current one (the phase data
// after it). The file's times say nothing reliable: a copied file has new ones.
void CVamberDoc::LoadTestFile(CArchive& ar)
{
    m_bWrongLayout = false;
    std::unique_ptr<CPatientData> patient(
        static_cast<CPatientData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPatientData))));
    std::unique_ptr<CFullBreathMap> map(
        static_cast<CFullBreathMap*>(ar.ReadOwnedObject(RUNTIME_CLASS(CFullBreathMap))));
    if (!map) {
        m_bWrongLayout = true;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    static const CRuntimeClass* const third[] = {RUNTIME_CLASS(CErgometer), RUNTIME_CLASS(CTestData)};
    std::unique_ptr<CObject> object;
    try {
        object.reset(ar.ReadOwnedObject(third, 2));
    } catch (CArchiveException* e) {
        m_bWrongLayout = e->m_cause == CArchiveException::badClass;
        throw;
    }
    if (!object) {
        m_bWrongLayout = true;
        AfxThrowArchiveException(CArchiveException::badClass);
    }

    std::unique_ptr<CErgometer> ergometer;
    std::unique_ptr<CTestData> testData;
    std::unique_ptr<CPhaseData> phaseData;
    if (auto* old = dynamic_cast<CErgometer*>(object.get())) {
        object.release();
        ergometer.reset(old);
        // The ergometer record does not own the phase data it carries: taken before the test data is
        // read, so that a file that ends early leaks none of it.
        std::unique_ptr<CObject> carried(ergometer->m_pPhaseData);
        ergometer->m_pPhaseData = nullptr;
        if (auto* phases = dynamic_cast<CPhaseData*>(carried.get())) {
            carried.release();
            phaseData.reset(phases); // the document owns it from now on
        }                            // else not a phase programme: nothing to keep
        testData.reset(static_cast<CTestData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTestData))));
    } else {
        testData.reset(static_cast<CTestData*>(object.release()));
        phaseData.reset(static_cast<CPhaseData*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPhaseData))));
    }
    if (!testData || !phaseData) {
        m_bWrongLayout = true;
        AfxThrowArchiveException(CArchiveException::badClass);
    }

    // Whole: the document takes the file's objects.
    delete m_pPatient;
    m_pPatient = patient.release();
    delete m_pFullBreathMap;
    m_pFullBreathMap = map.release();
    delete m_pTestData;
    m_pTestData = testData.release();
    delete m_pPhaseData;
    m_pPhaseData = phaseData.release();
    delete m_pErgometerOld;
    m_pErgometerOld = ergometer.release();
    if (!m_pErgometerOld)
        ApplyPhaseAveraging();
}

void CVamberDoc::ApplyPhaseAveraging()
{
    std::vector<CPhase> phases;
    if (m_pPhaseData->GetAverageReal()) {
        phases = m_pPhaseData->GetRealPhases();
        if (phases.empty()) {
            MsgBox(IDS_REAL_PHASES_MISSING, MB_OK | MB_ICONINFORMATION);
            m_pPhaseData->SetAverageReal(FALSE);
        }
    }
    if (phases.empty())
        phases = m_pPhaseData->GetProjectedPhases();
    CDWordArray durations;
    for (const CPhase& phase : phases)
        durations.Add(DWORD(phase.GetSeconds()));
    m_pFullBreathMap->SetPhaseTimes(durations);
}

std::vector<BYTE> CVamberDoc::StoreSnapshot()
{
    CMemFile file;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        CArchive ar(&file, CArchive::store, 4096);
        StoreTestFile(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void CVamberDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving)
{
    if (!bSaving && m_bWrongLayout) {
        MsgBox(IDS_TEST_FILE_VERSION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    char reason[512] = "";
    if (e)
        e->GetErrorMessage(reason, sizeof reason);
    CString text;
    text.Format(bSaving ? IDS_TEST_FILE_SAVE_FAILED : IDS_TEST_FILE_OPEN_FAILED, lpszPathName ? lpszPathName : "",
                reason);
    MsgBox(text, MB_OK | MB_ICONSTOP);
}

// ------------------------------------------------------------------------------------- lifecycle

BOOL CVamberDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_bNewDocument = 1;
    theApp().m_nState |= VS_NEW_TEST | VS_TEST_OPEN;
    theApp().m_bDocOpen = TRUE;
    return TRUE;
}

BOOL CVamberDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    m_bPatientEntered = m_pPatient && m_pPatient->Valid();
    theApp().m_nState |= VS_TEST_OPEN | VS_RESULTS;
    // The map is read without rows: they are made once, now that it has the phases, cut at the phase
    // ends and, the test being finished, closing their last window at the newest breath.
    m_pFullBreathMap->RebuildAllRows();
    m_strPatient = m_pPatient ? m_pPatient->m_strLastName + m_pPatient->m_strFirstName : CString();
    ComputePredictedValues();
    ComputeTestResults();
    return TRUE;
}

BOOL CVamberDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!CDocument::OnSaveDocument(lpszPathName))
        return FALSE;
    // Running tests keep their copy until they end.
    if (!m_bRunning)
        DropCrashCopies();
    return TRUE;
}

void CVamberDoc::DropCrashCopies()
{
    if (m_pCrashFile)
        m_pCrashFile->Remove();
    if (!m_strRecoveredFrom.IsEmpty()) {
        CFile::Remove(m_strRecoveredFrom);
        m_strRecoveredFrom.Empty();
    }
}

void CVamberDoc::EndAcquisitionThread()
{
    // A worker that still runs (a document closed by the program's end) stops before anything it
    // uses goes, the kinds' own parts of the document above all, whose hooks it calls.
    if (!m_pAcquisitionThread)
        return;
    m_bRunning = 0;
    WaitForSingleObject(m_hAcquisitionThread, INFINITE);
    m_pAcquisitionThread.reset();
    m_hAcquisitionThread = nullptr;
}

void CVamberDoc::OnCloseDocument()
{
    EndAcquisitionThread(); // before the document's kind is destroyed
    CVamberApp& app = theApp();
    m_bNewDocument = 0;
    app.m_bDocOpen = FALSE;
    // The test that an ECG session was started for is over: the configured ergometer mode holds again.
    app.EndEcgLoadSession();
    if (app.m_nOpenTests <= 0)
        app.m_nState &= ~VS_TEST_OPEN;
    app.m_nState &= ~(VS_NEW_TEST | VS_RESULTS);
    // Closing follows the save prompt: the test is in its file, or the user chose to drop it.
    DropCrashCopies();
    // The document is gone after the framework's close: the main window's handle is kept here.
    HWND main = m_hMainWnd;
    CDocument::OnCloseDocument();
    if (main)
        ::SendMessage(main, WM_COMMAND, ID_MAIN_DOC_CLOSED, 0);
}

BOOL CVamberDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    switch (MsgBox(IDS_SAVE_CHANGES, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

// ------------------------------------------------------------------------------ frames and views

void CVamberDoc::SendToMainWindow(UINT command) const
{
    if (m_hMainWnd)
        ::SendMessage(m_hMainWnd, WM_COMMAND, command, 0);
}

BOOL CVamberDoc::RowTime(long row, COleDateTime& time) const
{
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    if (row < 0 || row >= m_pFullBreathMap->GetSize())
        return FALSE;
    time = m_pFullBreathMap->GetRecord(int(row))->m_time;
    return TRUE;
}

BOOL CVamberDoc::PostToDocument(UINT command) const { return m_pMailbox && m_pMailbox->Post(command); }

void CVamberDoc::OnInitialFrameUpdate(CFrameWnd*)
{
    SendToMainWindow(m_bNewDocument ? ID_MAIN_NEW_DOC : ID_MAIN_DOC_OPENED);
    ArrangeViews();
}

std::vector<CView*> CVamberDoc::GetViews() const
{
    std::vector<CView*> views;
    POSITION pos = GetFirstViewPosition();
    while (pos)
        views.push_back(GetNextView(pos));
    return views;
}

CView* CVamberDoc::GetView(int n) const
{
    std::vector<CView*> views = GetViews();
    if (views.empty())
        return nullptr;
    return views[size_t(std::clamp(n, 0, int(views.size()) - 1))];
}

void CVamberDoc::HideFrame()
{
    CView* view = GetView(0);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (frame)
        frame->SetWindowPos(nullptr, 5000, 5000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CVamberDoc::AddSplitter(CSplitterWnd* pSplitter) { return m_splitters.Add(pSplitter); }

CSplitterWnd* CVamberDoc::GetSplitter(int i) const
{
    return i >= 0 && i < m_splitters.GetSize() ? static_cast<CSplitterWnd*>(m_splitters[i]) : nullptr;
}

CMSFlexGrid* CVamberDoc::GetTableGrid() const
{
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view))
            return table->GetGrid();
    return nullptr;
}

void CVamberDoc::StartMeasurement()
{
    for (CView* view : GetViews())
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->EnableWindow(FALSE);
}

void CVamberDoc::EndMeasurement()
{
    for (CView* view : GetViews())
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->EnableWindow(TRUE);
}

void CVamberDoc::AbortMeasurement()
{
    m_bRunning = 0;
    m_pErgospirometer->StopMeasurement();
}

void CVamberDoc::ArrangeViews()
{
    CView* view = GetView(0);
    if (auto* child = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr)
        child->MDIMaximize();
    if (m_splitters.GetSize() == 0)
        return;
    ArrangeMainSplitter(GetSplitter(0));
    for (int i = 1; i < m_splitters.GetSize(); ++i)
        EqualizeSplitter(GetSplitter(i));
}

std::vector<int> CVamberDoc::MainSplitterSizes(const std::vector<int>& current, int tablePercent)
{
    const int rows = int(current.size());
    if (rows < 2)
        return current;
    int total = 0;
    for (int h : current)
        total += h;
    const int table = total * tablePercent / 100;
    std::vector<int> sizes(current.size(), 0);
    sizes.back() = table;
    for (int r = 1; r < rows - 1; ++r)
        sizes[size_t(r)] = (total - table) / (rows - 2);
    return sizes;
}

std::vector<int> CVamberDoc::ThresholdSplitterSizes(const std::vector<int>& current)
{
    if (current.size() < 2)
        return current;
    std::vector<int> sizes(current.size(), 0);
    for (size_t r = 0; r + 1 < current.size(); ++r)
        sizes[0] += current[r];
    sizes.back() = current.back();
    return sizes;
}

std::vector<int> CVamberDoc::EqualSizes(const std::vector<int>& current)
{
    if (current.size() < 2)
        return current;
    int total = 0;
    for (int s : current)
        total += s;
    return std::vector<int>(current.size(), total / int(current.size()));
}

namespace {

// The current heights of a splitter's rows (or widths of its columns).
std::vector<int> CurrentSizes(const CSplitterWnd& splitter, bool rows)
{
    std::vector<int> sizes;
    const int count = rows ? splitter.GetRowCount() : splitter.GetColumnCount();
    for (int i = 0; i < count; ++i) {
        int cur = 0, min = 0;
        rows ? splitter.GetRowInfo(i, cur, min) : splitter.GetColumnInfo(i, cur, min);
        sizes.push_back(cur);
    }
    return sizes;
}

// Gives the rows (or columns) these ideal sizes, each keeping its minimum.
void SetSizes(CSplitterWnd& splitter, bool rows, const std::vector<int>& sizes)
{
    for (int i = 0; i < int(sizes.size()); ++i) {
        int cur = 0, min = 0;
        if (rows) {
            splitter.GetRowInfo(i, cur, min);
            splitter.SetRowInfo(i, sizes[size_t(i)], min);
        } else {
            splitter.GetColumnInfo(i, cur, min);
            splitter.SetColumnInfo(i, sizes[size_t(i)], min);
        }
    }
}

} // namespace

void CVamberDoc::ArrangeMainSplitter(CSplitterWnd* pSplitter)
{
    if (!pSplitter || pSplitter->GetRowCount() < 2)
        return;
    SetSizes(*pSplitter, true, MainSplitterSizes(CurrentSizes(*pSplitter, true), theApp().m_nDocViewTableHight));
    pSplitter->RecalcLayout();
}

void CVamberDoc::ShowThresholdPanes(CSplitterWnd* pSplitter)
{
    if (!pSplitter || pSplitter->GetRowCount() < 2)
        return;
    SetSizes(*pSplitter, true, ThresholdSplitterSizes(CurrentSizes(*pSplitter, true)));
    pSplitter->RecalcLayout();
}

void CVamberDoc::EqualizeSplitter(CSplitterWnd* pSplitter)
{
    if (!pSplitter)
        return;
    for (bool rows : {true, false}) {
        const std::vector<int> current = CurrentSizes(*pSplitter, rows);
        if (current.size() > 1)
            SetSizes(*pSplitter, rows, EqualSizes(current));
    }
    pSplitter->RecalcLayout();
}

void CVamberDoc::RedrawChartViews()
{
    for (CView* view : GetViews())
        if (auto* chart = dynamic_cast<CChartPane*>(view))
            chart->SetTimeWindow(theApp().m_dScrollRange);
}

// ----------------------------------------------------------------------------- small operations

void CVamberDoc::UpdateTitle()
{
    if (m_pPatient)
        SetTitle(m_pPatient->GetName());
}

BOOL CVamberDoc::GetGasCalibration(double& o2Coef, double& co2Coef, COleDateTime& date)
{
    return m_pTestData->GetGasCalib(o2Coef, co2Coef, date);
}

double CVamberDoc::GetGasO2Coef() { return theApp().m_dGasO2Coef; }

double CVamberDoc::GetPressureRatio()
{
    const int pressure = theApp().m_nPressure;
    // The store keeps "Pressure" within 900..1100 hPa; a zero could only come from a damaged store.
    return pressure != 0 ? double(theApp().m_nPressureCalibGas) / pressure : 1.0;
}

CSampleTime* CVamberDoc::MakeSampleTime(DWORD milliseconds)
{
    DWORD rest = milliseconds;
    const DWORD hours = rest / 3600000;
    rest %= 3600000;
    const DWORD minutes = rest / 60000;
    rest %= 60000;
    const DWORD seconds = rest / 1000;
    rest %= 1000;
    return new CSampleTime(BYTE(hours), BYTE(minutes), BYTE(seconds), BYTE(255 * rest / 1000));
}

// ------------------------------------------------------------------------------------ crash copy

CCrashFile& CVamberDoc::CrashFile()
{
    // The writer tells this document, through its mailbox, when the copies fail and when they are
    // written again.
    if (!m_pCrashFile)
        m_pCrashFile = std::make_unique<CCrashFile>([this] { return StoreSnapshot(); },
                                                    [this] { PostToDocument(ID_DOC_CRASH_COPY_CHANGED); });
    return *m_pCrashFile;
}

void CVamberDoc::OnCrashCopyChanged()
{
    // The status bar follows the copies by itself (the main window's indicator); the notice says
    // it in words without stopping the test.
    if (!m_pCrashFile)
        return;
    CString text;
    text.Format(m_pCrashFile->IsFailing() ? IDS_CRASH_COPY_FAILING : IDS_CRASH_COPY_RESUMED,
                m_pCrashFile->GetPath().GetString());
    if (!m_pNotice)
        m_pNotice = std::make_unique<CDlgNotice>();
    m_pNotice->Show(text);
}

BOOL CVamberDoc::OpenCrashFile()
{
    if (CrashFile().Open())
        return TRUE;
    MsgBox(IDS_CRASH_FILE_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CVamberDoc::WriteCrashFile()
{
    if (m_pCrashFile)
        m_pCrashFile->Update();
}

void CVamberDoc::CloseCrashFile()
{
    if (m_pCrashFile)
        m_pCrashFile->Close();
}

BOOL CVamberDoc::EndRunningTest()
{
    if (!IsAcquiring())
        return FALSE;
    OnFinishTest();
    return TRUE;
}

BOOL CVamberDoc::KeepCrashCopy()
{
    CCrashFile& copy = CrashFile();
    if (!copy.IsOpen()) {
        // Opening writes the copy.
        const BOOL written = copy.Open();
        copy.Close();
        return written;
    }
    const int failures = copy.GetFailureCount();
    copy.Update();
    copy.Flush();
    copy.Close();
    return copy.GetFailureCount() == failures;
}

// -------------------------------------------------------------------------------------- commands

void CVamberDoc::OnPatient()
{
    // The dialogs fill a copy; the document's patient changes under the shared lock, as the crash
    // copy may be storing it meanwhile.
    if (!m_pPatient) {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pPatient = new CPatientData;
    }
    CPatientData entered = *m_pPatient;
    int accepted = 0;
    int result = 0;
    if (!m_bPatientEntered) {
        accepted = entered.New();
        result = accepted ? 1 : 2;
        if (accepted)
            m_bPatientEntered = 1;
    } else {
        accepted = entered.Edit((theApp().m_nState & VS_ACQUISITION) ? 0 : 255, &result);
    }
    if (result == 1) {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        *m_pPatient = entered;
    }
    if (m_bPatientEntered) {
        UpdateTitle();
        m_strPatient = GetPatientTitle();
        SendToMainWindow(ID_MAIN_PATIENT_CHANGED);
    }
    if (accepted)
        SetModifiedFlag(TRUE);
}

void CVamberDoc::OnUpdateFileOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bNewDocument); }

void CVamberDoc::OnEcgParameters()
{
    CVamberApp& app = theApp();
    CDlgCardiologicParams dialog;
    dialog.SetSelection(app.m_strTombelParams);
    if (dialog.DoModal() != IDOK)
        return;
    app.m_strTombelParams = dialog.GetSelection();
    app.m_strTombelParamsOwn = app.m_strTombelParams;
    app.RebuildEcgSelection();
    // The table rebuilds its columns, the charts repaint.
    UpdateAllViews(nullptr, HINT_SETTINGS);
    app.SerialSettings(FALSE);
}

void CVamberDoc::OnBmrConfiguration() { CDlgConfigurationBMR().DoModal(); }

void CVamberDoc::OnComment()
{
    CDlgComment dialog;
    dialog.SetLines(m_pTestData->m_textLines);
    if (dialog.DoModal() != IDOK)
        return;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE); // the crash copy may be storing the test
        dialog.GetLines(m_pTestData->m_textLines);
    }
    SetModifiedFlag(TRUE);
}

void CVamberDoc::OnDefaultRangeX() { RedrawChartViews(); }

void CVamberDoc::OnUpdateDefaultRangeX(CCmdUI* pCmdUI)
{
    pCmdUI->Enable((theApp().m_nState & (VS_TEST_OPEN | VS_RESULTS)) == (VS_TEST_OPEN | VS_RESULTS) &&
                   HasChartWithTimeWindow());
}

bool CVamberDoc::HasChartWithTimeWindow()
{
    for (CView* view : GetViews())
        if (auto* chart = dynamic_cast<CChartPane*>(view); chart && chart->HasTimeWindow())
            return true;
    return false;
}

void CVamberDoc::RemoveMark(DWORD& flag, LONG& index)
{
    flag = 0;
    index = -1;
    SetModifiedFlag(TRUE);
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_CHANGED);
}

void CVamberDoc::OnRemoveAT() { RemoveMark(m_pFullBreathMap->m_dwAT, m_pFullBreathMap->m_nATIndex); }
void CVamberDoc::OnUpdateRemoveAT(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pFullBreathMap->m_dwAT != 0); }
void CVamberDoc::OnRemoveRCP() { RemoveMark(m_pFullBreathMap->m_dwRCP, m_pFullBreathMap->m_nRCPIndex); }
void CVamberDoc::OnUpdateRemoveRCP(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pFullBreathMap->m_dwRCP != 0); }
void CVamberDoc::OnRemoveAeT() { RemoveMark(m_pFullBreathMap->m_dwAeT, m_pFullBreathMap->m_nAeTIndex); }
void CVamberDoc::OnUpdateRemoveAeT(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pFullBreathMap->m_dwAeT != 0); }

void CVamberDoc::OnTableParameters()
{
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view))
            table->OnParameters();
}

void CVamberDoc::OnPrintTable()
{
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view))
            table->OnPrintTable();
}

void CVamberDoc::OnUpdateFindingAtRcp(CCmdUI* pCmdUI)
{
    const bool phases = m_pPhaseData->GetProjectedCount() > 1 || m_pPhaseData->GetRealCount() > 1;
    pCmdUI->Enable((theApp().m_nState & VS_RESULTS) && phases);
    pCmdUI->SetCheck(m_bThresholdMode ? 1 : 0);
}

void CVamberDoc::OnNewRow()
{
    // The views read the new rows here, on the interface thread, under the shared lock.
    ASSERT_INTERFACE_THREAD();
    UpdateAllViews(nullptr, HINT_NEW_ROW);
}
