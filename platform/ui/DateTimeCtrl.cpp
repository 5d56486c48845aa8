/*
 * Presents a Qt date-time editor as a Windows date-time picker, converting between SYSTEMTIME and
 * QDateTime at the boundary. Edits by the user travel from the Qt signal to the parent as a
 * notification. Changes made by the program raise m_quiet around the Qt call, and the signal
 * handler stays silent while it is above zero.
 */
#include "ui/DateTimeCtrl.h"

#include "ui/ControlSupport.h"

#include <QDateTimeEdit>
#include <QLocale>

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

namespace {

// wDayOfWeek is ignored, as the date determines it. An impossible date such as 30 February gives
// an invalid value, which SetTime refuses.
QDateTime ToQt(const SYSTEMTIME& t)
{
    return QDateTime(QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
}

SYSTEMTIME FromQt(const QDateTime& value)
{
    SYSTEMTIME t;
    t.wYear = WORD(value.date().year());
    t.wMonth = WORD(value.date().month());
    t.wDay = WORD(value.date().day());
    t.wDayOfWeek = WORD(value.date().dayOfWeek() % 7); // Sunday 0
    t.wHour = WORD(value.time().hour());
    t.wMinute = WORD(value.time().minute());
    t.wSecond = WORD(value.time().second());
    t.wMilliseconds = WORD(value.time().msec());
    return t;
}

// Windows pattern letters as Qt reads them: the same but for the AM/PM marker; quoted text stays.
QString QtFormat(const QString& windows)
{
    QString result = windows;
    // The pair goes first: replacing single letters first would turn "tt" into "AA". So "h:mm tt"
    // becomes "h:mm AP".
    result.replace(QLatin1String("tt"), QLatin1String("AP"));
    result.replace(QLatin1Char('t'), QLatin1String("A"));
    return result;
}

} // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SysDateTimePick32", "", style, rect, parent, id);
}

QWidget* CDateTimeCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    // DTS_TIMEFORMAT spans more than one bit and shares one with DTS_UPDOWN, so it is compared as
    // a whole mask. A locale whose short time has no seconds falls back to HH:mm:ss.
    const QLocale locale;
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        edit->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat).contains('s') ? locale.timeFormat(QLocale::ShortFormat)
                                                                                     : QStringLiteral("HH:mm:ss"));
    else if (style & DTS_LONGDATEFORMAT)
        edit->setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
    else
        edit->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
    edit->setCalendarPopup(!(style & DTS_UPDOWN) && (style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this](const QDateTime& value) {
        if (m_quiet)
            return;
        NMDATETIMECHANGE change;
        change.dwFlags = GDT_VALID;
        change.st = FromQt(value);
        Controls::NotifyParent(*this, change.nmhdr, DTN_DATETIMECHANGE);
    });
    return edit;
}

// Null when there is no widget of this type; the public methods test for that and report failure.
QDateTimeEdit* CDateTimeCtrl::Edit() const { return qobject_cast<QDateTimeEdit*>(GetWidget()); }

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const
{
    if (!Edit() || !time)
        return GDT_ERROR;
    *time = FromQt(Edit()->dateTime());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& time) const
{
    SYSTEMTIME t;
    if (GetTime(&t) != GDT_VALID) {
        time.SetStatus(COleDateTime::invalid);
        return FALSE;
    }
    time = COleDateTime(t);
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time)
{
    if (!Edit() || !time)
        return FALSE;
    const QDateTime value = ToQt(*time);
    if (!value.isValid())
        return FALSE;
    // A counter rather than a flag, so quiet sections can nest.
    ++m_quiet;
    Edit()->setDateTime(value);
    --m_quiet;
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& time)
{
    SYSTEMTIME t;
    return time.GetAsSystemTime(t) && SetTime(&t);
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR format)
{
    if (!Edit())
        return FALSE;
    ++m_quiet;
    Edit()->setDisplayFormat(QtFormat(Controls::ToQt(format ? format : "")));
    --m_quiet;
    return TRUE;
}

BOOL CDateTimeCtrl::SetRange(const COleDateTime* minimum, const COleDateTime* maximum)
{
    if (!Edit())
        return FALSE;
    SYSTEMTIME t;
    // A new bound can push the current value into range, and that change must not be reported as
    // the user's. A null or invalid bound leaves the existing limit in place.
    ++m_quiet;
    if (minimum && minimum->GetAsSystemTime(t))
        Edit()->setMinimumDateTime(ToQt(t));
    if (maximum && maximum->GetAsSystemTime(t))
        Edit()->setMaximumDateTime(ToQt(t));
    --m_quiet;
    return TRUE;
}
