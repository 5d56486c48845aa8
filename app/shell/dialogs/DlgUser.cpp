/*
 * Collects a login and a password and turns them into a user level that the caller reads once the
 * dialog has closed.
 */
#include "shell/dialogs/DlgUser.h"

#include "shell/ServiceLogin.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

CDlgUser::CDlgUser(CWnd* parent) : CDialog(IDD_USER, parent) {}

void CDlgUser::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USER_LOGIN, m_strLogin);
    DDX_Text(pDX, IDC_USER_PASSWORD, m_strPassword);
}

void CDlgUser::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A failed check still ends with IDOK, so callers must look at the level.
    m_nUserLevel = CServiceLogin::Check(m_strLogin, m_strPassword) ? USER_LEVEL_SERVICE : 0;
    m_strPassword.Empty(); // kept no longer than needed
    EndDialog(IDOK);
}
