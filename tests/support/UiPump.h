// Driving the windows layer's message loop from a test, headless and without sleeps: handle what
// is waiting, run until a condition holds (bounded in real time, woken by events), and move a
// virtual clock with the timers that come due.
#pragma once

#include "core/Clock.h"

#include <chrono>
#include <functional>

namespace UiPump {

// Handles the Qt events, bus messages, idle passes and deferred deletions waiting now.
void Pump();
// Runs the loop until 'done' holds or 'bound' (real time) passed; returns done(). The bound only
// ends a failing wait: it is wide so that a busy machine slows a right run without failing it.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(60));
// Moves the virtual clock by 'milliseconds', fires the timers due by then and pumps; returns how
// many timers fired.
int Advance(VirtualClock& clock, ULONGLONG milliseconds);

} // namespace UiPump
