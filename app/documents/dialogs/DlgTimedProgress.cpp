/*
 * Keeps the message in a member so that it can be set before the window exists; OnInitDialog shows
 * it, and SetText updates an open dialog at once.
 */
#include "documents/dialogs/DlgTimedProgress.h"

#include "../../../resources/Vamber/resource.h"

CDlgTimedProgress::CDlgTimedProgress(CWnd* parent) : CDlgTimed(IDD_TIMED_PROGRESS, 0, parent, 2, false) {}

void CDlgTimedProgress::SetText(const CString& text)
{
    m_strText = text;
    if (GetSafeHwnd())
        SetDlgItemText(IDC_TIMED_PROGRESS_TEXT, m_strText);
}

BOOL CDlgTimedProgress::OnInitDialog()
{
    BOOL result = CDlgTimed::OnInitDialog();
    SetDlgItemText(IDC_TIMED_PROGRESS_TEXT, m_strText);
    return result;
}
