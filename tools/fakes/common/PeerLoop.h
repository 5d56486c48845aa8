// The message loop of a stand-in peer program: dispatches the bus messages of its windows on the
// main thread, tells its starter once that it is ready for input (unless asked not to), and ends
// when told to or when its lifetime is over, so that a fake whose test died does not live on.
#pragma once

#include "BusLoop.h"

#include "ipc/Process.h"

#include <chrono>

class PeerLoop : public BusLoop {
public:
    using BusLoop::BusLoop;

    // Tells the starter that the program is ready (the first call only).
    static void Ready() { ProgramStart::NotifyInputIdle(); }
    // Ends Run after the message being handled.
    void Quit() { m_quit = true; }

    // Dispatches until Quit or the end of the lifetime; reports readiness each time the queue is
    // empty when 'ready'.
    void Run(bool ready, std::chrono::seconds lifetime = std::chrono::seconds(120))
    {
        RunUntil([this] { return m_quit; }, lifetime, ready ? std::function<void()>(&PeerLoop::Ready) : nullptr);
    }

private:
    bool m_quit = false;
};
