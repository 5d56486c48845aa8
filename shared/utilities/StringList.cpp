/*
 * Cuts single items out of a separated text by scanning for separators from its start.
 */
#include "utilities/StringList.h"

#include <cstring>

namespace {

CString ListItem(const char* list, int index, char separator)
{
    if (!list || index < 0)
        return CString();
    const char* item = list;
    // Each pass steps over one separator: in "a\nb\nc" index 1 stops at "b", while index 3 runs
    // out of separators and gives an empty text.
    for (; index > 0; --index) {
        item = std::strchr(item, separator);
        if (!item)
            return CString();
        ++item;
    }
    const char* end = std::strchr(item, separator);
    return end ? CString(item, int(end - item)) : CString(item);
}

} // namespace

CString LoadStringA(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString GetListItem(const char* list, int index) { return ListItem(list, index, '\n'); }

CString GetListItemTab(const char* list, int index) { return ListItem(list, index, '\t'); }

int GetListItemsCount(const char* list)
{
    int count = 1;
    for (const char* p = list ? list : ""; *p; ++p)
        count += *p == '\n';
    return count;
}

// The temporary list lives until the whole expression ends, so the item is copied out in time.
CString LoadListItem(UINT id, int index) { return GetListItem(LoadStringA(id), index); }
