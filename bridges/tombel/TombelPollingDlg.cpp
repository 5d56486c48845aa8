/*
 * Moves one number of seconds between a text field and m_seconds through DoDataExchange, which
 * UpdateData runs in either direction.
 */
#include "TombelPollingDlg.h"

#include "resource.h"

#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"

CTombelPollingDlg::CTombelPollingDlg(UINT seconds, CWnd* parent)
    : CDialog(IDD_TOMBEL_POLLING, parent), m_seconds(seconds)
{
}

UINT CTombelPollingDlg::Clamp(UINT seconds)
{
    if (seconds == 0)
        return 0;
    return seconds < MinSeconds ? MinSeconds : seconds > MaxSeconds ? MaxSeconds : seconds;
}

void CTombelPollingDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TOMBEL_PARAM_FREQ, m_seconds);
}

BOOL CTombelPollingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TOMBEL_NEVER && HIWORD(wParam) == BN_CLICKED) {
        m_seconds = 0;
        // FALSE copies m_seconds to the field; the dialog stays open, so Never still needs OK.
        UpdateData(FALSE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CTombelPollingDlg::OnOK()
{
    // Text that fails the exchange keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    m_seconds = Clamp(m_seconds);
}
