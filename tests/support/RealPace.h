// While it lives, a virtual clock keeps pace with real time, 'factor' times as fast: simulated
// devices on pseudo-terminals answer on the real clock while the program waits on the virtual one,
// and a long stretch of the program's time passes in a fraction of it.
#pragma once

#include "core/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

class RealPace {
public:
    explicit RealPace(VirtualClock& clock, double factor = 1.0)
        : m_thread([this, &clock, factor] {
              auto last = std::chrono::steady_clock::now();
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto now = std::chrono::steady_clock::now();
                  clock.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>((now - last) * factor));
                  last = now;
              }
          })
    {
    }
    ~RealPace()
    {
        m_stop = true;
        m_thread.join();
    }
    RealPace(const RealPace&) = delete;
    RealPace& operator=(const RealPace&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
