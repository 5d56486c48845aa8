// A device that sends frames at a steady rate, from the start or from a start command byte on until
// a stop command byte.
#pragma once

#include "SimDevice.h"

#include <optional>

class CStreamingDevice : public ISimDevice {
public:
    // The frame with number 'index' (0, 1, 2, ...).
    using FrameMaker = std::function<std::vector<std::uint8_t>(std::uint64_t index)>;

    CStreamingDevice(int periodMs, FrameMaker frames);
    // Streams only between a 'start' byte and a 'stop' byte from the program.
    void SetStartStop(std::uint8_t start, std::uint8_t stop);

    void OnStart(ISimLink& link) override;
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

private:
    void Tick(ISimLink& link, std::uint64_t generation);

    int m_periodMs;
    FrameMaker m_frames;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> m_startStop;
    bool m_streaming = false;
    std::uint64_t m_generation = 0; // a stop ends the ticks of the run it stops
    std::uint64_t m_index = 0;
};
