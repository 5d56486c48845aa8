// CVamberApp's commands of the main window (the message map), the status texts and the links to
// outside programs that the start uses.
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/Resources.h"
#include "documents/VamberDoc.h"
#include "patient/PatientData.h"
#include "documents/DocTorviTest.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "shell/options/DeviceConfigurationSheet.h"
#include "shell/dialogs/DlgAboutProgram.h"
#include "shell/dialogs/DlgAmbientConditions.h"
#include "shell/dialogs/DlgBicycleService.h"
#include "documents/dialogs/DlgCalibrationO2Sensor.h"
#include "shell/dialogs/DlgCommService.h"
#include "shell/dialogs/DlgPrintConfiguration.h"
#include "shell/dialogs/DlgQ418Service.h"
#include "shell/dialogs/DlgSpirometryTestParameters.h"
#include "shell/dialogs/DlgT2000Service.h"
#include "shell/dialogs/DlgTreadmillService.h"
#include "shell/dialogs/DlgUser.h"
#include "shell/MeasuringUnitCheck.h"
#include "shell/options/TestOptionsSheet.h"
#include "spirometry/BrevanLink.h"
#include "ui/PrintDialog.h"
#include "ui/View.h"
#include "views/ViewChart.h"
#include "shell/MainFrame.h"
#include "shell/PelvarPatientFile.h"
#include "ui/DocTemplate.h"
#include "ui/Document.h"
#include "ui/FileDialog.h"
#include "ui/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"

#include "../../resources/Vamber/resource.h"

#include <memory>

namespace {

// The patient data dialog with every field editable, and its form while a test is open.
constexpr int kAllFieldsEditable = 0xFF;
constexpr int kRestrictedForm = 0;

// Users who may change every field of the patient while a test is open.
bool MayEditOpenTestPatient(int userLevel)
{
    return userLevel == 10 || userLevel == 20 || userLevel == 101;
}

// Bits of "Aplication Type".
constexpr int kAppSpirometry = 0x1; // the measuring unit serves the spirometry program
constexpr int kAppNoGasAnalyser = 0x2;

// Tries of the measuring-unit commands of the menu.
constexpr int kUnitTries = 3;

// An ambient entry younger than this many whole hours is taken without asking.
constexpr int kAmbientValidHours = 4;
// Added to the age in hours before it is truncated, so that an age a rounding below a whole hour
// counts as that hour.
constexpr double kAmbientHourRounding = 0.000005787037037037037;
// The unit needs a pause after its port opened before it takes a command.
constexpr DWORD kUnitSettleMs = 50;

// "ErgometrCooperationMode": the program drives the ergometer through its driver.
constexpr int kCooperationDriven = 2;

// "LoadSource" bit: the ergometer's load follows the phases in cooperation mode 3.
constexpr int kLoadSourcePhases = 0x2;

template <class Dialog> void RunServiceDialog()
{
    Dialog dialog;
    dialog.DoModal();
}

} // namespace

