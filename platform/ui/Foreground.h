// The foreground window, as Windows names it: the active top-level window. A program asks for one
// of its windows to come to the front; the window manager has the last word, as Windows has.
#pragma once

#include "core/Types.h"
#include "ipc/Messages.h"

// The active top-level window of this program, or null.
HWND GetForegroundWindow();
// Shows the window's top-level window (restored when minimised), raises it and asks for it to
// become the active window; FALSE for a handle that names no window.
BOOL SetForegroundWindow(HWND hWnd);
