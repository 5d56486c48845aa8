/*
 * Shows the patients of the database in a list box under a header and runs the commands on the
 * selected row. A row is one text with its items separated by newlines; searching, drawing and
 * finding the ID split it again, so no second table of patients is kept. LoadList fills the list
 * in the order given by m_colRanks, and Search relies on that order for its binary search.
 * Selections made by code go through SelectIndex, which also updates the search field and the
 * buttons. The sizes measured in OnInitDialog must be set before OnSize and OnGetMinMaxInfo do any
 * work.
 */
#include "patient/DlgPatientList.h"

#include "patient/DbRetry.h"
#include "patient/DlgPatientTests.h"
#include "patient/KelmDatabase.h"
#include "ui/ControlMessages.h"
#include "ui/DC.h"
#include "ui/Edit.h"
#include "ui/ListBox.h"
#include "ui/ListCtrl.h"
#include "ui/MessageBox.h"
#include "ui/SysColors.h"
#include "ui/WaitCursor.h"
#include "ui/WmMacros.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include "../../resources/Tolmar/resource.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
constexpr int MaxSearchLength = 30;
// Bounds of the list's height in dialog units.
constexpr int MinListHeight = 220, MaxListHeight = 450;
// Height and weight only: the other fields form the database key of the patient.
constexpr int EditableFields = 0x10 | 0x20 | 0x80;
} // namespace

BEGIN_MESSAGE_MAP(CDlgPatientList, CDialog)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_PL_HEADER, OnColumnClick)
    ON_CONTROL(EN_CHANGE, IDC_PL_SEARCH, OnChangeSearch)
    ON_CONTROL(LBN_SELCHANGE, IDC_PL_LIST, OnSelChangeList)
    ON_CONTROL(LBN_DBLCLK, IDC_PL_LIST, OnEdit)
    ON_COMMAND(IDC_PL_NEW, OnNew)
    ON_COMMAND(IDC_PL_EDIT, OnEdit)
    ON_COMMAND(IDC_PL_DELETE, OnDelete)
    ON_COMMAND(IDC_PL_SELECT, OnSelect)
    ON_COMMAND(IDC_PL_TESTS, OnTests)
    ON_WM_DRAWITEM()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDlgPatientList::CDlgPatientList(CKelmDatabase* db, const CPatientData* start, CWnd* parent)
    : CDialog(IDD_PATIENT_LIST, parent), m_pDb(db)
{
    if (start && start->Valid()) {
        m_start = *start;
        m_bHasStart = true;
    }
}

// Item 3 stays empty and the ID comes last. A male patient Ann Doe, born 5 March 1970, with ID 12
// gives "Doe\nAnn\n1970-03-05\n\n0\n12". Month and day are padded with zeros so that comparing the
// dates as text puts them in calendar order, which Search needs when the birth date sorts first.
CString CDlgPatientList::MakeListString(const CPatientData& p)
{
    CString s;
    s.Format("%s\n%s\n%2d-%02d-%02d\n\n%d\n%d", p.m_strLastName.GetString(), p.m_strFirstName.GetString(),
             p.m_dateOfBirth.GetYear(), p.m_dateOfBirth.GetMonth(), p.m_dateOfBirth.GetDay(), p.IsFemale(),
             int(p.m_lPatientID));
    return s;
}

CListBox* CDlgPatientList::List() const
{
    return static_cast<CListBox*>(GetDlgItem(IDC_PL_LIST));
}