BEGIN_MESSAGE_MAP(CVamberApp, CKelmApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_TEST_LABORATORY, OnTestLaboratory)
    ON_UPDATE_COMMAND_UI(ID_TEST_LABORATORY, OnUpdateNewTest)
    ON_COMMAND(ID_TEST_FIELD, OnTestField)
    ON_UPDATE_COMMAND_UI(ID_TEST_FIELD, OnUpdateNewTest)
    ON_COMMAND(ID_PATIENT_DATA, OnPatientData)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_PATIENT_NEW, OnPatientNew)
    ON_COMMAND(ID_TEST_WITH_ECG, OnTestWithEcg)
    ON_UPDATE_COMMAND_UI(ID_TEST_WITH_ECG, OnUpdateTestWithEcg)
    ON_COMMAND(ID_DATABASE_SELECT_PATIENT, OnSelectPatient)
    ON_UPDATE_COMMAND_UI(ID_DATABASE_SELECT_PATIENT, OnUpdateSelectPatient)
    ON_UPDATE_COMMAND_UI(ID_PATIENT_NEW, OnUpdatePatientNew)
    ON_COMMAND(ID_CALIBRATION_VOLUME, OnCalibrationVolume)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATION_VOLUME, OnUpdateCalibrationVolume)
    ON_COMMAND(ID_CALIBRATION_GASES, OnCalibrationGases)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATION_GASES, OnUpdateCalibrationGases)
    ON_COMMAND(ID_AMBIENT_CONDITIONS, OnAmbientConditions)
    ON_UPDATE_COMMAND_UI(ID_AMBIENT_CONDITIONS, OnUpdateAmbientConditions)
    ON_COMMAND(ID_PRINT_CONFIGURATION, OnPrintConfiguration)
    ON_COMMAND(ID_HARDWARE_CONFIGURATION, OnHardwareConfiguration)
    ON_UPDATE_COMMAND_UI(ID_HARDWARE_CONFIGURATION, OnUpdateHardwareConfiguration)
    ON_COMMAND(ID_USER, OnUser)
    ON_COMMAND(ID_SERVICE_TREADMILL, OnServiceTreadmill)
    ON_UPDATE_COMMAND_UI(ID_SERVICE_TREADMILL, OnUpdateService)
    ON_COMMAND(ID_TEST_SPIROMETRY, OnTestSpirometry)
    ON_UPDATE_COMMAND_UI(ID_TEST_SPIROMETRY, OnUpdateSpirometry)
    ON_COMMAND(ID_TEST_ERGOSPIROMETRY, OnTestBigErgometer)
    ON_UPDATE_COMMAND_UI(ID_TEST_ERGOSPIROMETRY, OnUpdateTestBigErgometer)
    ON_COMMAND(ID_TAKE_BV_PARAMS, OnTakeBVParams)
    ON_UPDATE_COMMAND_UI(ID_TAKE_BV_PARAMS, OnUpdateSpirometry)
    ON_COMMAND(ID_SERVICE_BICYCLE, OnServiceBicycle)
    ON_UPDATE_COMMAND_UI(ID_SERVICE_BICYCLE, OnUpdateService)
    ON_COMMAND(ID_SKIP_VENTILATION, OnSkipVentilation)
    ON_UPDATE_COMMAND_UI(ID_SKIP_VENTILATION, OnUpdateSkipVentilation)
    ON_COMMAND(ID_TEST_FROM_DEVICE, OnTestFromDevice)
    ON_UPDATE_COMMAND_UI(ID_TEST_FROM_DEVICE, OnUpdateNewTest)
    ON_COMMAND(ID_SERVICE_COMM, OnServiceComm)
    ON_UPDATE_COMMAND_UI(ID_SERVICE_COMM, OnUpdateService)
    ON_COMMAND(ID_TEST_STABILIZATION, OnTestStabilisation)
    ON_UPDATE_COMMAND_UI(ID_TEST_STABILIZATION, OnUpdateTestStabilisation)
    ON_COMMAND(ID_CALIBRATION_GASES_HIGH_O2, OnCalibrationGasesHighO2)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATION_GASES_HIGH_O2, OnUpdateCalibrationGasesHighO2)
    ON_COMMAND(ID_CALIBRATION_OXYGEN_SENSOR, OnCalibrationOxygenSensor)
    ON_COMMAND(ID_SERVICE_TREADMILL_T2000, OnServiceTreadmillT2000)
    ON_UPDATE_COMMAND_UI(ID_SERVICE_TREADMILL_T2000, OnUpdateService)
    ON_COMMAND(ID_JUMP_TO_LAST_PHASE, OnJumpToLastPhase)
    ON_UPDATE_COMMAND_UI(ID_JUMP_TO_LAST_PHASE, OnUpdateJumpToPhase)
    ON_COMMAND(ID_TEST_OPTIONS, OnTestOptions)
    ON_COMMAND(ID_JUMP_TO_NEXT_PHASE, OnJumpToNextPhase)
    ON_UPDATE_COMMAND_UI(ID_JUMP_TO_NEXT_PHASE, OnUpdateJumpToPhase)
    ON_COMMAND(ID_SERVICE_BICYCLE_ERGOSANA, OnServiceBicycleErgosana)
    ON_UPDATE_COMMAND_UI(ID_SERVICE_BICYCLE_ERGOSANA, OnUpdateService)
    ON_COMMAND(ID_TEST_CARDIAC_OUTPUT, OnTestCardiacOutput)
    ON_UPDATE_COMMAND_UI(ID_TEST_CARDIAC_OUTPUT, OnUpdateTestCardiacOutput)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

// ------------------------------------------------------------------------------- commands

void CVamberApp::OnAppAbout()
{
    CDlgAboutProgram dialog;
    dialog.DoModal();
}

CString CVamberApp::TestFileFilter()
{
    CString filter;
    if (CDocTemplate* tmpl = GetDocTemplate(TEST_KIND_ONLINE)) {
        CString name, ext;
        tmpl->GetDocString(name, CDocTemplate::filterName);
        tmpl->GetDocString(ext, CDocTemplate::filterExt);
        filter = name + "|*" + ext + "||";
    }
    return filter;
}

