/*
 * Shows one line of text, kept in m_strText so that it can be set before or after the window is
 * made.
 */
#include "measure/dialogs/DlgMessage.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/MessageLoop.h"

CDlgMessage::CDlgMessage() : CDialog(IDD_MESSAGE, nullptr) {}

CDlgMessage::~CDlgMessage()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgMessage::Create()
{
    return CDialog::Create(IDD_MESSAGE, AfxGetMainWnd());
}

void CDlgMessage::SetText(const CString& text)
{
    m_strText = text;
    if (GetSafeHwnd()) {
        SetDlgItemText(IDC_MESSAGE_TEXT, m_strText);
        // Paints at once, because a busy interface thread would not reach the paint message.
        UpdateWindow();
    }
}

BOOL CDlgMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_MESSAGE_TEXT, m_strText);
    return TRUE;
}
