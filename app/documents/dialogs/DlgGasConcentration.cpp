/*
 * Drives the bag filling from a repeating timer: each tick updates the progress bar, the CO2
 * reading and the remaining time, until a tick finds no time left and shuts the filling down
 * through the owner. The owner must outlive the dialog, since the ticks call it directly.
 */
#include "documents/dialogs/DlgGasConcentration.h"

#include "documents/DocCOTest.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Clock.h"
#include "ui/ProgressCtrl.h"
#include "ui/WmMacros.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CDlgGasConcentration, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgGasConcentration::CDlgGasConcentration(CDocCOTest* owner, CWnd* parent)
    : CDialog(IDD_GAS_CONCENTRATION, parent), m_pOwner(owner)
{
}

BOOL CDlgGasConcentration::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_GAS_TEXT, m_strText);
    // Without the timer nothing would ever end the filling, so the dialog gives up at once with
    // Cancel.
    if (!SetTimer(kTimerId, kTickMs)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_GAS_PROGRESS))) {
        progress->SetRange32(0, m_nFillingTime);
        progress->SetPos(0);
    }
    m_dwStartTick = GetTickCount();
    m_nRemaining = m_nFillingTime;
    return TRUE;
}

void CDlgGasConcentration::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    // The time left was computed by the previous tick, so the bar is seen full for one tick before
    // the dialog closes.
    if (m_nRemaining < 1) {
        KillTimer(kTimerId);
        m_pOwner->CloseCO2Valve();
        m_pOwner->SwitchOffGasSensor();
        EndDialog(IDOK);
        return;
    }
    // Unsigned subtraction stays correct when the tick counter wraps: a start at 0xFFFFFF38 and a
    // tick at 0 give 200 ms.
    const DWORD elapsed = GetTickCount() - m_dwStartTick;
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_GAS_PROGRESS)))
        progress->SetPos(int(std::min<DWORD>(elapsed, DWORD(m_nFillingTime))));
    double o2 = 0, co2 = 0;
    m_pOwner->GetGasConcentrations(o2, co2);
    CString text;
    text.Format(IDS_CO_GAS_CONCENTRATION, co2);
    SetDlgItemText(IDC_GAS_CONCENTRATION, text);
    m_nRemaining = elapsed >= DWORD(m_nFillingTime) ? 0 : m_nFillingTime - int(elapsed);
}

void CDlgGasConcentration::OnDestroy()
{
    KillTimer(kTimerId);
    CDialog::OnDestroy();
}
