// The stop of an auxiliary device thread (phase control, blood pressure) on the interface thread:
// up to three waits of 5 s under the wait cursor, message 16001 "Auxiliary thread finish failed."
// after each that times out, and then a wait until the thread has ended, so that nothing the thread
// uses goes before it. The waits dispatch the interface thread's messages, so a thread that waits
// for the interface thread is answered meanwhile.
#pragma once

#include "core/Kernel.h"

// TRUE when the thread ended within the three bounded waits.
BOOL JoinAuxiliaryThread(HANDLE thread);
