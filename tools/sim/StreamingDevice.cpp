#include "StreamingDevice.h"

#include <algorithm>

CStreamingDevice::CStreamingDevice(int periodMs, FrameMaker frames)
    : m_periodMs(std::max(periodMs, 1)), m_frames(std::move(frames))
{
}

void CStreamingDevice::SetStartStop(std::uint8_t start, std::uint8_t stop)
{
    m_startStop = std::make_pair(start, stop);
}

void CStreamingDevice::OnStart(ISimLink& link)
{
    if (!m_startStop) {
        m_streaming = true;
        Tick(link, m_generation);
    }
}

void CStreamingDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    if (!m_startStop)
        return;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == m_startStop->first && !m_streaming) {
            m_streaming = true;
            Tick(link, ++m_generation);
        } else if (data[i] == m_startStop->second && m_streaming) {
            m_streaming = false;
            ++m_generation;
        }
    }
}

void CStreamingDevice::Tick(ISimLink& link, std::uint64_t generation)
{
    if (!m_streaming || generation != m_generation)
        return;
    link.Reply(m_frames(m_index++));
    link.Schedule(m_periodMs, [this, &link, generation] { Tick(link, generation); });
}
