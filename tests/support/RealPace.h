// While it lives, a virtual clock keeps pace with real time, 'factor' times as fast: simulated
// devices on pseudo-terminals answer on the real clock while the program waits on the virtual one,
// and a long stretch of the program's time passes in a fraction of it.
// Waits on a serial line give the device the real time of an exchange to answer before the paced
// time-out counts, so that a busy machine that is slow to run the device's thread does not make
// the device late.
#pragma once

#include "core/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

class RealPace {
public:
    explicit RealPace(VirtualClock& clock, double factor = 1.0)
        : m_clock(clock), m_thread([this, &clock, factor] {
              auto last = std::chrono::steady_clock::now();
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto now = std::chrono::steady_clock::now();
                  clock.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>((now - last) * factor));
                  last = now;
              }
          })
    {
        m_clock.SetPacedByRealTime(true);
    }
    ~RealPace()
    {
        m_stop = true;
        m_thread.join();
        m_clock.SetPacedByRealTime(false);
    }
    RealPace(const RealPace&) = delete;
    RealPace& operator=(const RealPace&) = delete;

private:
    VirtualClock& m_clock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
