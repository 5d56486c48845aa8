/*
 * Runs a parameter-choice dialog on a private copy of the set's selected flags. Opening turns the
 * configuration text into list items, checks them from that copy and appends one empty end item.
 * From then on the item data hold the checks, and the handlers for clicks, drops and the two count
 * buttons change the list, not the set. OK turns the list back into text, derives the flags from
 * it, tests the limits and writes both to the set. Items are matched to parameters by name, since
 * dragging changes their positions.
 */
#include "views/dialogs/ShowParamsDlg.h"

#include "measure/rows/OnLineParamSet.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WinMessages.h"
#include "utilities/Interface.h"

#include <cstring>
#include <vector>

namespace {

// Serial number, time and time of day: columns of the table, never a curve nor the large text.
constexpr int kTimeColumns[] = {0, 1, 2};

// The (name, flag) pairs of a configuration string; a name without its flag ends the list.
std::vector<std::pair<CString, bool>> SplitPairs(const CString& text)
{
    std::vector<CString> items;
    const char* begin = text.GetString();
    for (const char* end; (end = std::strchr(begin, '\n')) != nullptr; begin = end + 1)
        items.emplace_back(begin, int(end - begin));
    // The piece after the last newline counts too, so "A\n1" gives the pair (A, true). Empty text
    // gives one empty piece and therefore no pair.
    items.emplace_back(begin);
    std::vector<std::pair<CString, bool>> pairs;
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        pairs.emplace_back(items[i], items[i + 1] == "1");
    return pairs;
}

} // namespace

BEGIN_MESSAGE_MAP(CShowParamsDlg, CDialog)
ON_CONTROL(CCheckDragListBox::NotifyCheckChanged, IDC_SHOW_PARAMS_LIST, OnCheckChange)
ON_CONTROL(CCheckDragListBox::NotifyDropped, IDC_SHOW_PARAMS_LIST, OnItemDropped)
ON_COMMAND(IDC_SHOW_PARAMS_MAX_COUNT, OnMaxCount)
ON_COMMAND(IDC_SHOW_PARAMS_MIN_COUNT, OnMinCount)
ON_COMMAND(IDC_SHOW_PARAMS_PRINT_TABLE, OnPrintTable)
END_MESSAGE_MAP()

CShowParamsDlg::CShowParamsDlg(COnLineParamSet* params, CWnd* parent, BOOL bShowPrintTable)
    : CDialog(IDD_SHOW_PARAMS, parent), m_bShowPrintTable(bShowPrintTable), m_pParams(params),
      m_nParamCount(params->GetCount())
{
    // Clicks leave this copy alone; OnOK replaces it once the limits are met.
    params->GetSelection(m_flags);
}

// Call this before the dialog opens: OnInitDialog reads the order and the button's visibility
// once, while it fills the list.
void CShowParamsDlg::SetUse(Use use)
{
    const bool columns = use == Use::TableColumns;
    m_bCatalogueOrder = !columns;
    m_list.SetCanDrag(columns);
    m_bShowPrintTable = columns;
    m_bSingleChoice = use == Use::ChartXAxis || use == Use::TableTitle;
    m_bExclusions = use == Use::ChartCurves || use == Use::TableTitle;
    // Indexes are appended, so a second call stores them twice; IsExcluded looks for a first match
    // and is not affected.
    if (m_bExclusions)
        AddExclusions({kTimeColumns[0], kTimeColumns[1], kTimeColumns[2]});
    if (use == Use::ChartCurves)
        SetMinMax(1, 4);
    else if (columns) {
        int offered = 0;
        for (int i = 0; i < m_nParamCount; ++i)
            offered += IsOffered(i) ? 1 : 0;
        // The upper limit is the number of offered parameters, so every column can be checked.
        SetMinMax(2, offered);
    } else
        SetMinMax(0, 0);
}

void CShowParamsDlg::SetMinMax(int min, int max)
{
    m_nMinCount = min;
    m_nMaxCount = max;
}

void CShowParamsDlg::AddExclusions(std::initializer_list<int> indexes)
{
    for (int index : indexes) {
        if (!IsValidParamIndex(index))
            break;
        m_exclusions.Add(index);
    }
}

BOOL CShowParamsDlg::IsExcluded(int index) const
{
    for (int i = 0; i < m_exclusions.GetSize(); ++i)
        if (m_exclusions[i] == index)
            return TRUE;
    return FALSE;
}

