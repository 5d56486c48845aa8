// How the measurement code shows the shell's zeroing dialog: a progress bar for a given time that
// the user may cancel. The shell installs the runner that shows its dialog; until one is installed
// the zeroing time simply passes under the wait cursor and counts as not cancelled.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <functional>

class CWnd;

namespace ZeroingDialog {

// Gets the duration in ms (0: the setting "ZeroSpiroTime"), the message line and the parent (or
// null); returns IDOK when the time ran out, IDCANCEL when the user cancelled.
using Runner = std::function<INT_PTR(int durationMs, const CString& text, CWnd* parent)>;

// Installs 'runner' (empty: none); returns the one it replaces.
Runner SetRunner(Runner runner);

INT_PTR Run(int durationMs, const CString& text, CWnd* parent);

} // namespace ZeroingDialog
