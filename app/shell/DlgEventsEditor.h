// CDlgEventsEditor: edits the list of events of a test (dialog "Events editor"): add, remove, and
// change the name and comment of an event.
//
// The editor works on references to the caller's events. "Change" writes into the event itself,
// so the edit stays even when the editor is cancelled; a removed event only leaves the editor's
// list (the caller deletes it when it takes the edited list back); events added here belong to the
// editor until GetMarkers hands them out and are deleted with it otherwise.
#pragma once

#include "core/Array.h"
#include "core/String.h"
#include "ui/Dialog.h"

class CListBox;
class CMarker;

class CDlgEventsEditor : public CDialog {
public:
    // 'events' holds CMarker objects of the caller.
    explicit CDlgEventsEditor(const CObArray& events, CWnd* parent = nullptr);
    ~CDlgEventsEditor() override;

    // The edited list, in list order; the events added in the editor now belong to the caller.
    void GetMarkers(CObArray& markers);

    // An event's line in the list: name, separator, minutes and seconds of its time.
    static CString ListLine(const CMarker& marker);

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
    CMarker* Event(int index) const;
    CListBox* List() const;
    // The selected line, -1 when none.
    int Selection() const;
    void Enable(int id, BOOL enable);

    CObArray m_events; // CMarker, in list order
    CObArray m_added;  // CMarker made here and not yet handed out
};
