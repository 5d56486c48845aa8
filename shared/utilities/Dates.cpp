/*
 * Turns dates into text and hands the day-count conversions to the core functions. Names from a
 * string list come first, with the date formatter as fallback when the list gives none;
 * MakeStrDateTime builds on MakeStrDate, so both follow the same choice.
 */
#include "utilities/Dates.h"

#include "utilities/StringList.h"

#include <cmath>

namespace {
constexpr UINT IDS_AT = 40102;
}

double DoubleFromDate(double d) { return DateToContinuous(d); }

double DateFromDouble(double x) { return ContinuousToDate(x); }

CString MakeStrDate(const COleDateTime& date, UINT monthListId)
{
    if (date.GetStatus() != COleDateTime::valid)
        return CString();
    // List items count from 0 and GetMonth from 1, so March (3) reads item 2.
    CString month = monthListId ? LoadListItem(monthListId, date.GetMonth() - 1) : CString();
    if (month.IsEmpty())
        return date.Format("%#x");
    CString text;
    text.Format("%d %s %d r.", date.GetDay(), month, date.GetYear());
    return text;
}

CString MakeStrDateTime(const COleDateTime& date, UINT monthListId, int withWord)
{
    if (date.GetStatus() != COleDateTime::valid)
        return CString();
    CString text;
    text.Format("%s %s %d:%02d", MakeStrDate(date, monthListId), withWord ? LoadStringA(IDS_AT) : CString(" "),
                date.GetHour(), date.GetMinute());
    return text;
}

CString GetMonthName(int month, UINT listId)
{
    if (month < 0 || month > 11)
        return CString();
    CString name = listId ? LoadListItem(listId, month) : CString();
    // Here month already counts from 0; the year 2000 and day 1 only complete a valid date.
    if (name.IsEmpty())
        name = COleDateTime(2000, month + 1, 1, 0, 0, 0).Format("%B");
    return name;
}
