// Work that only the interface thread may do (message boxes, dialogs, the modeless message
// window), asked for by any thread. A worker hands the call to the interface thread and waits for
// its result; it must not hold m_csShared (or any lock the interface thread takes) while it waits.
#pragma once

#include "core/Types.h"
#include "core/WinStyles.h"

#include <functional>

namespace InterfaceCall {

// Makes the hidden window that takes the calls; on the interface thread, once the message loop
// exists (the application's start, or a test's set-up). Uninstall destroys it.
void Install();
void Uninstall();

// Runs 'call' on the interface thread and returns its result: at once when the caller is that
// thread (or when no message loop exists, as in a program without windows); otherwise it waits
// until the interface thread has run it. A worker that cannot reach the interface thread (nothing
// installed, or the program is ending) gets 'refused' and nothing runs.
INT_PTR Run(const std::function<INT_PTR()>& call, INT_PTR refused = IDCANCEL);

} // namespace InterfaceCall
