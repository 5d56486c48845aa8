/*
 * Supplies the zeroing dialog's duration and message; a text set before the window exists is kept
 * until OnInitDialog shows it.
 */
#include "measure/dialogs/DlgZeroing.h"

#include "../../../resources/Vamber/resource.h"
#include "application/VamberApp.h"

namespace {

int ZeroingDuration(int duration)
{
    if (duration != 0)
        return duration;
    CVamberApp* app = VamberGetApp();
    // Without an application object the duration is 0.
    return app ? app->m_nZeroSpiroTime.load() : 0;
}

} // namespace

CDlgZeroing::CDlgZeroing(int duration, CWnd* parent)
    : CDlgTimed(IDD_ZEROING, ZeroingDuration(duration), parent, 1, true)
{
}

void CDlgZeroing::SetText(CString text)
{
    m_strText = text.Left(kMaxText);
    // Before creation only m_strText changes.
    if (GetSafeHwnd())
        SetDlgItemText(IDC_ZEROING_TEXT, m_strText);
}

BOOL CDlgZeroing::OnInitDialog()
{
    BOOL result = CDlgTimed::OnInitDialog();
    if (!m_strText.IsEmpty())
        SetDlgItemText(IDC_ZEROING_TEXT, m_strText);
    return result;
}
