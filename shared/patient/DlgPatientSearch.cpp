/*
 * Narrows an index of patients by the beginning of the names and by parts of the birth date, and
 * shows the matches in a grid. A changed field is read into a member, FilterGrid marks the index
 * entries as valid or not, and UpdateGrid lists the valid ones. m_rowMap links grid rows to index
 * positions, so UpdateGrid has to run after anything that changes the marks or the order of the
 * index. The index belongs to the caller and is set with SetPatientList before the dialog opens;
 * OK picks the chosen entry from it.
 */
#include "patient/DlgPatientSearch.h"

#include "core/DateTime.h"
#include "patient/DirInfoArray.h"
#include "ui/ControlMessages.h"
#include "ui/Edit.h"
#include "ui/MessageBox.h"
#include "ui/ProgressCtrl.h"
#include "ui/WaitCursor.h"
#include "ui/WmMacros.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include "../../resources/Tolmar/resource.h"

#include <cstdlib>

namespace {
// Widths of the row number, last name, first name and birth date columns. OnInitDialog reads one
// for each of the m_nCols columns.
const long ColumnWidths[4] = {500, 2100, 1500, 1150};

// The beginning of 'name' of the filter's length, in capitals, as the filter field shows it.
bool StartsAs(const CString& name, const CString& filter)
{
    // The filter must already be in capitals. "Miller" matches "MIL"; "Li" does not match "LIN",
    // since Left returns just the two letters there are.
    if (filter.IsEmpty())
        return true;
    CString start = name.Left(filter.GetLength());
    start.MakeUpper();
    return start == filter;
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgPatientSearch, CDialog)
    ON_CONTROL(EN_CHANGE, IDC_PS_LAST_NAME, OnChangeEditLastName)
    ON_CONTROL(EN_CHANGE, IDC_PS_FIRST_NAME, OnChangeEditName)
    ON_CONTROL(EN_CHANGE, IDC_PS_DAY, OnChangeEditDay)
    ON_CONTROL(EN_CHANGE, IDC_PS_MONTH, OnChangeEditMonth)
    ON_CONTROL(EN_CHANGE, IDC_PS_YEAR, OnChangeEditYear)
    ON_COMMAND(IDC_PS_REBUILD, OnButtonRebuildIndex)
    ON_COMMAND(IDC_PS_SORT_LAST_NAME, OnButtonSortLastname)
    ON_COMMAND(IDC_PS_SORT_FIRST_NAME, OnButtonSortName)
    ON_COMMAND(IDC_PS_SORT_BIRTH_DATE, OnButtonSortBorndate)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPatientSearch::CDlgPatientSearch(CWnd* parent) : CDialog(IDD_PATIENT_SEARCH, parent) {}

// Marks left by an earlier filter are cleared, so the dialog starts with the whole index.
void CDlgPatientSearch::SetPatientList(CDirInfoArray* index)
{
    m_pIndex = index;
    if (m_pIndex)
        m_pIndex->SetAllValid(1);
}

BOOL CDlgPatientSearch::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PS_PROGRESS));
    progress->SetRange32(0, 100);
    progress->SetPos(0);
    static_cast<CEdit*>(GetDlgItem(IDC_PS_DAY))->LimitText(2);
    static_cast<CEdit*>(GetDlgItem(IDC_PS_MONTH))->LimitText(2);
    static_cast<CEdit*>(GetDlgItem(IDC_PS_YEAR))->LimitText(4);
    if (m_pIndex)
        m_pIndex->SetProgressBar(progress);

    CreateGrid();
    m_grid.SetCols(m_nCols);
    m_grid.SetRows(5);
    m_grid.SetFixedCols(1);
    m_grid.SetFixedRows(1);
    m_grid.SetFocusRect(flexFocusNone);
    m_grid.SetAllowBigSelection(FALSE);
    m_grid.SetSelectionMode(flexSelectionByRow);
    m_grid.SetScrollTrack(TRUE);
    for (long c = 0; c < m_nCols; ++c) {
        m_grid.SetColWidth(c, ColumnWidths[c]);
        // Text, font and alignment apply to the current cell, so the row and column are set first.
        m_grid.SetRow(0);
        m_grid.SetCol(c);
        m_grid.SetText(LoadListItem(IDS_PATIENT_SEARCH_COLUMNS, int(c)));
        m_grid.SetCellFontBold(TRUE);
        m_grid.SetCellAlignment(flexAlignCenterTop);
    }
    UpdateGrid();
    GotoDlgCtrl(GetDlgItem(IDC_PS_LAST_NAME));
    // FALSE keeps the focus on the last name field, where the line above put it.
    return FALSE;
}

