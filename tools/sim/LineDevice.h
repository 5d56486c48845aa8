// A device that takes ASCII command lines ended by one terminator byte; the simulators of the
// bicycles and treadmills that speak text build on it. Lines longer than a device would take are
// dropped whole.
#pragma once

#include "SimDevice.h"

#include <string>

class CLineDevice : public ISimDevice {
public:
    explicit CLineDevice(std::uint8_t terminator) : m_terminator(terminator) {}

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

protected:
    // A whole line without its terminator.
    virtual void OnLine(const std::string& line, ISimLink& link) = 0;
    // A byte the device takes outside lines (true when taken, so it does not go into the line).
    virtual bool OnByte(std::uint8_t /*byte*/, ISimLink& /*link*/) { return false; }

private:
    static constexpr size_t kMaxLine = 128;

    std::uint8_t m_terminator;
    std::string m_line;
    bool m_overlong = false;
};
