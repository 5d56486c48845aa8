/*
 * Keeps the list box and m_events in step: line i shows event i, so a selected line number serves
 * directly as an array index, which holds only while the list box does not sort its lines.
 * Selecting a line copies its event into the two fields, and OnChange writes the fields back
 * through the same pointer. Beside this, m_added records which markers the destructor has to
 * delete, until GetMarkers hands them out.
 */
#include "shell/DlgEventsEditor.h"

#include "../../resources/Vamber/resource.h"
#include "measure/Marker.h"
#include "shell/DlgEvent.h"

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
    // Copies the pointers only, so adding and removing here leaves the caller's own array as it
    // was.
    m_events.Copy(events);
}

CDlgEventsEditor::~CDlgEventsEditor()
{
    for (int i = 0; i < m_added.GetSize(); ++i)
        delete m_added[i];
}

void CDlgEventsEditor::GetMarkers(CObArray& markers)
{
    markers.Copy(m_events);
    // Events added and removed again stay with the editor, which deletes them.
    for (int i = m_added.GetSize() - 1; i >= 0; --i)
        for (int k = 0; k < m_events.GetSize(); ++k)
            if (m_events[k] == m_added[i]) {
                // With two added markers, taking out entry 1 leaves no m_added[1] to compare,
                // hence the break; going backwards keeps the entries still to be visited at their
                // index.
                m_added.RemoveAt(i);
                break;
            }
}

CString CDlgEventsEditor::ListLine(const CMarker& marker)
{
    // Minutes count the whole elapsed time: an event after the first hour must not read as one
    // within it (70:03, not 10:03).
    CString time;
    time.Format("%02d:%02d", marker.m_time.GetHour() * 60 + marker.m_time.GetMinute(), marker.m_time.GetSecond());
    return marker.m_strName + "  -  " + time;
}

CMarker* CDlgEventsEditor::Event(int index) const { return static_cast<CMarker*>(m_events[index]); }

CListBox* CDlgEventsEditor::List() const { return dynamic_cast<CListBox*>(GetDlgItem(IDC_EVENTS_LIST)); }

int CDlgEventsEditor::Selection() const
{
    const CListBox* list = List();
    const int selected = list ? list->GetCurSel() : LB_ERR;
    // LB_ERR is negative, so a missing list and a list without a selection both end as -1.
    return selected >= 0 && selected < m_events.GetSize() ? selected : -1;
}

void CDlgEventsEditor::Enable(int id, BOOL enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

BOOL CDlgEventsEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CListBox* list = List())
        for (int i = 0; i < m_events.GetSize(); ++i)
            list->AddString(ListLine(*Event(i)));
    Enable(IDC_EVENTS_REMOVE, FALSE);
    Enable(IDC_EVENTS_CHANGE, FALSE);
    return TRUE;
}

void CDlgEventsEditor::OnSelChange()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    SetDlgItemText(IDC_EVENT_COMMENT, Event(selected)->m_strComment);
    SetDlgItemText(IDC_EVENTS_NAME, Event(selected)->m_strName);
    // After the fields were filled: filling them reports a change, yet nothing was edited.
    Enable(IDC_EVENTS_CHANGE, FALSE);
}

// Focus alone enables Remove, even with no line selected, so OnRemove checks the selection itself.
void CDlgEventsEditor::OnListFocus() { Enable(IDC_EVENTS_REMOVE, TRUE); }

void CDlgEventsEditor::OnFieldChange() { Enable(IDC_EVENTS_CHANGE, TRUE); }

void CDlgEventsEditor::OnAdd()
{
    CDlgEvent dialog(this);
    COleDateTime start;
    start.SetTime(0, 0, 0);
    dialog.SetEvent(m_events.GetSize() + 1, start);
    if (dialog.DoModal() != IDOK)
        return;
    auto marker = std::make_unique<CMarker>();
    dialog.GetMarker(*marker);
    // Recorded in m_added before release gives up ownership, so the marker has an owner at every
    // moment.
    m_added.Add(marker.get());
    m_events.Add(marker.release());
    if (CListBox* list = List())
        list->AddString(ListLine(*Event(m_events.GetSize() - 1)));
}

void CDlgEventsEditor::OnRemove()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    m_events.RemoveAt(selected);
    List()->DeleteString(UINT(selected));
}

void CDlgEventsEditor::OnChange()
{
    const int selected = Selection();
    if (selected < 0)
        return;
    CMarker* marker = Event(selected);
    GetDlgItemText(IDC_EVENT_COMMENT, marker->m_strComment);
    GetDlgItemText(IDC_EVENTS_NAME, marker->m_strName);
    CListBox* list = List();
    // A list box cannot change a line's text in place, so the line is deleted and inserted again
    // at the same index; that drops the selection, which is then set again.
    list->DeleteString(UINT(selected));
    list->InsertString(selected, ListLine(*marker));
    list->SetCurSel(selected);
    Enable(IDC_EVENTS_CHANGE, FALSE);
}
