#include "BreathSource.h"

#include <algorithm>
#include <sstream>

CRecordedBreaths::CRecordedBreaths(std::vector<std::vector<std::uint8_t>> frames, bool repeat)
    : m_frames(std::move(frames)), m_repeat(repeat)
{
}

namespace {

constexpr std::int64_t kTicksPerSecond = 255; // the unit's clock counts 1/255 s
constexpr std::int64_t kHourTicks = 3600 * kTicksPerSecond;
constexpr std::int64_t kDayTicks = 24 * kHourTicks;

// The first time stamp of a frame: bytes 6..12 of a short frame, 8..14 of a long one.
size_t StampsAt(const std::vector<std::uint8_t>& frame) { return frame.size() == 16 ? 8 : 6; }

// The start of the frame's expiration on the unit's clock, in ticks (hour, minute, second, tick).
std::int64_t StartTicks(const std::vector<std::uint8_t>& frame)
{
    const size_t at = StampsAt(frame);
    return ((frame[at] * 60 + frame[at + 1]) * 60 + frame[at + 2]) * kTicksPerSecond + frame[at + 3];
}

// The end of the frame's expiration in ticks, in the hour of its start or the next (the end stamp
// has no hour of its own).
std::int64_t EndTicks(const std::vector<std::uint8_t>& frame)
{
    const size_t at = StampsAt(frame);
    const std::int64_t start = StartTicks(frame);
    std::int64_t end = start - start % kHourTicks + (frame[at + 4] * 60 + frame[at + 5]) * kTicksPerSecond + frame[at + 6];
    if (end < start)
        end += kHourTicks;
    return end;
}

// A clock time in whole ms, truncated. Durations taken as differences of these add up to the
// recorded span without a rounding error, so a replay that adds them stamps every breath on the
// tick it was recorded on.
int Milliseconds(std::int64_t ticks) { return int(ticks * 1000 / kTicksPerSecond); }

} // namespace

bool CRecordedBreaths::Next(UnitBreath& breath)
{
    if (m_next >= m_frames.size()) {
        if (!m_repeat || m_frames.empty())
            return false;
        m_next = 0;
    }
    const size_t at = m_next++;
    breath = FromFrame(m_frames[at]);
    int inspiration = -1;
    if (at + 1 < m_frames.size())
        inspiration = InspirationMs(m_frames[at], m_frames[at + 1]);
    else if (at > 0)
        inspiration = InspirationMs(m_frames[at - 1], m_frames[at]);
    breath.durationMs = breath.expirationMs + std::max(inspiration, 0);
    return true;
}

int CRecordedBreaths::InspirationMs(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& next)
{
    if (frame.size() < 14 || next.size() < 14)
        return -1;
    const std::int64_t start = StartTicks(frame);
    std::int64_t nextStart = StartTicks(next);
    if (nextStart < start)
        nextStart += kDayTicks; // the unit's clock went past midnight
    const std::int64_t end = EndTicks(frame);
    // A next breath that starts before this one ends, or a breath longer than any, is no breath that
    // follows this one in a recording.
    if (nextStart < end || Milliseconds(nextStart) - Milliseconds(start) > kMaxDurationMs)
        return -1;
    return Milliseconds(nextStart) - Milliseconds(end);
}

UnitBreath CRecordedBreaths::FromFrame(const std::vector<std::uint8_t>& frame)
{
    UnitBreath breath;
    if (frame.size() < 14)
        return breath;
    const bool isLong = frame.size() == 16;
    breath.volume = std::uint16_t(frame[1] | frame[2] << 8);
    breath.heartRate = frame[3];
    breath.o2 = frame[4];
    breath.co2 = frame[5];
    breath.endTidalCo2 = isLong ? frame[7] : 0;
    const std::int64_t start = StartTicks(frame);
    const int expiration = Milliseconds(EndTicks(frame)) - Milliseconds(start);
    breath.expirationMs = expiration > 0 && expiration <= kMaxDurationMs ? expiration : kDefaultDurationMs;
    breath.durationMs = breath.expirationMs;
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
    // Volume about 0.8 L, heart rate 72 to 75, breaths of 3 to 4 s (expirations of about 2 s, the
    // rest inspiration), kind 33.
    return {
        {0x01, 0x52, 0x00, 72, 0x20, 0x50, 0, 0, 0, 0, 0, 2, 0, 33},
        {0x02, 0x4E, 0x00, 73, 0x21, 0x4F, 0, 0, 3, 128, 0, 5, 128, 33},
        {0x03, 0x55, 0x00, 74, 0x1F, 0x52, 0, 0, 7, 0, 0, 9, 0, 33},
        {0x04, 0x50, 0x00, 75, 0x20, 0x51, 0, 0, 10, 64, 0, 12, 64, 33},
        {0x05, 0x53, 0x00, 74, 0x22, 0x4E, 0, 0, 13, 192, 0, 15, 192, 33},
        {0x06, 0x4F, 0x00, 73, 0x20, 0x50, 0, 0, 17, 0, 0, 19, 0, 33},
    };
}
