// CVamberApp's start and end: InitInstance, ExitInstance and the opening of test files.
#include "application/VamberApp.h"

#include "core/Registry.h"
#include "ipc/Bus.h"
#include "documents/CrashFile.h"
#include "documents/DocBigTorviTest.h"
#include "documents/DocCOTest.h"
#include "documents/DocCalibGas.h"
#include "documents/DocCalibGasBigTorvi.h"
#include "documents/DocCalibSpiro.h"
#include "documents/DocOfflineTest.h"
#include "documents/DocOnlineTest.h"
#include "documents/DocStabilO2AirTest.h"
#include "documents/DocTestFromDevice.h"
#include "documents/DocTorviTest.h"
#include "documents/TorviDocTemplate.h"
#include "DtbManager.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "predict/Predict.h"
#include "shell/ExportCommandLineInfo.h"
#include "shell/MainFrame.h"
#include "shell/VamberCommandLineInfo.h"
#include "ui/DocManager.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"
#include "views/BaseFlowView.h"
#include "views/ChildFrame.h"
#include "views/LaboratoryChoice.h"

#include "../../resources/Vamber/resource.h"

#include <clocale>
#include <memory>

namespace {

// The application kind of the main program (it picks the shared library's test templates).
constexpr UINT kAppTypeMain = 1;
// The number of files on the recent-file list.
constexpr UINT kRecentFiles = 8;
// Bit 3 of "Aplication Type": the program works with the SmartSoft ECG system.
constexpr int kAppTypeSmartSoft = 0x8;
// The patient data dialog with every field editable.
constexpr int kAllFieldsEditable = 0xFF;
// Attempts at the first object of a test file.
constexpr int kReadAttempts = 3;

struct TemplateEntry {
    CRuntimeClass* docClass;
    UINT resource;
};

// The templates in the order of the test kinds (the template index of every test kind).
const TemplateEntry* Templates()
{
    static const TemplateEntry entries[TEST_KIND_COUNT] = {
        {RUNTIME_CLASS(CDocOnlineTest), IDR_VAMBER_TYPE},       {RUNTIME_CLASS(CDocOfflineTest), IDR_VAMBER_TYPE},
        {RUNTIME_CLASS(CDocCalibSpiro), IDR_VAMBER_TYPE},       {RUNTIME_CLASS(CDocCalibGas), IDR_VAMBER_TYPE},
        {RUNTIME_CLASS(CDocBigTorviTest), IDR_LUMTAR_TYPE},     {RUNTIME_CLASS(CDocCalibGasBigTorvi), IDR_LUMTAR_TYPE},
        {RUNTIME_CLASS(CDocTestFromDevice), IDR_VAMBER_TYPE},   {RUNTIME_CLASS(CDocStabilO2AirTest), IDR_LUMTAR_TYPE},
        {RUNTIME_CLASS(CDocCOTest), IDR_LUMTAR_TYPE},
    };
    return entries;
}

// The primary language of "UILanguage" 1..3; 0 for the system's.
WORD LanguageOfSetting(int setting)
{
    switch (setting) {
    case 1: return 0x15;
    case 2: return 0x09;
    case 3: return 0x0E;
    default: return 0;
    }
}

} // namespace

