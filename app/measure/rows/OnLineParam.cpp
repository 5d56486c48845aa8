/*
 * Builds a catalogue parameter from its string resource: one constructor loads the entry and
 * delegates to the other, which splits it into items.
 */
#include "measure/rows/OnLineParam.h"

#include "utilities/StringList.h"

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

// Numbers are clamped before they are narrowed, as BYTE(260) would otherwise pass as 4 decimals. A
// width of 250 becomes 100; text without digits converts to 0 and gives width 10.
COnLineParam::COnLineParam(int index, const CString& entry)
    : m_nIndex(index),
      m_strName(GetListItem(entry.GetString(), 1)),
      m_strLongName(GetListItem(entry.GetString(), 0)),
      m_strUnit(GetListItem(entry.GetString(), 2)),
      m_byIndex(BYTE(index)),
      m_nWidth(int(std::clamp(ToLong(GetListItem(entry.GetString(), 3)), long(MinWidth), long(MaxWidth)))),
      m_byDecimals(BYTE(std::clamp(ToLong(GetListItem(entry.GetString(), 4)), 0L, long(MaxDecimals))))
{
}

int COnLineParam::SetSelected(int bSelected)
{
    const int previous = m_bSelected;
    m_bSelected = bSelected;
    return previous;
}