CString CVamberApp::InResultsFolder(const CString& name) const
{
    CString path = m_strPathName;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    return path + name;
}

void CVamberApp::InstallDocumentPrompts()
{
    // Save As (and Save of a test without a file) asks for the file in the file window, in the
    // results folder when the test has no folder of its own yet.
    DocumentPrompts prompts = AfxSetDocumentPrompts({});
    prompts.saveAsName = [](CString& fileName, CDocTemplate*) -> BOOL {
        CVamberApp* app = VamberGetApp();
        if (!app)
            return FALSE;
        const CString proposed = fileName.Find('\\') >= 0 ? fileName : app->InResultsFolder(fileName);
        CFileDialog dialog(FALSE, "vmr", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, app->TestFileFilter(),
                           app->m_pMainWnd);
        if (dialog.DoModal() != IDOK)
            return FALSE;
        fileName = dialog.GetPathName();
        return TRUE;
    };
    // The documents tell their file errors themselves; what the framework still reports (a failure
    // of the program rather than of the file, memory for one) is not left to the standard error,
    // where nobody at the workstation reads it.
    prompts.message = [](DocumentPrompts::Kind kind, const CString& text) -> int {
        if (kind == DocumentPrompts::AskToSave)
            return AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return IDOK;
    };
    AfxSetDocumentPrompts(prompts);
}

void CVamberApp::OnFileOpen()
{
    // Opens in the results folder.
    CFileDialog dialog(TRUE, nullptr, InResultsFolder(".vmr"), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TestFileFilter(),
                       m_pMainWnd);
    CString title;
    title.LoadString(AFX_IDS_OPENFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() == IDOK)
        OpenTestFile(dialog.GetPathName());
}

void CVamberApp::OnPatientNew()
{
    auto patient = std::make_unique<CPatientData>();
    if (patient->New())
        SetPatient(patient.release());
}

void CVamberApp::OnUpdatePatientNew(CCmdUI* pCmdUI) { pCmdUI->Enable(!(m_nState & VS_TEST_OPEN)); }

void CVamberApp::OnPatientData()
{
    if (!m_pPatient || !m_pPatient->Valid()) {
        OnPatientNew();
        return;
    }
    if (!(m_nState & VS_TEST_OPEN)) {
        m_pPatient->Edit(kAllFieldsEditable, nullptr);
        return;
    }
    if (!MayEditOpenTestPatient(m_nUserLevel)) {
        m_pPatient->Edit(kRestrictedForm, nullptr);
        return;
    }
    int result = 0;
    m_pPatient->Edit(kAllFieldsEditable, &result);
    if (result == 1 && m_pMainWnd) {
        // The open test takes the edited patient, then the title follows.
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_PATIENT_EDITED, 0);
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_PATIENT_CHANGED, 0);
    }
}

void CVamberApp::OnTestLaboratory() { NewTestDocument(TEST_KIND_ONLINE); }

void CVamberApp::OnTestField() { NewTestDocument(TEST_KIND_OFFLINE); }

bool CVamberApp::MayStartNewTest() const { return !m_bDocOpen && m_pPatient && m_pPatient->Valid(); }

void CVamberApp::OnUpdateNewTest(CCmdUI* pCmdUI) { pCmdUI->Enable(MayStartNewTest()); }

void CVamberApp::OnTestBigErgometer() { NewTestDocument(TEST_KIND_BIG); }

void CVamberApp::OnUpdateTestBigErgometer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MayStartNewTest() && m_nErgometrCooperationMode == kCooperationDriven);
}

void CVamberApp::OnTestStabilisation() { NewTestDocument(TEST_KIND_STABIL_O2_AIR); }

void CVamberApp::OnUpdateTestStabilisation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MayStartNewTest() && HasStabilisationDevice());
}

// A port number 0 is the settings' "no such device".
bool CVamberApp::HasStabilisationDevice() const { return m_nStabilReadPort != 0 && m_nStabilCtrlPort != 0; }

void CVamberApp::OnUpdateTestCardiacOutput(CCmdUI* pCmdUI) { pCmdUI->Enable(MayStartNewTest() && m_nCOCtrlPort != 0); }

void CVamberApp::OnTestFromDevice() { NewTestDocument(TEST_KIND_FROM_DEVICE); }

void CVamberApp::OnCalibrationVolume() { NewTestDocument(TEST_KIND_CALIB_SPIRO); }

void CVamberApp::OnCalibrationGases() { NewTestDocument(TEST_KIND_CALIB_GAS); }