BOOL CDlgPatientList::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* header = static_cast<CListCtrl*>(GetDlgItem(IDC_PL_HEADER));
    if (CFont* font = header->GetFont()) {
        // The bold font is a member because the control uses it without owning it; it has to live
        // as long as the header shows it.
        LOGFONT lf = font->m_lf;
        lf.lfWeight = FW_BOLD;
        m_boldFont.CreateFontIndirect(&lf);
        m_pOldHeaderFont = font;
        header->SetFont(&m_boldFont);
    }
    int used = 0;
    for (int c = 0; c < 3; ++c) {
        header->InsertColumn(c, LoadListItem(IDS_PATIENT_COLUMNS, c), LVCFMT_LEFT, m_colWidths[c]);
        used += m_colWidths[c];
    }
    CRect client;
    header->GetClientRect(&client);
    // The fourth column takes the width that is left, or 0 when the three data columns already
    // fill the header.
    header->InsertColumn(3, "", LVCFMT_LEFT, std::max(0, client.Width() - used));
    header->InsertColumn(4, "", LVCFMT_LEFT, 0);
    header->InsertColumn(5, "", LVCFMT_LEFT, 0);
    static_cast<CEdit*>(GetDlgItem(IDC_PL_SEARCH))->LimitText(MaxSearchLength);
    CRect dialog, list;
    GetClientRect(&dialog);
    List()->GetWindowRect(&list);
    // OnSize and OnGetMinMaxInfo do nothing while this is 0, so messages that arrive before the
    // layout is measured are ignored.
    m_nHeightOffset = dialog.Height() - list.Height();
    GetWindowRect(&dialog);
    m_nMinWidth = dialog.Width();

    // A load that was given up closes the dialog with -1 instead of showing an empty list.
    if (!LoadList()) {
        EndDialog(-1);
        return FALSE;
    }
    if (m_bHasStart) {
        const int item = FirstSortItem();
        const CString wanted = MakeListString(m_start);
        const CString key = GetListItem(wanted, item);
        Search(key);
        // Search stops at the first row with this key, but several patients may share it, for
        // example a last name. The loop walks through the equal keys and compares whole row texts,
        // which include the ID. Without an exact match the row found by Search stays selected.
        for (int i = List()->GetCurSel(); i >= 0 && i < List()->GetCount() && ItemAt(i, item) == key; ++i) {
            CString text;
            List()->GetText(i, text);
            if (text == wanted) {
                SelectIndex(i);
                break;
            }
        }
    }
    UpdateButtons();
    return TRUE;
}

// The header gets its former font back while its window still exists, so it no longer refers to
// m_boldFont when that member is destroyed.
void CDlgPatientList::OnDestroy()
{
    if (m_pOldHeaderFont)
        if (CWnd* header = GetDlgItem(IDC_PL_HEADER))
            header->SetFont(m_pOldHeaderFont);
    m_pOldHeaderFont = nullptr;
    CDialog::OnDestroy();
}

int CDlgPatientList::FitListHeight(int wanted) const
{
    CRect bounds(0, MinListHeight, 0, MaxListHeight);
    MapDialogRect(&bounds);
    CRect window, client;
    List()->GetWindowRect(&window);
    List()->GetClientRect(&client);
    const int border = window.Height() - client.Height();
    // The lower limit of 1 keeps the divisions below from dividing by zero.
    const int line = std::max(1, List()->GetItemHeight(0));
    const int fewest = (bounds.top - border + line - 1) / line;
    // If the bounds are too close to hold a whole line count, fewest wins, since std::clamp needs
    // a lower limit that is not above the upper one.
    const int most = std::max(fewest, (bounds.bottom - border) / line);
    const int lines = std::clamp((wanted - border + line / 2) / line, fewest, most);
    return border + lines * line;
}

void CDlgPatientList::OnSize(UINT type, int /*cx*/, int cy)
{
    CWnd* list = GetDlgItem(IDC_PL_LIST);
    if (type == SIZE_MINIMIZED || !list || m_nHeightOffset == 0)
        return;
    CRect rect;
    list->GetWindowRect(&rect);
    ScreenToClient(&rect);
    const int height = FitListHeight(cy - m_nHeightOffset);
    // The height snaps to whole lines, so small changes of the dialog often give a shift of 0 and
    // nothing moves.
    const int shift = height - rect.Height();
    if (shift == 0)
        return;
    list->MoveWindow(rect.left, rect.top, rect.Width(), height);
    for (int id : {IDC_PL_SEARCH_LABEL, IDC_PL_SEARCH, IDCANCEL}) {
        CWnd* control = GetDlgItem(id);
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        control->MoveWindow(rect.left, rect.top + shift, rect.Width(), rect.Height());
    }
    Invalidate();
}

// Uses the same rounding as OnSize, so the limits of the window match list heights that can occur.
// The frame is added because the limits count the whole window, while m_nHeightOffset counts the
// client area. The maximum width is left as it came.
void CDlgPatientList::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (m_nHeightOffset == 0 || !GetDlgItem(IDC_PL_LIST))
        return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frame = window.Height() - client.Height();
    info->ptMinTrackSize.x = m_nMinWidth;
    info->ptMinTrackSize.y = frame + m_nHeightOffset + FitListHeight(0);
    // Half of INT_MAX asks for the tallest list and leaves room for the rounding term that
    // FitListHeight adds.
    info->ptMaxTrackSize.y = frame + m_nHeightOffset + FitListHeight(INT_MAX / 2);
}

