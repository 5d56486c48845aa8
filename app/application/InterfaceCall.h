// Work that only the interface thread may do (message boxes, dialogs, the modeless message
// window), asked for by any thread. A worker hands the call to the interface thread and waits for
// its result; it must not hold m_csShared (or any lock the interface thread takes) while it waits.
#pragma once

#include "core/Types.h"

#include <functional>

namespace InterfaceCall {

// Runs 'call' on the interface thread and returns its result: at once when the caller is that
// thread, or when no message loop exists (a program without windows); otherwise it waits, with no
// bound of its own (the call may wait for the user), until the interface thread has run it.
INT_PTR Run(const std::function<INT_PTR()>& call);

} // namespace InterfaceCall