void CDlgPatientSearch::CreateGrid()
{
    // The template holds a frame where the grid goes; the grid takes its place and its id.
    CRect frame(0, 0, 0, 0);
    if (CWnd* placeholder = GetDlgItem(IDC_PS_GRID)) {
        placeholder->GetWindowRect(&frame);
        ScreenToClient(&frame);
        // The frame goes before the grid is created, so that the two never share the ID and
        // GetDlgItem finds the grid.
        placeholder->DestroyWindow();
    }
    m_grid.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, frame, this, IDC_PS_GRID);
}

void CDlgPatientSearch::OnDestroy()
{
    // The index outlives the dialog and its progress bar.
    if (m_pIndex)
        m_pIndex->SetProgressBar(nullptr);
    CDialog::OnDestroy();
}

void CDlgPatientSearch::SetProgress(int percent)
{
    if (CWnd* progress = GetDlgItem(IDC_PS_PROGRESS))
        static_cast<CProgressCtrl*>(progress)->SetPos(percent);
}

// Collects the index positions of the valid entries and then writes one row for each. If only
// entries 1 and 4 are valid, m_rowMap is {1, 4} and grid row 2 shows entry 4. Redrawing is off
// meanwhile, to avoid painting after each cell.
void CDlgPatientSearch::UpdateGrid()
{
    CWaitCursor wait;
    m_grid.SetRedraw(FALSE);
    m_rowMap.clear();
    const int total = m_pIndex ? m_pIndex->GetDirInfoSize() : 0;
    for (int i = 0; i < total; ++i)
        if (m_pIndex->GetAt(i)->GetValid())
            m_rowMap.push_back(DWORD(i));
    // The extra row is the header.
    m_grid.SetRows(long(m_rowMap.size()) + 1);
    for (size_t r = 0; r < m_rowMap.size(); ++r) {
        const CPatientDirInfo* entry = m_pIndex->GetAt(int(m_rowMap[r]));
        const long row = long(r) + 1;
        CString number;
        number.Format("%d.", int(row));
        m_grid.SetTextMatrix(row, 0, number);
        m_grid.SetTextMatrix(row, 1, entry->m_strLastName);
        m_grid.SetTextMatrix(row, 2, entry->m_strFirstName);
        m_grid.SetTextMatrix(row, 3, entry->m_dateOfBirth.Format("%d-%m-%Y"));
        // Runs from 0 to just below 100, with four rows 0, 25, 50 and 75. Without rows the loop is
        // skipped, so there is no division by zero.
        SetProgress(int(100 * r / m_rowMap.size()));
    }
    SetProgress(100);
    // The first match is selected across its columns, so OK works at once. Without matches there
    // is no row 1 to select, and OK is disabled below.
    if (!m_rowMap.empty()) {
        m_grid.SetRow(1);
        m_grid.SetCol(1);
        m_grid.SetColSel(m_nCols - 1);
    }
    m_grid.SetRedraw(TRUE);
    GetDlgItem(IDOK)->EnableWindow(!m_rowMap.empty());
    CString title;
    title.Format(LoadStringA(IDS_PATIENT_SEARCH_TITLE), int(m_rowMap.size()), total);
    SetWindowText(title);
}

// Sets the marks only; the grid changes with the next UpdateGrid. An empty name or a 0 in day,
// month or year does not filter, and the remaining conditions must hold together.
void CDlgPatientSearch::FilterGrid()
{
    if (!m_pIndex)
        return;
    for (int i = 0; i < m_pIndex->GetDirInfoSize(); ++i) {
        CPatientDirInfo* entry = m_pIndex->GetAt(i);
        const COleDateTime& born = entry->m_dateOfBirth;
        const bool shown = StartsAs(entry->m_strLastName, m_strLastName) &&
                           StartsAs(entry->m_strFirstName, m_strFirstName) &&
                           (m_nYear == 0 || born.GetYear() == m_nYear) &&
                           (m_nMonth == 0 || born.GetMonth() == m_nMonth) && (m_nDay == 0 || born.GetDay() == m_nDay);
        entry->SetValid(shown);
    }
}

