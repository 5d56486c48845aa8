// What the device code tells the user: a beep and a message box with a text of the library's
// string tables. The windows layer's message box is not there yet, so the box goes through a
// handler that the program (or a test) installs; without one the text goes to the standard error
// stream and the box counts as closed with its last button (Cancel for Retry/Cancel).
#pragma once

#include "core/String.h"
#include "core/WinStyles.h" // the button ids a box returns

#include <functional>

namespace DeviceMessage {

// Box types, with the values of the system's MB_ flags.
inline constexpr UINT kOk = 0x00;
inline constexpr UINT kRetryCancel = 0x05;
inline constexpr UINT kIconExclamation = 0x30;
inline constexpr UINT kIconInformation = 0x40;

using Handler = std::function<int(const CString& text, UINT type)>;

// Installs the box (an empty handler: none). Returns the one it replaces.
Handler SetHandler(Handler handler);

// Shows 'text' in a box of 'type'; the button pressed (IDOK, IDRETRY, IDCANCEL).
int Show(const CString& text, UINT type);

// Item 'index' of the "\n"-separated string list 'id' in the interface language; empty when the
// list has fewer items or does not exist.
CString ListItem(UINT id, int index);

} // namespace DeviceMessage
