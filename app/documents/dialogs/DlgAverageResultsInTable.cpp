/*
 * Translates between an averaging interval in seconds and the position of a radio button, through
 * one table used in both directions. The dialog stores only the position, so the caller sets the
 * interval before opening it and reads it back afterwards.
 */
#include "documents/dialogs/DlgAverageResultsInTable.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

#include <iterator>

namespace {
// The intervals of the choices, in the order of the buttons.
constexpr int kIntervals[] = {0, 15, 30, 60, 120, 180, CDlgAverageResultsInTable::kPerPhase};
constexpr int kChoiceCount = int(std::size(kIntervals));
} // namespace

CDlgAverageResultsInTable::CDlgAverageResultsInTable(CWnd* parent) : CDialog(IDD_AVERAGE_RESULTS, parent) {}

// 60 gives 3, and IntervalOf(3) gives 60 again; 45 is not in the table, gives 0 and so reads back
// as 0.
int CDlgAverageResultsInTable::ChoiceOf(int seconds)
{
    for (int i = 0; i < kChoiceCount; ++i)
        if (kIntervals[i] == seconds)
            return i;
    return 0;
}

int CDlgAverageResultsInTable::IntervalOf(int choice)
{
    return choice >= 0 && choice < kChoiceCount ? kIntervals[choice] : -1;
}

void CDlgAverageResultsInTable::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Radio counts from the first button of the group, so kIntervals must follow the buttons'
    // order in the template.
    DDX_Radio(pDX, IDC_AVERAGE_EVERY_BREATH, m_nChoice);
    DDX_Radio(pDX, IDC_AVERAGE_PROJECTED, m_nPhaseKind);
    DDX_Check(pDX, IDC_AVERAGE_CONSIDER_PHASES, m_bConsiderPhases);
}

BOOL CDlgAverageResultsInTable::OnInitDialog()
{
    CDialog::OnInitDialog();
    // One row per phase needs phases.
    if (CWnd* perPhase = GetDlgItem(IDC_AVERAGE_EVERY_PHASE))
        perPhase->EnableWindow(theApp().m_bPhasesDefined);
    return TRUE;
}
