// CDlgEventsEditor: edits the list of events of a test (dialog "Events editor"): add, remove, and
// change the name and comment of an event.
//
// The editor works on references to the caller's events and changes none of them until the edited
// list is taken back: "Change" edits the editor's copy of the name and comment, which GetMarkers
// writes into the event, so Cancel leaves every event as it was. A removed event only leaves the
// editor's list (the caller deletes it when it takes the edited list back); events added here
// belong to the editor until GetMarkers hands them out and are deleted with it otherwise.
#pragma once

#include "core/Array.h"
#include "core/DateTime.h"
#include "core/String.h"
#include "ui/Dialog.h"

#include <vector>

class CListBox;
class CMarker;

class CDlgEventsEditor : public CDialog {
public:
    // 'events' holds CMarker objects of the caller.
    explicit CDlgEventsEditor(const CObArray& events, CWnd* parent = nullptr);
    ~CDlgEventsEditor() override;

    // The edited list, in list order, with the changes written into the events; the events added
    // in the editor now belong to the caller.
    void GetMarkers(CObArray& markers);

    // An event's line in the list: name, separator, minutes and seconds of its time.
    static CString ListLine(const CString& name, const COleDateTime& time);

    BOOL OnInitDialog() override;

protected:
    void OnSelChange();
    void OnListFocus();
    void OnFieldChange();
    void OnAdd();
    void OnRemove();
    void OnChange();

    DECLARE_MESSAGE_MAP()

private:
    // An event of the list with its name and comment as edited here.
    struct Entry {
        CMarker* event;
        CString name;
        CString comment;
    };
    CString ListLine(const Entry& entry) const;
    CListBox* List() const;
    // The selected line, -1 when none.
    int Selection() const;
    void Enable(int id, BOOL enable);

    std::vector<Entry> m_entries; // in list order
    CObArray m_added;             // CMarker made here and not yet handed out
};
