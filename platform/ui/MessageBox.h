// Message boxes: the framework's types, icons and default buttons, answered through the
// message box hook (ui/UiHooks.h) when one is installed, else by a Qt message box. A box with an
// icon beeps as it appears. A worker thread's box is shown by the interface thread (the hook runs
// there too) while the worker waits for the answer. A program without an interface writes the
// message to its error output and takes the answer of a closed box; its beeps are silent.
#pragma once

#include "core/String.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// The buttons of a box type in their order (IDOK, IDCANCEL, ...); 'count' gets how many.
const int* MessageBoxButtons(UINT type, int& count);
// The answer of a box closed without a button: Cancel where it has one, else its default answer.
int MessageBoxClosedAnswer(UINT type);

// Shows 'text' under 'caption' (the application's name when null) and returns the id of the
// button pressed; Esc or closing the box gives IDCANCEL where the box has Cancel, else its only
// or default answer.
int ShowMessageBox(const CString& text, LPCTSTR caption, UINT type);

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text is the string resource 'promptId'.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = UINT(-1));

// The beep of a message box type (MB_OK, MB_ICONSTOP, ...; 0xFFFFFFFF the simple beep).
BOOL MessageBeep(UINT type);