// The query runs before the list is touched, so a failed load leaves the old rows in place and
// only sets m_bReloadNeeded.
BOOL CDlgPatientList::LoadList()
{
    CWaitCursor wait;
    std::vector<CPatientData> patients;
    const int result = RetryDbOperation(IDS_DATABASE_FAILED, [&] { return m_pDb->GetAllPatients(m_colRanks, patients); }, {kdbDone});
    if (result != kdbDone) {
        m_bReloadNeeded = 1;
        return FALSE;
    }
    // ResetContent drops the selection and a new order moves the rows, so the patient is
    // remembered by ID and looked up again afterwards.
    const int selected = List()->GetCurSel();
    const long selectedId = selected >= 0 ? IdAt(selected) : -1;
    List()->ResetContent();
    for (const CPatientData& p : patients)
        List()->AddString(MakeListString(p));
    SelectIndex(selectedId > 0 ? FindId(selectedId) : -1);
    GetDlgItem(IDC_PL_SEARCH)->EnableWindow(List()->GetCount() > 1);
    m_bReloadNeeded = 0;
    return TRUE;
}

int CDlgPatientList::FirstSortItem() const
{
    for (int c = 0; c < 3; ++c)
        if (m_colRanks[c] == 0)
            return c; // the columns show items 0, 1 and 2 of the list string
    return ItemLastName;
}

CString CDlgPatientList::ItemAt(int index, int item) const
{
    CString text;
    List()->GetText(index, text);
    return GetListItem(text, item);
}

long CDlgPatientList::IdAt(int index) const
{
    return std::atol(ItemAt(index, ItemID));
}

int CDlgPatientList::FindId(long id) const
{
    for (int i = 0; i < List()->GetCount(); ++i)
        if (IdAt(i) == id)
            return i;
    return -1;
}

void CDlgPatientList::OnColumnClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int column = reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem;
    // A click on the column that already sorts first is ignored, unless a patient was added or a
    // load failed; then it loads the list again.
    if (column < 0 || column > 2 || (m_colRanks[column] == 0 && !m_bReloadNeeded))
        return;
    const int rank = m_colRanks[column];
    // Ranks below that of the clicked column move down by one, so the former order decides between
    // equal values. From {0, 1, 2} a click on column 2 gives {1, 2, 0}.
    for (int c = 0; c < 3; ++c)
        if (m_colRanks[c] < rank)
            ++m_colRanks[c];
    m_colRanks[column] = 0;
    LoadList();
    UpdateButtons();
}

