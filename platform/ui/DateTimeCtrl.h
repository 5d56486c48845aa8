// CDateTimeCtrl (date-time picker) on a QDateTimeEdit: the short date (default), long date
// (DTS_LONGDATEFORMAT) or time (DTS_TIMEFORMAT) display, or a custom format from SetFormat (the
// Windows pattern letters d, M, y, H, h, m, s, t). A calendar drops down unless DTS_UPDOWN. The
// user's changes report DTN_DATETIMECHANGE with an NMDATETIMECHANGE; SetTime changes quietly.
#pragma once

#include "core/DateTime.h"
#include "ui/Wnd.h"

class QDateTimeEdit;

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // GDT_VALID (the time) or GDT_NONE.
    DWORD GetTime(SYSTEMTIME* time) const;
    BOOL GetTime(COleDateTime& time) const;
    BOOL SetTime(const SYSTEMTIME* time); // null: no date (DTS_SHOWNONE)
    BOOL SetTime(const COleDateTime& time);
    BOOL SetFormat(LPCTSTR format);
    BOOL SetRange(const COleDateTime* minimum, const COleDateTime* maximum);

private:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    QDateTimeEdit* Edit() const;
    int m_quiet = 0;
};
