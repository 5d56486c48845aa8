/*
 * Runs the card's start-up steps from a timer, so the dialog can handle messages between them.
 * OnInitDialog starts the timer and notes the time; each tick either moves the progress bar or,
 * once the deadline is reached, starts the next step and moves the deadline on. The tick after the
 * last step's time closes with OK, while a failed step ends in FailStep.
 */
#include "devices/CardInitDlg.h"

#include "core/Clock.h"
#include "devices/KelmCom.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/ProgressCtrl.h"
#include "ui/WaitCursor.h"
#include "ui/WinMessages.h"
#include "ui/WmMacros.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include "../../resources/Tolmar/resource.h"

BEGIN_MESSAGE_MAP(CCardInitDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CCardInitDlg::CCardInitDlg(CWnd* parent) : CDialog(IDD_CARD_INIT, parent) {}

BOOL CCardInitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The dialog stays where it is while the card works.
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->DeleteMenu(SC_MOVE, MF_BYCOMMAND);
    while (!(m_timerOn = SetTimer(TimerId, TimerPeriod) != 0)) {
        if (MsgBox(IDS_TIMER_FAILED, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    DWORD total = 0;
    for (DWORD duration : StepDurations)
        total += duration;
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_CI_PROGRESS));
    // The range is 150 + 150 + 150 + 500 = 950 milliseconds, so elapsed time can be used directly
    // as the position.
    progress->SetRange32(0, int(total));
    progress->SetPos(0);
    m_start = GetTickCount();
    return TRUE;
}

BOOL CCardInitDlg::RunStep(int step)
{
    switch (step) {
    case 0:
        KelmComInit();
        return TRUE;
    case 1: {
        CWaitCursor wait;
        tagKelmPort reading{};
        return KelmComReadPort(&reading) == 0;
    }
    case 2:
        return KelmComSendZero(0) == 0;
    case 3:
        return KelmComSendZero(1) == 0;
    default:
        return TRUE;
    }
}

void CCardInitDlg::OnTimer(UINT_PTR id)
{
    if (id != TimerId || !m_timerOn)
        return;
    // Unsigned subtraction gives the right difference even when the tick count wraps to 0 in
    // between.
    const DWORD elapsed = GetTickCount() - m_start;
    if (elapsed < m_deadline) {
        static_cast<CProgressCtrl*>(GetDlgItem(IDC_CI_PROGRESS))->SetPos(int(elapsed));
        return;
    }
    const int step = m_nStep++;
    if (step >= StepCount) {
        EndDialog(IDOK);
        return;
    }
    // List entries come in pairs: step 2 takes entry 4 as its title and entry 5 as its failure
    // text.
    SetWindowText(LoadListItem(IDS_CARD_INIT_STEPS, 2 * step));
    m_deadline += StepDurations[step];
    if (!RunStep(step))
        FailStep(step);
}

void CCardInitDlg::FailStep(int step)
{
    // The timer stops before the message box, whose own message loop would otherwise deliver ticks
    // and start the next step.
    KillTimer(TimerId);
    m_timerOn = false;
    ShowWindow(SW_HIDE);
    // Step 0 cannot fail, so entry 1, its failure place, is free to serve as the second line of
    // every failure message.
    MsgBox(LoadListItem(IDS_CARD_INIT_STEPS, 2 * step + 1) + "\n" + LoadListItem(IDS_CARD_INIT_STEPS, 1),
           MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
}

void CCardInitDlg::OnDestroy()
{
    if (m_timerOn)
        KillTimer(TimerId);
    m_timerOn = false;
    CDialog::OnDestroy();
}
