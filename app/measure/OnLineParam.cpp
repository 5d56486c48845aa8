/*
 * Describes a parameter from a string resource whose items are, in order, long name, name, unit,
 * width and decimals.
 */
#include "measure/OnLineParam.h"

#include "measure/ListItems.h"

#include <algorithm>
#include <cstdlib>

namespace {

CString LoadEntry(int index)
{
    CString entry;
    entry.LoadString(IDS_ONLINE_PARAM_FIRST + UINT(index));
    return entry;
}

// The C library's decimal conversion; strtol, unlike atoi, stays defined for any text.
long ToLong(const CString& item)
{
    return std::strtol(item.GetString(), nullptr, 10);
}

} // namespace

COnLineParam::COnLineParam(int index) : COnLineParam(index, LoadEntry(index)) {}

// A missing or non-numeric number item converts to 0 before clamping. The clamp works on the long,
// so a large number cannot wrap when it is narrowed to int or BYTE.
COnLineParam::COnLineParam(int index, const CString& entry)
    : m_nIndex(index),
      m_strName(ListItem(entry, 1)),
      m_strLongName(ListItem(entry, 0)),
      m_strUnit(ListItem(entry, 2)),
      m_byIndex(BYTE(index)),
      m_nWidth(int(std::clamp(ToLong(ListItem(entry, 3)), long(MinWidth), long(MaxWidth)))),
      m_byDecimals(BYTE(std::clamp(ToLong(ListItem(entry, 4)), 0L, long(MaxDecimals))))
{
}

int COnLineParam::SetSelected(int bSelected)
{
    const int previous = m_bSelected;
    m_bSelected = bSelected;
    return previous;
}
