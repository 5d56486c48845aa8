// CDlgEvent: enters one event of a test (dialog "Event"): its name, a comment and the time of the
// test at which it happened, under a line that shows the event's number.
#pragma once

#include "core/DateTime.h"
#include "core/String.h"
#include "ui/Dialog.h"

class CMarker;

class CDlgEvent : public CDialog {
public:
    explicit CDlgEvent(CWnd* parent = nullptr);

    // The number shown in the dialog's first line and the time proposed.
    void SetEvent(int number, const COleDateTime& time);
    // Name, comment and time as accepted with OK.
    void GetMarker(CMarker& marker) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nNumber = 0;
    CString m_strName;
    CString m_strComment;
    COleDateTime m_time;
};
