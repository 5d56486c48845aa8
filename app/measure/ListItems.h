// Items of a "\n"-separated list, as the string resources of lookup tables hold them.
#pragma once

#include "core/String.h"

#include <vector>

// Item index of the list; empty when the list has fewer items.
CString ListItem(const CString& list, int index);
// Every item in order; an empty list is one empty item, "a\n" is "a" and "".
std::vector<CString> SplitList(const CString& list);