BOOL CVamberApp::InitInstance()
{
    SetAppType(kAppTypeMain);
    if (!CKelmApp::InitInstance())
        return FALSE;

    // The user's locale for dates and texts; numbers stay in the "C" form of every stored file.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    SetRegistryKey("Kelm");
    LoadStdProfileSettings(kRecentFiles);
    const BOOL tableChoiceStored = LaboratoryChoice::IsTableChoiceStored(*this);
    SerialSettings(TRUE);
    m_bSettingsLoaded = TRUE;

    SetUILanguage(LanguageOfSetting(m_nUILanguage), 1);
    // The table's columns are named in the interface language, which is known only now.
    if (!tableChoiceStored)
        LaboratoryChoice::PutTableChoice(*this);

    // Any program of the user reaches our windows on the session bus: of them only the peers we
    // started or adopted may give commands (start, stop, finish a test ...).
    CBus::Instance().SetCommandSenders([](pid_t sender) {
        const CVamberApp* app = VamberGetApp();
        return app && app->m_knownPeers.Knows(sender);
    });

    AddDocTemplates();
    InstallDocumentPrompts();

    m_bDatabaseInstalled = CDtbManager().IsInstalled() ? TRUE : FALSE;

    auto* frame = new CMainFrame;
    // A frame whose window failed in its creation has deleted itself with the window.
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
        return FALSE;
    if (m_nEnableSkipVentil == 0)
        if (CMenu* menu = frame->GetMenu())
            menu->DeleteMenu(ID_SKIP_VENTILATION, MF_BYCOMMAND);

    m_pMainWnd = frame;
    frame->DragAcceptFiles();
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CVamberCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_bStartedBySwitch = cmdInfo.m_bStartedBySwitch;
    CExportCommandLineInfo exportInfo;
    ParseCommandLine(exportInfo);

    BuildEcgCodes();

    if (HasPendingFieldTest()) {
        if (RefusedByPendingFieldTest(cmdInfo, exportInfo))
            return FALSE;
        ContinueFieldTest();
    } else if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }

    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();

    if (exportInfo.m_bExport) {
        OpenTestFile(exportInfo.m_strTestFile);
        return FALSE; // the program was started for the export alone
    }

    ShowStartNotices();

    if ((m_nAplicationType & kAppTypeSmartSoft) && m_nSmartSoftEkgCooperation == 1 && m_bStartedBySwitch)
        StartFromPelvar();
    return TRUE;
}

