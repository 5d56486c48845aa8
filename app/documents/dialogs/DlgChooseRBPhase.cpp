/*
 * Shows one grid row per entry of m_trials and remembers which row was clicked. The list must be
 * filled before the dialog opens, since OnInitDialog builds the rows once; OnOK closes only after
 * a click has set m_nChosen.
 */
#include "documents/dialogs/DlgChooseRBPhase.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/MessageBox.h"

namespace {

constexpr long kNumberColumnTwips = 300;

} // namespace

CDlgChooseRBPhase::CDlgChooseRBPhase(CWnd* parent) : CDialog(IDD_CHOOSE_RB_PHASE, parent) {}

BOOL CDlgChooseRBPhase::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template holds a frame where the grid goes; the grid takes its place and its id.
    CRect frame(0, 0, 0, 0);
    if (CWnd* placeholder = GetDlgItem(IDC_RB_PHASE_GRID)) {
        placeholder->GetWindowRect(&frame);
        ScreenToClient(&frame);
        placeholder->DestroyWindow();
    }
    // Created after the placeholder is destroyed, so that the id belongs to one window only.
    m_grid.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, frame, this, IDC_RB_PHASE_GRID);
    m_grid.SetRows(long(m_trials.size()) + 1);
    m_grid.SetCols(2);
    m_grid.SetFixedRows(1);
    m_grid.SetFixedCols(0);
    m_grid.SetSelectionMode(flexSelectionByRow);
    const char* headers[2] = {"Nr", "FC02 [%]"};
    // SetText and SetCellFontBold act on the current cell, so row and column are set first.
    for (long col = 0; col < 2; ++col) {
        m_grid.SetRow(0);
        m_grid.SetCol(col);
        m_grid.SetText(headers[col]);
        m_grid.SetCellFontBold(TRUE);
    }
    for (size_t i = 0; i < m_trials.size(); ++i) {
        const long row = long(i) + 1;
        CString number, value;
        number.Format("%d", int(row));
        value.Format("%.1f", m_trials[i]);
        m_grid.SetRow(row);
        m_grid.SetCol(0);
        m_grid.SetText(number);
        m_grid.SetCellAlignment(flexAlignCenterCenter);
        m_grid.SetTextMatrix(row, 1, value);
    }
    m_grid.SetColWidth(0, kNumberColumnTwips);
    // With no trials only the header row 0 exists.
    m_grid.SetRow(m_trials.empty() ? 0 : 1);
    m_grid.SetCol(0);
    m_grid.OnClick = [this] { OnClickGrid(); };
    // The grid starts on the first trial, but that does not count as a choice until it is clicked.
    m_nChosen = -1;
    return TRUE;
}

void CDlgChooseRBPhase::OnClickGrid()
{
    // Row 0 is the header, so grid row 3 is index 2 of m_trials.
    m_nChosen = m_grid.GetRow() - 1;
}

void CDlgChooseRBPhase::OnOK()
{
    if (m_nChosen >= 0) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(IDS_CO_CHOOSE_RB_PHASE_HINT, MB_OK | MB_ICONINFORMATION);
}
