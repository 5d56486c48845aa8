// String resources and string lists: one text whose items are separated by "\n" (or by tabs),
// addressed by a zero-based index. A text of n separators holds n + 1 items, so an empty text holds
// one empty item and a text ending in a separator an empty last item.
#pragma once

#include "core/String.h"

// String resource 'id' through the resource chain in the interface language; empty when missing.
CString LoadStringA(UINT id);

// Item 'index' of a "\n"-separated list; empty past the end, for a negative index or a null list.
CString GetListItem(const char* list, int index);
// The same with tab separators.
CString GetListItemTab(const char* list, int index);
// Number of "\n"-separated items, at least 1.
int GetListItemsCount(const char* list);
// Item 'index' of string resource 'id'.
CString LoadListItem(UINT id, int index);