void CDlgPatientSearch::DoFilter()
{
    if (m_bUpdating)
        return;
    GetDlgItemText(IDC_PS_LAST_NAME, m_strLastName);
    GetDlgItemText(IDC_PS_FIRST_NAME, m_strFirstName);
    // The fields force capitals as the user types; a text set otherwise is taken the same way.
    m_strLastName.MakeUpper();
    m_strFirstName.MakeUpper();
    FilterGrid();
    UpdateGrid();
}

// Keeps the digits without leading zeros, so "05" becomes "5" and "0" becomes empty, which gives
// 0, no filter. A number out of range brings back the previous text: with a maximum of 12, typing
// 3 after "1" gives 13 and the field returns to "1".
void CDlgPatientSearch::VerifyNumber(CString& field, const CString& previous, int& number, int max, int min)
{
    CString digits;
    for (int i = 0; i < field.GetLength(); ++i)
        if (field[i] >= '0' && field[i] <= '9' && !(digits.IsEmpty() && field[i] == '0'))
            digits += field[i];
    number = std::atoi(digits);
    if (number != 0 && (number < min || number > max)) {
        digits = previous;
        number = std::atoi(digits);
    }
    field = digits;
}

// Returns FALSE for a change that the dialog makes itself, so the callers do not filter a second
// time.
BOOL CDlgPatientSearch::ChangeNumber(int id, CString& previous, int& number, int max)
{
    if (m_bUpdating)
        return FALSE;
    CString text;
    GetDlgItemText(id, text);
    const CString typed = text;
    VerifyNumber(text, previous, number, max, 1);
    previous = text;
    // The field is written only when the text was corrected, since setting it sends another change
    // message and moves the caret.
    if (text != typed) {
        m_bUpdating = 1;
        SetDlgItemText(id, text);
        m_bUpdating = 0;
    }
    return TRUE;
}

void CDlgPatientSearch::OnChangeEditDay()
{
    if (ChangeNumber(IDC_PS_DAY, m_strDay, m_nDay, 31))
        DoFilter();
}

void CDlgPatientSearch::OnChangeEditMonth()
{
    if (ChangeNumber(IDC_PS_MONTH, m_strMonth, m_nMonth, 12))
        DoFilter();
}

void CDlgPatientSearch::OnChangeEditYear()
{
    // A year filters only when it is whole (or gone).
    if (ChangeNumber(IDC_PS_YEAR, m_strYear, m_nYear, COleDateTime::GetCurrentTime().GetYear()) &&
        (m_strYear.IsEmpty() || m_strYear.GetLength() == 4))
        DoFilter();
}

void CDlgPatientSearch::OnButtonRebuildIndex()
{
    if (!m_pIndex || MsgBox(IDS_REBUILD_INDEX_QUESTION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    m_pIndex->RebuildIndex();
    // The rebuilt index knows nothing of the entered filters, so they are applied again from the
    // members before the grid is filled.
    FilterGrid();
    UpdateGrid();
}

void CDlgPatientSearch::SortIndex(short kind)
{
    if (!m_pIndex || m_pIndex->GetSortedKind() == kind)
        return;
    // Sorting moves the entries, which makes the positions in m_rowMap stale. The marks are read
    // from the entries themselves, so the filter need not run again.
    m_pIndex->SortBy(kind);
    UpdateGrid();
}

void CDlgPatientSearch::OnOK()
{
    const long row = m_grid.GetRow();
    // Row 0 is the header, so grid row 1 belongs to m_rowMap[0]. With no valid row m_pChosen keeps
    // its value. The pointer refers to the index entry, not to a copy, so the index must outlive
    // its use.
    if (m_pIndex && row >= 1 && size_t(row) <= m_rowMap.size())
        m_pChosen = m_pIndex->GetAt(int(m_rowMap[size_t(row - 1)]));
    CDialog::OnOK();
}
