#include "BreathSource.h"

#include <sstream>

CRecordedBreaths::CRecordedBreaths(std::vector<std::vector<std::uint8_t>> frames, bool repeat)
    : m_frames(std::move(frames)), m_repeat(repeat)
{
}

bool CRecordedBreaths::Next(UnitBreath& breath)
{
    if (m_next >= m_frames.size()) {
        if (!m_repeat || m_frames.empty())
            return false;
        m_next = 0;
    }
    breath = FromFrame(m_frames[m_next++]);
    return true;
}

UnitBreath CRecordedBreaths::FromFrame(const std::vector<std::uint8_t>& frame)
{
    // In a 16-byte frame bytes 6 and 7 come before the time stamps.
    const bool isLong = frame.size() == 16;
    const size_t stamps = isLong ? 8 : 6;
    UnitBreath breath;
    if (frame.size() < 14)
        return breath;
    breath.volume = std::uint16_t(frame[1] | frame[2] << 8);
    breath.heartRate = frame[3];
    breath.o2 = frame[4];
    breath.co2 = frame[5];
    breath.endTidalCo2 = isLong ? frame[7] : 0;
    // Stamps: hour, start minute, second, 1/255 s, end minute, second, 1/255 s.
    auto ms = [](int minute, int second, int ticks) { return (minute * 60 + second) * 1000 + ticks * 1000 / 255; };
    int start = ms(frame[stamps + 1], frame[stamps + 2], frame[stamps + 3]);
    int end = ms(frame[stamps + 4], frame[stamps + 5], frame[stamps + 6]);
    if (end < start)
        end += 3600 * 1000;
    int duration = end - start;
    breath.durationMs = duration > 0 && duration <= kMaxDurationMs ? duration : kDefaultDurationMs;
    return breath;
}

bool CRecordedBreaths::Parse(const std::string& text, std::vector<std::vector<std::uint8_t>>& frames,
                             std::string& error)
{
    std::vector<std::vector<std::uint8_t>> parsed;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        std::istringstream words(line);
        std::vector<std::uint8_t> frame;
        std::string word;
        while (words >> word) {
            size_t used = 0;
            unsigned long value = 0;
            try {
                value = std::stoul(word, &used, 16);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != word.size() || word.size() > 2 || value > 0xFF || frame.size() >= 16) {
                error = "line " + std::to_string(number) + ": not a frame of hexadecimal bytes";
                return false;
            }
            frame.push_back(std::uint8_t(value));
        }
        if (frame.size() != 14 && frame.size() != 16) {
            error = "line " + std::to_string(number) + ": a frame has 14 or 16 bytes";
            return false;
        }
        parsed.push_back(std::move(frame));
    }
    frames = std::move(parsed);
    return true;
}

std::vector<std::vector<std::uint8_t>> CRecordedBreaths::Sample()
{
    // Volume about 0.8 L, heart rate 72 to 75, breaths of 3 to 4 s, kind 33.
    return {
        {0x01, 0x52, 0x00, 72, 0x20, 0x50, 0, 0, 0, 0, 0, 3, 128, 33},
        {0x02, 0x4E, 0x00, 73, 0x21, 0x4F, 0, 0, 3, 128, 0, 7, 0, 33},
        {0x03, 0x55, 0x00, 74, 0x1F, 0x52, 0, 0, 7, 0, 0, 10, 64, 33},
        {0x04, 0x50, 0x00, 75, 0x20, 0x51, 0, 0, 10, 64, 0, 13, 192, 33},
        {0x05, 0x53, 0x00, 74, 0x22, 0x4E, 0, 0, 13, 192, 0, 17, 0, 33},
        {0x06, 0x4F, 0x00, 73, 0x20, 0x50, 0, 0, 17, 0, 0, 20, 128, 33},
    };
}
