/*
 * Gives procedure dialogs their shared behaviour around a run: a bold status line, commands to the
 * owner, and a matched pair of steps that lock the dialog at the start and release it at the stop.
 * Derived classes say through EnableInputs which fields follow.
 */
#include "documents/dialogs/DlgProcedureBase.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/CmdTarget.h"
#include "ui/Menu.h"
#include "ui/WmMacros.h"

BEGIN_MESSAGE_MAP(CDlgProcedureBase, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgProcedureBase::CDlgProcedureBase(UINT templateId, CCmdTarget* owner, CWnd* parent)
    : CDialog(templateId, parent), m_pOwner(owner)
{
}

BOOL CDlgProcedureBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    LOGFONT lf{};
    if (CFont* font = GetFont())
        font->GetLogFont(&lf);
    lf.lfWeight = 700;
    if (m_boldFont.CreateFontIndirect(&lf))
        if (CWnd* status = GetDlgItem(IDC_CALIB_STATUS))
            status->SetFont(&m_boldFont);
    return TRUE;
}

void CDlgProcedureBase::OnDestroy()
{
    // The status line goes back to the dialog's font before the bold one goes.
    if (CWnd* status = GetDlgItem(IDC_CALIB_STATUS))
        status->SetFont(GetFont(), FALSE);
    CDialog::OnDestroy();
}

void CDlgProcedureBase::SetStatus(UINT id)
{
    CString text;
    text.LoadString(id);
    SetStatus(text);
}

void CDlgProcedureBase::SetStatus(const CString& text) { SetDlgItemText(IDC_CALIB_STATUS, text); }

CString CDlgProcedureBase::GetStatus() const
{
    CString text;
    if (CWnd* status = GetDlgItem(IDC_CALIB_STATUS))
        status->GetWindowText(text);
    return text;
}

void CDlgProcedureBase::SendToOwner(UINT command)
{
    // Without an owner the command is dropped.
    if (m_pOwner)
        m_pOwner->OnCmdMsg(command, CN_COMMAND, nullptr);
}

void CDlgProcedureBase::OnProcedureStarted()
{
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        // With "Move" gone from the system menu, dragging the caption no longer moves the dialog
        // either.
        menu->RemoveMenu(SC_MOVE, MF_BYCOMMAND);
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    EnableInputs(FALSE);
    // A control that was just disabled could still hold the focus and swallow the keys, so the
    // dialog takes it.
    SetFocus();
}

void CDlgProcedureBase::OnProcedureStopped()
{
    SendToOwner(ID_TEST_STOP);
    // TRUE throws away the altered menu and restores the default one; the next call with FALSE
    // then returns a fresh copy to trim.
    GetSystemMenu(TRUE);
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        for (UINT id : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
            menu->RemoveMenu(id, MF_BYCOMMAND);
        // Separators have the id 0 and can only be removed by position. Going from the end keeps
        // the positions still to be visited valid.
        for (int i = menu->GetMenuItemCount() - 1; i >= 0; --i)
            if (menu->GetMenuItemID(i) == 0)
                menu->RemoveMenu(UINT(i), MF_BYPOSITION);
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    }
    EnableInputs(TRUE);
}
