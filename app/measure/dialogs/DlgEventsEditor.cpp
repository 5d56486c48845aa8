/*
 * Edits names and comments in m_entries, whose order matches the list box line for line, so a
 * selected line number is also an index into it. OnAdd, OnRemove and OnChange therefore update
 * both sides. Markers made here are also kept in m_added, which decides what the destructor
 * deletes. GetMarkers writes the edits into the markers and takes those it hands out from m_added.
 */
#include "measure/dialogs/DlgEventsEditor.h"

#include "../../../resources/Vamber/resource.h"
#include "measure/rows/Marker.h"
#include "measure/dialogs/DlgEvent.h"

#include "ui/ListBox.h"
#include "ui/WinMessages.h"

#include <memory>

BEGIN_MESSAGE_MAP(CDlgEventsEditor, CDialog)
ON_CONTROL(LBN_SELCHANGE, IDC_EVENTS_LIST, OnSelChange)
ON_CONTROL(LBN_SETFOCUS, IDC_EVENTS_LIST, OnListFocus)
ON_CONTROL(EN_CHANGE, IDC_EVENTS_NAME, OnFieldChange)
ON_CONTROL(EN_CHANGE, IDC_EVENT_COMMENT, OnFieldChange)
ON_COMMAND(IDC_EVENTS_ADD, OnAdd)
ON_COMMAND(IDC_EVENTS_REMOVE, OnRemove)
ON_COMMAND(IDC_EVENTS_CHANGE, OnChange)
END_MESSAGE_MAP()

CDlgEventsEditor::CDlgEventsEditor(const CObArray& events, CWnd* parent) : CDialog(IDD_EVENTS_EDITOR, parent)
{
    for (int i = 0; i < events.GetSize(); ++i) {
        auto* marker = static_cast<CMarker*>(events[i]);
        m_entries.push_back(Entry{marker, marker->m_strName, marker->m_strComment});
    }
}

CDlgEventsEditor::~CDlgEventsEditor()
{
    for (int i = 0; i < m_added.GetSize(); ++i)
        delete m_added[i];
}

void CDlgEventsEditor::GetMarkers(CObArray& markers)
{
    // The array given to the constructor may be passed here too, since m_entries holds its own
    // copies of the pointers.
    markers.RemoveAll();
    for (const Entry& entry : m_entries) {
        entry.event->m_strName = entry.name;
        entry.event->m_strComment = entry.comment;
        markers.Add(entry.event);
    }
    // Events added and removed again stay with the editor, which deletes them.
    for (int i = m_added.GetSize() - 1; i >= 0; --i)
        for (const Entry& entry : m_entries)
            if (entry.event == m_added[i]) {
                // The outer loop runs from the end, so removing an element does not shift those
                // still to be looked at.
                m_added.RemoveAt(i);
                break;
            }
}

CString CDlgEventsEditor::ListLine(const CString& name, const COleDateTime& time)
{
    // Minutes count the whole elapsed time: an event after the first hour must not read as one
    // within it (70:03, not 10:03).
    CString shown;
    shown.Format("%02d:%02d", time.GetHour() * 60 + time.GetMinute(), time.GetSecond());
    return name + "  -  " + shown;
}

CString CDlgEventsEditor::ListLine(const Entry& entry) const { return ListLine(entry.name, entry.event->m_time); }

CListBox* CDlgEventsEditor::List() const { return dynamic_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST)); }

int CDlgEventsEditor::Selection() const
{
    const CListBox* list = List();
    const int selected = list ? list->GetCurSel() : LB_ERR;
    // Covers a missing list and no selection as well, so callers may index m_entries after testing
    // for a negative result.
    return selected >= 0 && selected < int(m_entries.size()) ? selected : -1;
}

void CDlgEventsEditor::Enable(int id, BOOL enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

BOOL CDlgEventsEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list box must not sort its lines: AddString would then place them by text, and line
    // numbers would no longer match m_entries.
    if (CListBox* list = List())
        for (const Entry& entry : m_entries)
            list->AddString(ListLine(entry));
    Enable(IDC_EVENTS_REMOVE, FALSE);
    Enable(IDC_EVENTS_CHANGE, FALSE);
    return TRUE;
}

void CDlgEventsEditor::OnSelChange()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    SetDlgItemText(IDC_EVENT_COMMENT, m_entries[size_t(selected)].comment);
    SetDlgItemText(IDC_EVENTS_NAME, m_entries[size_t(selected)].name);
    // After the fields were filled: filling them reports a change, yet nothing was edited.
    Enable(IDC_EVENTS_CHANGE, FALSE);
}

// Focus alone enables the button, even with no line selected; OnRemove then finds no selection and
// returns.
void CDlgEventsEditor::OnListFocus() { Enable(IDC_EVENTS_REMOVE, TRUE); }

void CDlgEventsEditor::OnFieldChange() { Enable(IDC_EVENTS_CHANGE, TRUE); }

void CDlgEventsEditor::OnAdd()
{
    CDlgEvent dialog(this);
    COleDateTime start;
    // Proposes elapsed time zero in place of the current time with which CDlgEvent starts.
    start.SetTime(0, 0, 0);
    dialog.SetEvent(int(m_entries.size()) + 1, start);
    if (dialog.DoModal() != IDOK)
        return;
    auto marker = std::make_unique<CMarker>();
    dialog.GetMarker(*marker);
    m_added.Add(marker.get());
    m_entries.push_back(Entry{marker.get(), marker->m_strName, marker->m_strComment});
    marker.release();
    if (CListBox* list = List())
        list->AddString(ListLine(m_entries.back()));
}

void CDlgEventsEditor::OnRemove()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    m_entries.erase(m_entries.begin() + selected);
    // List() cannot be null here, because Selection returns -1 without a list.
    List()->DeleteString(UINT(selected));
}

void CDlgEventsEditor::OnChange()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    Entry& entry = m_entries[size_t(selected)];
    GetDlgItemText(IDC_EVENT_COMMENT, entry.comment);
    GetDlgItemText(IDC_EVENTS_NAME, entry.name);
    CListBox* list = List();
    // A list box has no call to change a line's text, so the line is deleted and inserted again at
    // the same index. Deleting it drops the selection, which is then set again.
    list->DeleteString(UINT(selected));
    list->InsertString(selected, ListLine(entry));
    list->SetCurSel(selected);
    Enable(IDC_EVENTS_CHANGE, FALSE);
}
