/*
 * Drives the Start/Stop, Save and Close buttons of a calibration from the commands that arrive. A
 * press of Start only sends a request; the buttons change when ID_CALIB_RUNNING comes in, and
 * ID_CALIB_RESULT turns them back. ShowOutcome enables Save for an accepted result, and OnSave
 * disables it again after passing the request on.
 */
#include "documents/dialogs/DlgCalibrationBase.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/Button.h"
#include "ui/CmdTarget.h"
#include "ui/WmMacros.h"

BEGIN_MESSAGE_MAP(CDlgCalibrationBase, CDlgProcedureBase)
    ON_COMMAND(ID_CALIB_RUNNING, OnRunning)
    ON_COMMAND(ID_CALIB_RESULT, OnResult)
    ON_COMMAND(IDC_CALIB_SAVE, OnSave)
END_MESSAGE_MAP()

namespace {
// IsStartCaption compares the whole caption, ampersand included; a button reading anything else
// makes OnOK take its stop branch.
constexpr const char* kStart = "&Start";
constexpr const char* kStop = "&Stop";
} // namespace

CDlgCalibrationBase::CDlgCalibrationBase(UINT templateId, CCmdTarget* owner, CWnd* parent)
    : CDlgProcedureBase(templateId, owner, parent)
{
}

BOOL CDlgCalibrationBase::OnInitDialog()
{
    CDlgProcedureBase::OnInitDialog();
    if (CWnd* save = GetDlgItem(IDC_CALIB_SAVE))
        save->EnableWindow(FALSE);
    return TRUE;
}

BOOL CDlgCalibrationBase::IsStartCaption() const
{
    CString caption;
    if (CWnd* button = GetDlgItem(IDOK))
        button->GetWindowText(caption);
    return caption == kStart;
}

void CDlgCalibrationBase::SetStartCaption(bool start) { SetDlgItemText(IDOK, start ? kStart : kStop); }

void CDlgCalibrationBase::EnableStart(BOOL enable)
{
    if (CWnd* button = GetDlgItem(IDOK))
        button->EnableWindow(enable);
}

void CDlgCalibrationBase::OnOK()
{
    if (IsStartCaption()) {
        // Input that fails validation sends no request, and the dialog stays as it was.
        if (UpdateData(TRUE))
            SendToOwner(ID_DOC_TEST_START);
        return;
    }
    OnProcedureStopped();
    SetStartCaption(true);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->EnableWindow(TRUE);
    m_nState = STATE_STOPPED;
}

void CDlgCalibrationBase::OnCancel()
{
    // During a run the caption is Stop, so OnOK takes its stop branch and the dialog stays open;
    // it takes a second Close to leave.
    if (m_nState == STATE_RUNNING) {
        OnOK();
        return;
    }
    EndDialog(IDCANCEL);
    // The owner goes with its dialog, once this handler has returned.
    SendToOwner(ID_CALIB_DIALOG_CLOSED);
}

void CDlgCalibrationBase::OnRunning()
{
    OnProcedureStarted();
    m_nState = STATE_RUNNING;
    // A new run withdraws the offer to save the previous result.
    if (CWnd* save = GetDlgItem(IDC_CALIB_SAVE))
        save->EnableWindow(FALSE);
    SetStartCaption(false);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->EnableWindow(FALSE);
}

void CDlgCalibrationBase::OnResult()
{
    OnProcedureStopped();
    m_nState = STATE_STOPPED;
    SetStartCaption(true);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        close->EnableWindow(TRUE);
}

void CDlgCalibrationBase::ShowOutcome(bool accepted)
{
    SetStatus(accepted ? IDS_CALIB_CORRECT : IDS_CALIB_FAILED);
    CWnd* save = GetDlgItem(IDC_CALIB_SAVE);
    if (save)
        save->EnableWindow(accepted);
    // With Save as default button and in focus, Enter stores the result.
    if (save && accepted) {
        SetDefID(IDC_CALIB_SAVE);
        GotoDlgCtrl(save);
    }
}

void CDlgCalibrationBase::OnSave()
{
    SendToOwner(ID_CALIB_SAVE);
    if (CWnd* save = GetDlgItem(IDC_CALIB_SAVE))
        save->EnableWindow(FALSE);
    // Save has just been disabled, so the default and the focus move on to Close; a disabled
    // control would leave the keyboard without a target.
    SetDefID(IDCANCEL);
    if (CWnd* close = GetDlgItem(IDCANCEL))
        GotoDlgCtrl(close);
    // Stored: another calibration may follow.
    EnableStart(TRUE);
}
