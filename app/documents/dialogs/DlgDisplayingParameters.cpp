/*
 * Turns a selection string into marks in a multiple-selection list on opening, and the marks back
 * into a string on OK. AddItems supplies both the items and the limits, OnInitDialog counts the
 * marks it sets, and OnSelChange then holds that count within the limits click by click. A derived
 * dialog brings its own template, list control and AddItems.
 */
#include "documents/dialogs/DlgDisplayingParameters.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

namespace {
// Bit 1 of "Aplication Type": the application measures no gases.
constexpr int kNoGases = 0x2;
} // namespace

BEGIN_MESSAGE_MAP(CDlgDisplayingParameters, CDialog)
ON_CONTROL(LBN_SELCHANGE, IDC_DISPLAYING_LIST, OnSelChange)
END_MESSAGE_MAP()

CDlgDisplayingParameters::CDlgDisplayingParameters(CWnd* parent)
    : CDlgDisplayingParameters(IDD_DISPLAYING_PARAMETERS, IDC_DISPLAYING_LIST, parent)
{
}

CDlgDisplayingParameters::CDlgDisplayingParameters(UINT templateId, int listId, CWnd* parent)
    : CDialog(templateId, parent), m_nListId(listId)
{
}

CListBox* CDlgDisplayingParameters::List() const { return dynamic_cast<CListBox*>(GetDlgItem(m_nListId)); }

void CDlgDisplayingParameters::AddItems(CListBox& list)
{
    const bool gases = !(theApp().m_nAplicationType & kNoGases);
    // The loop counts through resource ids, so the curve strings must stay consecutive from
    // IDS_CURVE_FLOW on; their order also fixes which character of the selection string belongs to
    // which curve.
    const UINT last = gases ? IDS_CURVE_FCO2 : IDS_CURVE_VOLUME;
    for (UINT id = IDS_CURVE_FLOW; id <= last; ++id) {
        CString name;
        name.LoadString(id);
        list.AddString(name);
    }
    m_nMinCount = 1;
    m_nMaxCount = gases ? 4 : 2;
}

BOOL CDlgDisplayingParameters::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListBox* list = List();
    if (!list)
        return TRUE;
    AddItems(*list);
    m_nItemCount = list->GetCount();
    m_nSelCount = 0;
    for (int i = 0; i < m_nItemCount && i < m_strSelection.GetLength(); ++i) {
        if (m_strSelection[i] == '1') {
            list->SetSel(i, TRUE);
            ++m_nSelCount;
        }
    }
    return TRUE;
}

void CDlgDisplayingParameters::OnSelChange()
{
    if (m_nMaxCount == 0 && m_nMinCount == 0)
        return;
    CListBox* list = List();
    const int item = list->GetCaretIndex();
    if (item < 0)
        return;
    // The list has already toggled the item, so its new state tells whether to count up or down.
    // With a least count of 1, deselecting the only chosen item gives 0, so the item is selected
    // again and the count goes back to 1.
    m_nSelCount += list->GetSel(item) > 0 ? 1 : -1;
    if (m_nSelCount > m_nMaxCount) {
        MsgBox(IDS_EXCEED_PARAMS_COUNT, MB_OK | MB_ICONEXCLAMATION);
        list->SetSel(item, FALSE);
        --m_nSelCount;
    } else if (m_nSelCount < m_nMinCount) {
        list->SetSel(item, TRUE);
        ++m_nSelCount;
    }
}

void CDlgDisplayingParameters::OnOK()
{
    if (CListBox* list = List()) {
        CString selection;
        for (int i = 0; i < list->GetCount(); ++i)
            selection += list->GetSel(i) > 0 ? '1' : '0';
        m_strSelection = selection;
    }
    CDialog::OnOK();
}
