/*
 * Turns the outcome of the check-list dialog and of the message box into the IDOK or IDCANCEL and
 * the true or false that callers test.
 */
#include "predict/PredictConfigureDlg.h"

#include "controls/CheckArray.h"
#include "controls/ConfigureDlg.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

int CPredictConfigureDlg::RunDialog(CCheckArray& authors, UINT titleId)
{
    const int flags = CConfigureDlg::AllowDrag | CConfigureDlg::ShowReset;
    return authors.Configure(flags, titleId, nullptr) ? IDOK : IDCANCEL;
}

bool CPredictConfigureDlg::AskRetry(UINT messageId)
{
    return MsgBox(messageId, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}
