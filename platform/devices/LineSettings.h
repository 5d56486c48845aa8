// The line settings of a DCB as the kernel's termios2 holds them, both ways. Uses the kernel's
// termios definitions: a file that includes this header must not include <termios.h>.
#pragma once

#include "devices/CommTypes.h"

#include <asm/termbits.h>

namespace LineSettings {

// ERROR_SUCCESS, or the error SetCommState fails with for this DCB.
DWORD Check(const DCB& dcb);

// Raw byte transport: no line editing, echo, signals, translation or output processing.
void MakeRaw(termios2& t);

// Puts rate, frame, parity checking and flow control of 'dcb' (already checked) into 't'. Rates
// with a B constant use it; any other goes as BOTHER with the rate itself.
void Apply(const DCB& dcb, termios2& t);

// Fills the DCB fields that termios holds from 't'; the others stay as they are.
void Read(const termios2& t, DCB& dcb);

} // namespace LineSettings