// Needs the rows in ascending order of the first sort item. With Adams, Baker and Clark, "B"
// narrows 0..3 to 0..1 and then to 1, so Baker is selected. "D" ends at 3, the row count, and
// clears the selection; an empty text selects the first row.
void CDlgPatientList::Search(const CString& typed)
{
    CString text = typed;
    text.TrimLeft();
    const int item = FirstSortItem();
    int low = 0, high = List()->GetCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ItemAt(middle, item).CompareNoCase(text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    List()->SetCurSel(low < List()->GetCount() ? low : -1);
}

void CDlgPatientList::OnChangeSearch()
{
    // Setting the field from OnSelChangeList also raises a change message; without this test it
    // would start a search and could move the selection to another row with the same text.
    if (m_bUpdating)
        return;
    CString text;
    GetDlgItemText(IDC_PL_SEARCH, text);
    // The selection is set without SelectIndex, which would replace what the user is typing by the
    // full text of the row.
    Search(text);
    UpdateButtons();
}

// A list box sends no selection message when code sets the selection, so the handler is called
// directly.
void CDlgPatientList::SelectIndex(int index)
{
    List()->SetCurSel(index);
    OnSelChangeList();
}

void CDlgPatientList::OnSelChangeList()
{
    const int selected = List()->GetCurSel();
    if (selected >= 0) {
        m_bUpdating = 1;
        SetDlgItemText(IDC_PL_SEARCH, ItemAt(selected, FirstSortItem()));
        m_bUpdating = 0;
    }
    UpdateButtons();
}

void CDlgPatientList::UpdateButtons()
{
    const bool selected = List()->GetCurSel() >= 0;
    bool defaultDisabled = false;
    // The low word of the result holds the ID of the default button.
    const UINT defId = LOWORD(GetDefID());
    for (int id : {IDC_PL_EDIT, IDC_PL_DELETE, IDC_PL_SELECT, IDC_PL_TESTS}) {
        GetDlgItem(id)->EnableWindow(selected);
        defaultDisabled = defaultDisabled || (!selected && defId == UINT(id));
    }
    // Enter would have no effect on a disabled default button, so New, which needs no selection,
    // takes over.
    if (defaultDisabled)
        SetDefID(IDC_PL_NEW);
}

void CDlgPatientList::OnNew()
{
    CPatientData patient;
    if (!patient.New())
        return;
    const int result = RetryDbOperation(IDS_SAVE_PATIENT_FAILED, [&] { return m_pDb->SavePatient(&patient); }, {kdbDone, kdbAlreadyExists});
    if (result == kdbAlreadyExists) {
        MsgBox(IDS_PATIENT_EXISTS, MB_OK | MB_ICONINFORMATION);
        // An existing patient is selected instead of added. If the ID is not in the list, FindId
        // returns -1 and the selection is cleared.
        SelectIndex(FindId(patient.m_lPatientID));
    } else if (result == kdbDone) {
        // The list is no longer in order until the next load.
        const int index = List()->AddString(MakeListString(patient));
        SelectIndex(index);
        GetDlgItem(IDC_PL_SEARCH)->EnableWindow(FALSE);
        // One row is in order by itself. With more, the flag lets a click on the first sort column
        // restore the order, and LoadList then enables the search field again.
        if (List()->GetCount() > 1)
            m_bReloadNeeded = 1;
    }
}

void CDlgPatientList::OnEdit()
{
    const int selected = List()->GetCurSel();
    if (selected < 0)
        return;
    CPatientData patient;
    const long id = IdAt(selected);
    // The row holds only part of the record, so the patient is read by ID before editing. A record
    // that is gone gets its own message.
    const int found = RetryDbOperation(IDS_DATABASE_FAILED, [&] { return m_pDb->GetPatient(id, &patient); }, {kdbDone, kdbNotFound});
    if (found == kdbNotFound) {
        MsgBox(IDS_PATIENT_NOT_LOCATED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (found != kdbDone)
        return;
    int answer = 0;
    patient.Edit(EditableFields, &answer);
    if (answer != 1)
        return;
    const int updated = RetryDbOperation(IDS_DATABASE_FAILED, [&] { return m_pDb->UpdatePatient(&patient); }, {kdbDone});
    if (updated != kdbDone)
        return;
    // A list box cannot change the text of a row, so the row is removed and inserted at the same
    // index. The insertion does not sort, and SelectIndex restores the selection lost with the old
    // row.
    List()->DeleteString(UINT(selected));
    List()->InsertString(selected, MakeListString(patient));
    SelectIndex(selected);
}

void CDlgPatientList::OnDelete()
{
    const int selected = List()->GetCurSel();
    if (selected < 0)
        return;
    if (m_bConfirmDelete &&
        MsgBox(IDS_CONFIRM_DELETE_PATIENT, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    const long id = IdAt(selected);
    const int result = RetryDbOperation(IDS_DELETE_PATIENT_FAILED, [&] { return m_pDb->RemovePatient(id); }, {kdbDone, kdbNotFound});
    // A patient the database no longer holds counts as deleted, so the row goes as well.
    if (result != kdbDone && result != kdbNotFound)
        return;
    // The next line takes the selection, as the list's own deletion helper leaves it.
    List()->DeleteString(UINT(selected));
    // After deleting row 2 of three rows, min(2, 1) selects the new last row; after the only row
    // the result is -1, no selection.
    SelectIndex(std::min(selected, List()->GetCount() - 1));
}

void CDlgPatientList::OnSelect()
{
    const int selected = List()->GetCurSel();
    if (selected < 0)
        return;
    m_lChosenID = IdAt(selected);
    EndDialog(IDOK);
}

void CDlgPatientList::OnTests()
{
    const int selected = List()->GetCurSel();
    if (selected < 0)
        return;
    CString kinds;
    if (m_pDb->GetTestKinds(kinds) != kdbDone) {
        MsgBox(IDS_DATABASE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CString name = ItemAt(selected, ItemFirstName) + " " + ItemAt(selected, ItemLastName);
    CDlgPatientTests tests(m_pDb, name, IdAt(selected), kinds, this);
    tests.DoModal();
}

void CDlgPatientList::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // An empty list that has the focus asks for item -1, which the signed comparison catches.
    if (id != IDC_PL_LIST || !item || !item->hDC || int(item->itemID) < 0 ||
        int(item->itemID) >= List()->GetCount())
        return;
    CDC* dc = item->hDC;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&item->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    auto* header = static_cast<CListCtrl*>(GetDlgItem(IDC_PL_HEADER));
    int left = item->rcItem.left;
    for (int c = 0; c < 3; ++c) {
        const int width = header->GetColumnWidth(c);
        // The widths are read from the header at each drawing, so cells line up with its columns.
        // A first column of 125 pixels gives text from 6 to 113; a column too narrow for the
        // margins shows no text.
        CRect cell(left + 6, item->rcItem.top, left + width - 12, item->rcItem.bottom);
        if (cell.right > cell.left)
            dc->DrawText(ItemAt(int(item->itemID), c), &cell,
                         DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        left += width;
    }
    if (item->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&item->rcItem);
}