void CVamberApp::OnCalibrationGasesHighO2()
{
    m_bHighO2Calibration = TRUE;
    NewTestDocument(TEST_KIND_CALIB_GAS_BIG);
}

// A calibration's window sets no test bit of the state; its document counts as open.
bool CVamberApp::MayCalibrate() const { return !(m_nState & VS_TEST_OPEN) && !m_bDocOpen; }

void CVamberApp::OnUpdateCalibrationVolume(CCmdUI* pCmdUI) { pCmdUI->Enable(MayCalibrate()); }

bool CVamberApp::MayCalibrateGases() const { return MayCalibrate() && !(m_nAplicationType & kAppNoGasAnalyser); }

void CVamberApp::OnUpdateCalibrationGases(CCmdUI* pCmdUI) { pCmdUI->Enable(MayCalibrateGases()); }

void CVamberApp::OnUpdateCalibrationGasesHighO2(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MayCalibrateGases() && HasStabilisationDevice());
}

void CVamberApp::OnAmbientConditions() { CheckAmbientConditions(TRUE); }

void CVamberApp::OnUpdateAmbientConditions(CCmdUI* pCmdUI) { pCmdUI->Enable(!(m_nState & VS_ACQUISITION)); }

void CVamberApp::OnPrintConfiguration() { CDlgPrintConfiguration::Run(*this, m_pMainWnd); }

void CVamberApp::OnHardwareConfiguration()
{
    CDeviceConfigurationSheet sheet(m_pMainWnd);
    if (sheet.Run(*this))
        RefreshOpenTest();
}

void CVamberApp::OnUpdateHardwareConfiguration(CCmdUI* pCmdUI) { pCmdUI->Enable(!(m_nState & VS_NEW_TEST)); }

void CVamberApp::OnTestOptions()
{
    CTestOptionsSheet sheet(m_pMainWnd);
    if (sheet.Run(*this))
        RefreshOpenTest();
}

void CVamberApp::RefreshOpenTest()
{
    if (!(m_nState & VS_TEST_OPEN))
        return;
    CDocTorviTest* test = FindTorviTestDoc();
    if (!test)
        return;
    // The chart views of a test still being recorded take the new settings; a finished test's
    // results keep the charts they are shown with.
    if (!(m_nState & VS_RESULTS)) {
        POSITION pos = test->GetFirstViewPosition();
        while (pos)
            if (auto* chart = dynamic_cast<CViewChart*>(test->GetNextView(pos)))
                chart->ReloadSettings();
    }
    test->UpdateAllViews(nullptr, HINT_SETTINGS);
}

void CVamberApp::OnCalibrationOxygenSensor()
{
    CDlgCalibrationO2Sensor dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK)
        return;
    m_dStabilO2Coef = dialog.GetCoefficient();
    m_dStabilO2Model = dialog.GetModelGas();
    m_dStabilO2CalibPress = double(m_nPressure);
    m_dateStabilO2Calib = COleDateTime::GetCurrentTime();
    SerialSettings(FALSE);
}

void CVamberApp::OnUser()
{
    CDlgUser dialog(m_pMainWnd);
    if (dialog.DoModal() == IDOK)
        m_nUserLevel = dialog.GetUserLevel();
}

void CVamberApp::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE, PD_ALLPAGES, m_pMainWnd);
    dialog.DoModal();
}

void CVamberApp::OnTestSpirometry()
{
    if ((m_nAplicationType & kAppSpirometry) && !MeasuringUnitAnswers(UNIT_CMD_SPIROMETRY, kUnitTries))
        return;
    delete m_pSpiroLink;
    m_pSpiroLink = new CBrevanLink(nullptr);
    m_pSpiroLink->SetClientHWnd(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
    m_pSpiroLink->FreeOpen(m_pPatient);
}

void CVamberApp::OnTakeBVParams()
{
    CDlgSpirometryTestParameters dialog(m_pMainWnd);
    dialog.DoModal();
}

void CVamberApp::OnUpdateSpirometry(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MayStartNewTest() && (m_nAplicationType & kAppSpirometry));
}

void CVamberApp::OnSkipVentilation() { MeasuringUnitAnswers(UNIT_CMD_STOP, kUnitTries); }

void CVamberApp::OnUpdateSkipVentilation(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nEnableSkipVentil == 1); }

void CVamberApp::OnServiceTreadmill() { RunServiceDialog<CDlgTreadmillService>(); }

void CVamberApp::OnServiceBicycle() { RunServiceDialog<CDlgBicycleService>(); }

void CVamberApp::OnServiceTreadmillT2000() { RunServiceDialog<CDlgT2000Service>(); }

