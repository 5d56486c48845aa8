// The window-update lock: while a window is locked its drawing stops, so that a long series of
// changes shows once, when the lock ends. One window at a time, as the system allows.
#pragma once

#include "core/Types.h"

class CWnd;

// Locks the window's drawing; null unlocks the window that is locked. FALSE when another window is
// locked already (or the window has no widget).
BOOL LockWindowUpdate(CWnd* pWnd);
// The locked window, or null.
CWnd* GetLockedWindow();
