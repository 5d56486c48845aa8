// The message loop of a stand-in peer program: dispatches the bus messages of its windows on the
// main thread, tells its starter once that it is ready for input (unless asked not to), and ends
// when told to or when its lifetime is over, so that a fake whose test died does not live on.
#pragma once

#include "ipc/Bus.h"
#include "ipc/Process.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class PeerLoop : public IMessageSink {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

    explicit PeerLoop(Handler handler) : m_handler(std::move(handler)) { CBus::Instance().SetMessageSink(this); }
    ~PeerLoop() override { CBus::Instance().SetMessageSink(nullptr); }

    void Wake() override
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_cv.notify_all();
    }
    LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return m_handler(hwnd, message, wParam, lParam);
    }

    // Tells the starter that the program is ready (the first call only).
    static void Ready() { ProgramStart::NotifyInputIdle(); }
    // Ends Run after the message being handled.
    void Quit() { m_quit = true; }

    // Dispatches until Quit or the end of the lifetime; reports readiness each time the queue is
    // empty when 'ready'.
    void Run(bool ready, std::chrono::seconds lifetime = std::chrono::seconds(120))
    {
        auto deadline = std::chrono::steady_clock::now() + lifetime;
        for (;;) {
            CBus::Instance().DispatchPending();
            if (m_quit)
                return;
            if (ready)
                Ready();
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, deadline, [&] { return m_woken; }))
                return;
            m_woken = false;
        }
    }

private:
    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
    bool m_quit = false;
};