BOOL CShowParamsDlg::IsValidParamIndex(int index) { return index >= 0 && index < ONLINE_PARAM_COUNT; }

BOOL CShowParamsDlg::IsOffered(int index)
{
    return IsOnLineParamDefault(index, (theApp().m_nAplicationType & APPLICATION_TYPE_NO_GAS) != 0);
}

CString CShowParamsDlg::BuildConfigString() const
{
    CString text;
    for (int i = 0; i < m_nParamCount; ++i) {
        if (!IsOffered(i))
            continue;
        text += m_pParams->GetParamName(i) + (IsFlagged(i) ? "\n1\n" : "\n0\n");
    }
    // Drops the last newline, so that the text ends in a flag: "A\n1\nB\n0".
    return text.Left(text.GetLength() - 1);
}

// ------------------------------------------------------------------------------------ opening

void CShowParamsDlg::AddItem(int index, std::vector<bool>& listed)
{
    // A name stored twice would give one parameter two check boxes that contradict each other.
    if (index < 0 || !IsOffered(index) || listed[size_t(index)])
        return;
    const int item = m_list.AddString(m_pParams->GetParamName(index));
    // A failed insertion leaves the parameter unmarked in 'listed', so the later catalogue pass
    // tries it again.
    if (item < 0)
        return;
    listed[size_t(index)] = true;
    const bool checked = IsFlagged(index);
    SetCheck(item, checked);
    // Counts parameter items, which fill positions 0 to m_nListedCount - 1. The loops over the
    // list rely on this to leave out the end item.
    ++m_nListedCount;
    m_nCheckedCount += checked ? 1 : 0;
}

BOOL CShowParamsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_list.CreateFromTemplate(this, IDC_SHOW_PARAMS_LIST)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const CString text = m_bCatalogueOrder ? BuildConfigString() : m_pParams->GetConfigString();
    m_nListedCount = 0;
    m_nCheckedCount = 0;
    // The text gives the order; the checks are the set's selection, which the stored order's own
    // marks do not always match (no order stored yet lists every parameter unchecked).
    std::vector<bool> listed(size_t(m_nParamCount), false);
    for (const auto& pair : SplitPairs(text))
        AddItem(m_pParams->FindName(pair.first), listed);
    // An offered parameter that a stored arrangement lacks (one new to the catalogue) still gets
    // its check box, at the end, so that its flag can be seen and changed.
    for (int i = 0; i < m_nParamCount; ++i)
        AddItem(i, listed);
    // Must be added after all parameters, so that its position equals m_nListedCount; it is not
    // counted there.
    const int end = m_list.AddString("");
    if (end < 0)
        return TRUE;
    m_list.SetItemData(end, 0);
    // The arrangement that OnItemDropped goes back to when it refuses a move.
    m_list.GetData(m_strSavedList);

    if (CWnd* print = GetDlgItem(IDC_SHOW_PARAMS_PRINT_TABLE)) {
        print->EnableWindow((theApp().m_nState & VS_RESULTS) != 0);
        print->ShowWindow(m_bShowPrintTable ? SW_SHOW : SW_HIDE);
    }
    return TRUE;
}

// ----------------------------------------------------------------------------------- the list

int CShowParamsDlg::ParamOfItem(int item) const
{
    if (item < 0 || item >= m_nListedCount)
        return -1;
    CString name;
    m_list.GetText(item, name);
    return m_pParams->FindName(name);
}

bool CShowParamsDlg::IsItemExcluded(int item) const
{
    // The -1 of an unknown item matches nothing, because AddExclusions takes in valid indexes
    // only.
    return m_bExclusions && IsExcluded(ParamOfItem(item));
}

int CShowParamsDlg::CountChecked() const
{
    int count = 0;
    for (int i = 0; i < m_nListedCount; ++i)
        count += IsChecked(i) ? 1 : 0;
    return count;
}

