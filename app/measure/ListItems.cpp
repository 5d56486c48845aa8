/*
 * Cuts a list at its newlines; ListItem splits the whole list again on each call.
 */
#include "measure/ListItems.h"

std::vector<CString> SplitList(const CString& list)
{
    std::vector<CString> items;
    int start = 0;
    for (;;) {
        const int end = list.Find('\n', start);
        if (end < 0) {
            items.push_back(list.Mid(start));
            return items;
        }
        items.push_back(list.Mid(start, end - start));
        start = end + 1;
    }
}

CString ListItem(const CString& list, int index)
{
    const std::vector<CString> items = SplitList(list);
    // The sign is tested first, because a negative index would become a huge size_t.
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : CString();
}
