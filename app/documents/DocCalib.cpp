#include "documents/DocCalib.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgCalibrationBase.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

IMPLEMENT_DYNAMIC(CDocCalib, CVamberDoc)

BEGIN_MESSAGE_MAP(CDocCalib, CVamberDoc)
    ON_COMMAND(ID_DOC_TEST_START, OnTestStart)
    ON_COMMAND(ID_TEST_STOP, OnTestStop)
    ON_COMMAND(ID_CALIB_SAVE, OnSaveCalibration)
    ON_COMMAND(ID_CALIB_DIALOG_CLOSED, OnDialogClosed)
    ON_COMMAND(ID_CALIB_CLOSE_DOCUMENT, OnCloseCommand)
    // The window of a calibration carries the test menu. What it offers for a test has nothing to
    // act on here (a calibration is neither saved, printed nor commented, and has no results to
    // show), and the calibration's Stop is its dialog's button, which keeps the dialog's state.
    ON_UPDATE_COMMAND_UI(ID_TEST_STOP, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DIRECT, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_PRINT_TABLE, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_TABLE_PARAMETERS, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_COMMENT, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_BMR_CONFIGURATION, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_LAST_BV_PARAMS, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_SHOW_PREDICTS, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_ECG_PARAMETERS, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_SAVE_TO_DATABASE, OnUpdateTestCommand)
    ON_UPDATE_COMMAND_UI(ID_DOC_SAVE_TO_DATABASE_OPEN, OnUpdateTestCommand)
END_MESSAGE_MAP()

namespace {
constexpr DWORD kUnitCommandGapMs = 50;
} // namespace

CDocCalib::CDocCalib(const char* testKindKey) : CVamberDoc(testKindKey) {}

CDocCalib::~CDocCalib() = default;

BOOL CDocCalib::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_bNewDocument = 1;
    theApp().m_bDocOpen = TRUE;
    return TRUE;
}

void CDocCalib::OnNewTest()
{
    m_pDialog.reset(CreateCalibDialog());
    if (!m_pDialog || !m_pDialog->Create(m_pDialog->GetTemplateId(), m_pMainWnd)) {
        m_pDialog.reset();
        MsgBox(IDS_CALIB_DIALOG_FAILED, MB_OK | MB_ICONEXCLAMATION);
        OnCloseDocument();
        return;
    }
    m_hDialog = m_pDialog->GetSafeHwnd();
    m_pDialog->ShowWindow(SW_SHOW);
}

void CDocCalib::OnCloseDocument()
{
    // A worker still running stops before its dialog goes.
    if (IsAcquisitionThreadRunning())
        StopAcquisition();
    m_hDialog = nullptr;
    if (m_pDialog && m_pDialog->GetSafeHwnd())
        m_pDialog->DestroyWindow();
    m_pDialog.reset();
    CVamberDoc::OnCloseDocument();
}

void CDocCalib::OnUpdateTestCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CDocCalib::OnDialogClosed()
{
    // The dialog is still in its handler: the document (and with it the dialog) goes afterwards.
    PostToDocument(ID_CALIB_CLOSE_DOCUMENT);
}

void CDocCalib::OnCloseCommand()
{
    if (m_bStarting) {
        m_bAbandoned = TRUE;
        return;
    }
    OnCloseDocument();
}

void CDocCalib::SendToDialog(UINT command)
{
    if (m_pDialog && m_pDialog->GetSafeHwnd())
        m_pDialog->SendMessage(WM_COMMAND, command, 0);
}

void CDocCalib::PostToDialog(UINT command) const
{
    if (m_hDialog)
        ::PostMessage(m_hDialog, WM_COMMAND, command, 0);
}

void CDocCalib::OnMeasurementAborted(void* pArg)
{
    CVamberDoc::OnMeasurementAborted(pArg);
    SendToDialog(IDCANCEL);
}

void CDocCalib::StartMeasurement()
{
    SendLoadSettings();
    SendErgometerSettings();
    PrepareAcquisition();
}

void CDocCalib::OnTestStart()
{
    // A failed run never leaves the coefficients of an earlier one to be saved.
    m_bValid = 0;
    // Tests still in the unit's memory go first, when the user lets them; otherwise no start.
    if (!ClearDeviceMemory(FALSE)) {
        m_pErgospirometer->Close();
        return;
    }
    m_bStarting = TRUE;
    StartAcquisition();
    m_bStarting = FALSE;
    if (m_bAbandoned) {
        // A start that got as far as running stops (2), as one that did not has done already.
        if (m_bRunning)
            OnTestStop();
        // The dialog's Start handler is still on the stack: the document goes after it.
        PostToDocument(ID_CALIB_CLOSE_DOCUMENT);
        return;
    }
    if (m_bRunning)
        SendToDialog(ID_CALIB_RUNNING);
}

void CDocCalib::OnTestStop()
{
    m_bRunning = 0;
    StopAcquisition();
}

void CDocCalib::OnSaveCalibration()
{
    if (!m_bValid)
        return;
    TakeCalibrationResults();
    CVamberApp& app = theApp();
    // A test may have left its own ECG selection in "TombelParams": the user's goes back.
    app.m_strTombelParams = app.m_strTombelParamsOwn;
    app.SerialSettings(FALSE);
    StoreCalibration();
}

CDocCalib::UnitCommand CDocCalib::DateCommand(const COleDateTime& date)
{
    return {UNIT_CMD_DATE, {BYTE(date.GetYear() - 2000), BYTE(date.GetMonth()), BYTE(date.GetDay())}, 3};
}

CDocCalib::UnitCommand CDocCalib::TimeCommand(BYTE command, const COleDateTime& date)
{
    return {command, {BYTE(date.GetHour()), BYTE(date.GetMinute()), BYTE(date.GetSecond())}, 3};
}

BOOL CDocCalib::SendToUnit(std::initializer_list<UnitCommand> commands)
{
    if (!m_pErgospirometer->Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    BOOL sent = TRUE;
    for (const UnitCommand& c : commands) {
        Sleep(kUnitCommandGapMs);
        // A frame of the measurement that came after its stop is not the reply awaited.
        m_pErgospirometer->Purge();
        if (!m_pErgospirometer->SendSetting(c.command, c.count ? c.params : nullptr, c.count)) {
            sent = FALSE;
            break;
        }
    }
    m_pErgospirometer->Close();
    if (!sent)
        MsgBox(IDS_DEVICE_COMM_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return sent;
}
