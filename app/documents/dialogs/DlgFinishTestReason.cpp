/*
 * Lets the user edit a copy of the proposed reason and hands it back through m_strText only after
 * the length check has passed.
 */
#include "documents/dialogs/DlgFinishTestReason.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

CDlgFinishTestReason::CDlgFinishTestReason(CWnd* parent) : CDialog(IDD_FINISH_TEST_REASON, parent) {}

void CDlgFinishTestReason::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FINISH_REASON, m_strReason);
    DDV_MaxChars(pDX, m_strReason, kMaxLength);
}

BOOL CDlgFinishTestReason::OnInitDialog()
{
    // Must precede the base call, whose data exchange fills the field from m_strReason.
    m_strReason = m_strText;
    CDialog::OnInitDialog();
    if (CWnd* field = GetDlgItem(IDC_FINISH_REASON))
        field->SetFocus();
    return FALSE; // the focus is in the field
}

void CDlgFinishTestReason::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strText = m_strReason;
    EndDialog(IDOK);
}