BOOL CVamberApp::RefusedByPendingFieldTest(const CVamberCommandLineInfo& info, const CExportCommandLineInfo& exportInfo)
{
    // While a field test waits to be finished, no file may open: the export too would open one.
    const bool asksForFile = info.m_nShellCommand != CCommandLineInfo::FileNew || exportInfo.m_bExport;
    if (!asksForFile)
        return FALSE;
    MsgBox(IDS_FIELD_TEST_PENDING, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void CVamberApp::ShowStartNotices()
{
    CString notice = Registry::SetAsideNotice();
    if (CPredict* predict = GetPredict()) {
        const CString gli = predict->TakeGliNotice();
        if (!gli.IsEmpty())
            notice += (notice.IsEmpty() ? "" : "\n\n") + gli;
    }
    if (!notice.IsEmpty())
        MsgBox(notice, MB_OK | MB_ICONEXCLAMATION);
    CCrashFile::OfferLeftOver();
}

int CVamberApp::ExitInstance()
{
    // "PowerOnSensors" asks for the sensors to stay powered; this system has nothing to switch.
    // Settings are stored only when they were loaded: a start that failed before would otherwise
    // overwrite the user's settings with the defaults.
    if (m_bSettingsLoaded) {
        m_strTombelParams = m_strTombelParamsOwn;
        SerialSettings(FALSE);
    }
    CMainFrame::CloseQuenor();
    m_pKestrowWatch.reset();
    CBus::Instance().SetCommandSenders(nullptr);
    const int code = CKelmApp::ExitInstance();
    return m_bExportFailed ? 1 : code;
}

CMainFrame* CVamberApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// ------------------------------------------------------------------------------- test files

CDocument* CVamberApp::OpenDocumentFile(LPCTSTR path)
{
    CExportCommandLineInfo exportInfo;
    ParseCommandLine(exportInfo);
    return OpenTestFile(exportInfo.m_bExport ? exportInfo.m_strTestFile.GetString() : path);
}

CDocument* CVamberApp::OpenTestFile(LPCTSTR path)
{
    CExportCommandLineInfo exportInfo;
    ParseCommandLine(exportInfo);
    const CString file = exportInfo.m_bExport ? exportInfo.m_strTestFile : CString(path ? path : "");
    // No name would make the template a new, empty test instead of opening one.
    if (file.IsEmpty())
        return nullptr;
    CDocument* doc = nullptr;
    {
        CWaitCursor wait;
        if (CDocTemplate* tmpl = GetDocTemplate(GetTestKindOfFile(file)))
            doc = tmpl->OpenDocumentFile(file, TRUE);
    }
    // The start opens the export's test file twice (as the shell command and for the export); the
    // export is written by the first open only, successful or not.
    if (exportInfo.m_bExport && !m_bExportDone) {
        m_bExportDone = TRUE;
        auto* vamberDoc = dynamic_cast<CVamberDoc*>(doc);
        if (!vamberDoc || !WriteCommandLineExport(*vamberDoc, exportInfo.m_strOutputFile))
            m_bExportFailed = TRUE;
    }
    return doc;
}

int CVamberApp::GetTestKindOfFile(LPCTSTR path)
{
    // Only a patient record is read from the file: the first object, with its test information.
    std::unique_ptr<CPatientData> patient(ExtractPatientFromFile(path, 0, 1, kReadAttempts));
    if (!patient)
        return TEST_KIND_ONLINE;
    return FindTestKind(patient->GetTestInfo()->m_strTestKind);
}

void CVamberApp::AddDocTemplates()
{
    if (GetDocTemplate(0) != nullptr) // a second start in one process (tests) keeps the first set
        return;
    for (int i = 0; i < TEST_KIND_COUNT; ++i)
        AfxGetDocManager()->AddDocTemplate(new CTorviDocTemplate(Templates()[i].resource, Templates()[i].docClass,
                                                                 RUNTIME_CLASS(CChildFrame),
                                                                 RUNTIME_CLASS(CBaseFlowView)));
}

CDocTemplate* CVamberApp::GetDocTemplate(int index) const
{
    CDocManager* manager = AfxGetDocManager();
    POSITION pos = manager->GetFirstDocTemplatePosition();
    for (int i = 0; pos; ++i) {
        CDocTemplate* tmpl = manager->GetNextDocTemplate(pos);
        if (i == index)
            return tmpl;
    }
    return nullptr;
}

BOOL CVamberApp::ContinueFieldTest()
{
    m_nState |= VS_FIELD_TEST | VS_FIELD_REOPENED;
    CDocument* doc = OpenTestFile(m_strStartedTestFile);
    if (!doc)
        m_nState &= ~(VS_FIELD_TEST | VS_FIELD_REOPENED);
    m_nContinueTest = 0;
    m_strStartedTestFile.Empty();
    return doc != nullptr;
}

CDocTorviTest* CVamberApp::FindTorviTestDoc() const
{
    CDocManager* manager = AfxGetDocManager();
    POSITION pos = manager->GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = manager->GetNextDocTemplate(pos);
        POSITION docPos = tmpl->GetFirstDocPosition();
        while (docPos)
            if (auto* doc = dynamic_cast<CDocTorviTest*>(tmpl->GetNextDoc(docPos)))
                return doc;
    }
    return nullptr;
}

double CVamberApp::GetTestTime() const
{
    const CDocTorviTest* doc = FindTorviTestDoc();
    return doc ? GetTestTime(doc->m_pTestData) : 0.0;
}

void CVamberApp::StartFromPelvar()
{
    auto patient = std::make_unique<CPatientData>();
    if (!ImportPelvarPatient(*patient))
        return;
    // The ECG program that started us drives the load.
    BeginEcgLoadSession();
    // The bridge's data become the current patient only as the user confirms them.
    int result = 0;
    patient->Edit(kAllFieldsEditable, &result);
    if (result != 1 || !patient->Valid()) {
        EndEcgLoadSession();
        return;
    }
    SetPatient(patient.release());
    if (!NewTestDocument(TEST_KIND_ONLINE)) {
        EndEcgLoadSession();
        return;
    }
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, ID_TEST_START, 0);
}
