// The library's small interface helpers: message boxes with their beep, removing the selected line
// of a list box, and the modal text editor.
#pragma once

#include "core/String.h"

class CListBox;

// Sounds the beep of the box's icon, then shows the application's message box with string
// resource 'id' (or 'text'); the button pressed.
int MsgBox(UINT id, UINT type, UINT helpId = 0);
int MsgBox(const char* text, UINT type, UINT helpId = 0);

// Deletes the selected line and selects the one now at its place, or the new last line when the
// deleted one was last (nothing when the box became empty). The remaining count, -1 on failure.
int DeleteListBoxCurSelString(CListBox* box);

// Edits 'text' in the "Edit text" dialog over the main window; the "Paste Std" button inserts
// 'pasteText' (hidden when that is empty). IDOK only when a changed text was confirmed (it then
// replaces 'text'), else IDCANCEL.
int TolmarEditText(CString& text, const char* caption, const char* pasteText);
