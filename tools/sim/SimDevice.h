// A simulated device: it is told the bytes the program sends and answers through its link.
// All calls come from the simulator's own thread, so a device needs no lock of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class ISimLink {
public:
    virtual ~ISimLink() = default;
    // Sends 'bytes' as one reply after 'delayMs' of simulator time; injected faults act on it.
    virtual void Reply(std::vector<std::uint8_t> bytes, int delayMs = 0) = 0;
    // Runs 'action' after 'delayMs' of simulator time.
    virtual void Schedule(int delayMs, std::function<void()> action) = 0;
    // Simulator time in ms since the start.
    virtual std::int64_t NowMs() const = 0;
};

class ISimDevice {
public:
    virtual ~ISimDevice() = default;
    virtual void OnStart(ISimLink& /*link*/) {}
    virtual void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) = 0;
};
