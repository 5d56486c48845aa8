/*
 * Appends page kinds and counts back to number a page.
 */
#include "documents/PageKindArray.h"

void CPageKindArray::AddPages(BYTE kind, int count)
{
    for (int i = 0; i < count; ++i)
        Add(kind);
}

int CPageKindArray::GetPageInRun(int n) const
{
    if (n < 0 || n >= GetSize())
        return 0;
    int run = 1;
    // With kinds 3, 3, 8, 3, page n = 3 gets 1.
    for (int i = n - 1; i >= 0 && GetAt(i) == GetAt(n); --i)
        ++run;
    return run;
}
