// The one interface between the session bus and a program's message loop. The windows layer
// implements it (on Qt, Wake posts an event to the interface thread); tests use a small loop.
#pragma once

#include "ipc/Messages.h"

class IMessageSink {
public:
    virtual ~IMessageSink() = default;

    // Called on the bus's reader thread when messages for this program's windows are waiting.
    // It must return at once and must not call into the bus: it only makes the interface thread
    // call CBus::DispatchPending() soon. Calls may come in bursts; one dispatch serves them all.
    virtual void Wake() = 0;

    // Called on the interface thread (from CBus::DispatchPending, or while that thread waits in a
    // SendMessage) to run the window procedure of 'hwnd'. The returned value goes back to the
    // sender of a sent message. For WM_COPYDATA, lParam points to a COPYDATASTRUCT whose data is
    // a copy that stays valid until Deliver returns.
    virtual LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