// The item data already hold the new state here, so a refused click is undone by setting the old
// state back.
void CShowParamsDlg::OnCheckChange()
{
    const int item = m_list.GetLastChangeItem();
    const bool excluded = IsItemExcluded(item);
    if (excluded)
        SetCheck(item, false);
    if (m_bSingleChoice) {
        if (!excluded) {
            // Clearing all and then setting the clicked item also keeps a choice that is clicked
            // again. A click on an excluded item skips this, and the former choice stays.
            for (int i = 0; i < m_nListedCount; ++i)
                SetCheck(i, false);
            SetCheck(item, true);
        }
        m_nCheckedCount = CountChecked();
        m_list.Invalidate();
        return;
    }
    m_nCheckedCount = CountChecked();
    if (m_nMinCount == 0 && m_nMaxCount == 0) {
        m_list.Invalidate();
        return;
    }
    // With a maximum of 4 and four items checked, a fifth click counts 5, shows the message and is
    // taken back to 4.
    if (AboveMax(m_nCheckedCount)) {
        MsgBox(IDS_EXCEED_PARAMS_COUNT, MB_OK);
        SetCheck(item, false);
        --m_nCheckedCount;
    } else if (m_nCheckedCount < m_nMinCount && !excluded) {
        SetCheck(item, true);
        ++m_nCheckedCount;
    }
    m_list.Invalidate();
}

void CShowParamsDlg::OnItemDropped()
{
    // The end item is only the place to drop at the end of the list; a move from or onto it is
    // undone.
    if (m_list.GetLastDraggingIndex() >= m_nListedCount || m_list.GetLastDroppingIndex() >= m_nListedCount)
        m_list.SetData(m_strSavedList);
    // An accepted move becomes the arrangement that the next refused one returns to.
    m_list.GetData(m_strSavedList);
}

// Keeps the present checks and adds more from the top of the list until the maximum is reached.
// With a maximum of 4 and two checked, the first two free items that are not excluded are added.
void CShowParamsDlg::OnMaxCount()
{
    m_nCheckedCount = CountChecked();
    for (int i = 0; i < m_nListedCount; ++i) {
        if (IsChecked(i) || IsItemExcluded(i))
            continue;
        if (m_nCheckedCount >= m_nMaxCount)
            break;
        SetCheck(i, true);
        ++m_nCheckedCount;
    }
    m_list.Invalidate();
}

// Clears from the top, so the lowest checks survive: with items 0, 2 and 5 checked and a minimum
// of 1, items 0 and 2 are cleared and 5 stays.
void CShowParamsDlg::OnMinCount()
{
    m_nCheckedCount = CountChecked();
    for (int i = 0; i < m_nListedCount && m_nCheckedCount > m_nMinCount; ++i) {
        if (!IsChecked(i))
            continue;
        SetCheck(i, false);
        --m_nCheckedCount;
    }
    m_list.Invalidate();
}

void CShowParamsDlg::OnPrintTable()
{
    // Printing is the document's command; the dialog stays open meanwhile.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_DOC_PRINT_TABLE, 0);
}

// ----------------------------------------------------------------------------------------- OK

void CShowParamsDlg::OnOK()
{
    CString listed;
    m_list.GetData(listed);
    // The parameters not offered go first, unchecked, the last in the catalogue at the front.
    CString text;
    // If indexes 3 and 7 are not offered, the text begins with the name of 7, then that of 3, each
    // with flag 0.
    for (int i = m_nParamCount - 1; i >= 0; --i)
        if (!IsOffered(i))
            text += m_pParams->GetParamName(i) + "\n0\n";
    text += listed;
    // With no list text following, the last newline would be left over at the end.
    if (listed.IsEmpty() && !text.IsEmpty())
        text = text.Left(text.GetLength() - 1);

    CByteArray flags;
    // Starting from the present flags lets a parameter that the text does not name keep its
    // selection.
    flags.Copy(m_flags);
    flags.SetSize(m_nParamCount);
    for (const auto& [name, checked] : SplitPairs(text)) {
        const int index = m_pParams->FindName(name);
        if (index >= 0)
            flags[index] = checked ? 1 : 0;
    }
    int count = 0;
    for (int i = 0; i < flags.GetSize(); ++i)
        count += flags[i] ? 1 : 0;
    const bool limited = m_nMinCount != 0 || m_nMaxCount != 0;
    // Checked again here because a selection can open outside the limits and clicks may not have
    // corrected it. Refusing returns before anything is written, and the dialog stays open.
    if (limited && !m_bSingleChoice && (count < m_nMinCount || AboveMax(count))) {
        CString message;
        message.Format(IDS_PARAMS_COUNT_RANGE, m_nMinCount, m_nMaxCount);
        MsgBox(message, MB_OK);
        return;
    }
    m_flags.Copy(flags);
    m_pParams->SetSelection(flags);
    m_pParams->SetConfigString(text);
    EndDialog(IDOK);
}
