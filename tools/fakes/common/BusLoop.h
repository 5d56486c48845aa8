// A minimal message loop on the session bus for the stand-in programs and the tests: it implements the
// message sink the way the windows layer will (wake the loop, then dispatch on its thread).
#pragma once

#include "ipc/Bus.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class BusLoop : public IMessageSink {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

    explicit BusLoop(Handler handler) : m_handler(std::move(handler)) { CBus::Instance().SetMessageSink(this); }
    ~BusLoop() override { CBus::Instance().SetMessageSink(nullptr); }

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

    // Dispatches until 'done' holds or 'bound' has passed; returns 'done'. 'idle' runs each time
    // the queue has been emptied.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
                  const std::function<void()>& idle = {})
    {
        auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            CBus::Instance().DispatchPending();
            if (done())
                return true;
            if (idle)
                idle();
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, deadline, [&] { return m_woken; }))
                return done();
            m_woken = false;
        }
    }

private:
    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};
