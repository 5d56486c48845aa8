// A relay box of 16 outputs and 3 inputs on a serial line. On a port of its own it takes five-byte
// switch commands 38 FF <output> <1 on / 0 off> <sum> (acknowledged with 38) and four-byte queries
// 39 FF <input> <sum> (answered <value> 39); attached to another device's port it takes one byte
// ((output + 27) << 1) | <0 on / 1 off> and echoes it. Commands with a wrong sum get no answer.
#pragma once

#include "SimDevice.h"

#include <array>
#include <atomic>
#include <functional>

class CRelayBoxDevice : public ISimDevice {
public:
    explicit CRelayBoxDevice(bool attached = false) : m_attached(attached) {}

    // The value a query of 'input' answers (0 means active).
    void SetInput(int input, std::uint8_t value) { m_inputs[size_t(input)] = value; }
    bool Output(int output) const { return m_outputs[size_t(output)]; }
    // Told of every switch command taken, on the simulator's thread (set before it starts): what
    // the outputs drive (a stabilisation bag) follows them.
    void SetOnSwitch(std::function<void(int output, bool on)> onSwitch) { m_onSwitch = std::move(onSwitch); }

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

private:
    void Handle(ISimLink& link);

    void Switch(int output, bool on);

    bool m_attached;
    std::function<void(int output, bool on)> m_onSwitch;
    std::array<std::atomic<bool>, 16> m_outputs{};
    std::array<std::atomic<std::uint8_t>, 3> m_inputs{};
    std::vector<std::uint8_t> m_pending;
};
