// The files of one drop (WM_DROPFILES): the handle the window gets, and the calls that read it.
// The window layer makes the handle from the desktop's drop; the handler reads the names and
// frees it with DragFinish.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

struct HDROP__ {
    std::vector<CString> files; // paths of the system
};
using HDROP = HDROP__*;

// With index 0xFFFFFFFF the number of files; else the length of file 'index' (0 for none), copied
// into 'buffer' (at most size - 1 bytes and a terminating zero) when given.
UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
void DragFinish(HDROP drop);
