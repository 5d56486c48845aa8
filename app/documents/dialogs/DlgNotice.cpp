/*
 * Keeps a single modeless window that is created by the first Show and reused by later ones.
 */
#include "documents/dialogs/DlgNotice.h"

#include "../../../resources/Vamber/resource.h"

#include "core/WinStyles.h"
#include "ui/MessageLoop.h"

CDlgNotice::CDlgNotice() : CDialog(IDD_NOTICE, nullptr) {}

CDlgNotice::~CDlgNotice()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void CDlgNotice::Show(const CString& text)
{
    m_strText = text;
    // If the window cannot be made, the text is still kept for GetText and the next Show tries
    // again.
    if (!GetSafeHwnd() && !Create(IDD_NOTICE, AfxGetMainWnd()))
        return;
    SetDlgItemText(IDC_NOTICE_TEXT, m_strText);
    ShowWindow(SW_SHOW);
}

bool CDlgNotice::IsShown() const { return GetSafeHwnd() && IsWindowVisible(); }