void CVamberApp::OnServiceBicycleErgosana() { RunServiceDialog<CDlgQ418Service>(); }

void CVamberApp::OnServiceComm() { RunServiceDialog<CDlgCommService>(); }

void CVamberApp::OnUpdateService(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nUserLevel == USER_LEVEL_SERVICE); }

void CVamberApp::OnJumpToLastPhase() { m_bJumpToLastPhase = TRUE; }

void CVamberApp::OnJumpToNextPhase() { m_bJumpToNextPhase = TRUE; }

void CVamberApp::OnUpdateJumpToPhase(CCmdUI* pCmdUI)
{
    const int state = m_nState;
    const int mode = m_nErgometrCooperationMode;
    const bool ergometerFollowsPhases = mode == kCooperationDriven || (mode == 3 && (m_nLoadSource & kLoadSourcePhases));
    pCmdUI->Enable(m_bAutoPhaseControl && (state & VS_ACQUISITION) && !(state & VS_CONTROL_PHASE) &&
                   ergometerFollowsPhases);
}

BOOL CVamberApp::CheckAmbientConditions(BOOL force)
{
    if (!force && !(m_nAmbientConfig & CDlgAmbientConditions::CFG_AUTO_READ) &&
        m_dateAmbient.GetStatus() == COleDateTime::valid) {
        const double seconds = (COleDateTime::GetCurrentTime() - m_dateAmbient).GetTotalSeconds();
        const int hours = int(seconds / 3600.0 + kAmbientHourRounding);
        // An entry dated in the future (a clock set back) is no proof of fresh conditions.
        if (seconds >= 0.0 && hours < kAmbientValidHours)
            return TRUE;
    }
    if (CDlgAmbientConditions::Run(*this, force, m_pMainWnd) != IDOK)
        return FALSE;

    CErgospirometer unit(CErgospirometer::KIND_SERIAL, 0);
    if (unit.Open()) {
        Sleep(kUnitSettleMs);
        const int pressure = m_nPressure;
        const BYTE params[] = {BYTE(m_nTemperature & 0xFF), BYTE(m_nHumidity & 0xFF), BYTE((pressure >> 8) & 0xFF),
                               BYTE(pressure & 0xFF)};
        const BOOL kept = unit.SendSetting(UNIT_CMD_AMBIENT, params, int(sizeof params));
        unit.Close();
        // The conditions stay confirmed for the program's own computations; the unit, which would
        // record a test by itself under others, is said to have missed them.
        if (!kept)
            MsgBox(IDS_AMBIENT_NOT_KEPT, MB_OK | MB_ICONEXCLAMATION);
    }
    return TRUE;
}

CDocument* CVamberApp::NewTestDocument(int templateIndex)
{
    CDocTemplate* tmpl = GetDocTemplate(templateIndex);
    if (!tmpl)
        return nullptr;
    if (!CheckAmbientConditions(FALSE))
        return nullptr;
    CDocument* doc = nullptr;
    {
        CWaitCursor wait;
        doc = tmpl->OpenDocumentFile(nullptr, TRUE);
    }
    if (auto* test = dynamic_cast<CVamberDoc*>(doc))
        test->OnNewTest();
    // A test that cannot start (no calibration) closes itself in OnNewTest.
    POSITION pos = tmpl->GetFirstDocPosition();
    while (pos)
        if (tmpl->GetNextDoc(pos) == doc)
            return doc;
    return nullptr;
}

// ------------------------------------------------------------------------------- status and links

BOOL CVamberApp::ImportPelvarPatient(CPatientData& patient)
{
    CString text;
    if (!CPelvarPatientFile::ReadAndDelete(text) || !CPelvarPatientFile::Parse(text, patient)) {
        MsgBox(IDS_SMARTFILE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CVamberApp::SetUILanguage(WORD primary, WORD)
{
    switch (primary) {
    case Resources::Polish:
    case Resources::English:
    case Resources::Hungarian:
        Resources::SetLanguage(Resources::Language(primary));
        break;
    default:
        break; // the system's language stays
    }
}

void CVamberApp::ShowStatusText(UINT id)
{
    CString text;
    text.LoadString(id);
    {
        CSingleLock lock(&m_csShared, TRUE);
        m_strStatus = text;
    }
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_STATUS_TEXT, 0);
}

void CVamberApp::SetStatusMessage(UINT id)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetMessageText(id);
}

BOOL CVamberApp::HasActiveChild() const
{
    const CMainFrame* frame = GetMainFrame();
    return frame && frame->GetSafeHwnd() && frame->MDIGetActive() != nullptr;
}
