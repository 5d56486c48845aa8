/*
 * Fills a progress bar by the system tick count and ends with IDOK when the duration is over. Each
 * timer call works out the time left from the start tick, so late timer messages add up to no
 * drift.
 */
#include "measure/dialogs/DlgTimed.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Clock.h"
#include "ui/ProgressCtrl.h"
#include "ui/WmMacros.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CDlgTimed, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgTimed::CDlgTimed(UINT templateId, int duration, CWnd* parent, UINT_PTR timerId, bool killOnDestroy)
    : CDialog(templateId, parent), m_nDuration(std::max(duration, 0)), m_timerId(timerId),
      m_killOnDestroy(killOnDestroy)
{
}

BOOL CDlgTimed::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!SetTimer(m_timerId, kTickMs)) {
        // Without a timer nothing would ever end the dialog by itself.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // A 32-bit range: durations reach 90 s, beyond a 16-bit bar.
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_ZEROING_PROGRESS))) {
        progress->SetRange32(0, m_nDuration);
        progress->SetPos(0);
    }
    m_dwStartTick = GetTickCount();
    m_nRemaining = m_nDuration;
    return TRUE;
}

void CDlgTimed::OnTimer(UINT_PTR id)
{
    if (id != m_timerId)
        return;
    // The dialog ends one tick after the time has run out, so the full bar is drawn first.
    if (m_nRemaining <= 0) {
        KillTimer(m_timerId);
        EndDialog(IDOK);
        return;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    DWORD elapsed = GetTickCount() - m_dwStartTick;
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_ZEROING_PROGRESS)))
        progress->SetPos(int(std::min<DWORD>(elapsed, DWORD(m_nDuration))));
    m_nRemaining = elapsed >= DWORD(m_nDuration) ? 0 : m_nDuration - int(elapsed);
}

void CDlgTimed::OnDestroy()
{
    if (m_killOnDestroy)
        KillTimer(m_timerId);
    CDialog::OnDestroy();
}
