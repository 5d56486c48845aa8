// Where the simulated measuring unit takes its breaths from: one breath at a time, with how long it
// lasts. The unit stamps each breath with its own clock and frames it (14 or 16 bytes): the start
// and end stamps span the expiration, and the inspiration is the time from the end of one breath's
// expiration to the start of the next.
//
// CRecordedBreaths replays a recorded frame list; CGeneratedBreaths breathes a synthetic exercise
// test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UnitBreath {
    std::uint16_t volume = 0;     // expired volume, counts of 1/102.4 L
    std::uint8_t heartRate = 0;   // 1/min, from the unit's own receiver
    std::uint8_t o2 = 0;          // steps of 0.05 %
    std::uint8_t co2 = 0;         // steps of 0.05 %
    std::uint8_t endTidalCo2 = 0; // only in 16-byte frames
    int durationMs = 3000;        // from the start of this breath to the start of the next
    int expirationMs = 0;         // from the start stamp to the end stamp; 0: the whole duration
};

class IBreathSource {
public:
    virtual ~IBreathSource() = default;
    // The next breath; false when there are no more.
    virtual bool Next(UnitBreath& breath) = 0;
};

class CRecordedBreaths : public IBreathSource {
public:
    // Longest and default breath taken from a recording whose time stamps make no sense.
    static constexpr int kMaxDurationMs = 30000;
    static constexpr int kDefaultDurationMs = 3000;

    // Frames of 14 or 16 bytes as the unit sent them; with 'repeat' the list starts over at its end.
    explicit CRecordedBreaths(std::vector<std::vector<std::uint8_t>> frames, bool repeat = true);

    // Each breath as it was recorded: its expiration from its own stamps, its duration up to the
    // start of the next frame's expiration, so that the inspiration between them is replayed too.
    // The last frame of the list, which has no next one, takes the inspiration before it again.
    bool Next(UnitBreath& breath) override;

    // The breath of one recorded frame: its fields, and its expiration from its start and end stamps
    // (the duration is the expiration alone; Next adds the inspiration that follows).
    static UnitBreath FromFrame(const std::vector<std::uint8_t>& frame);
    // A frame list as text: one frame a line, its bytes as hexadecimal pairs separated by blanks
    // (the unit's raw dump format); empty lines and lines starting with '#' are skipped. False with
    // a message naming the line for anything else, or for a frame not of 14 or 16 bytes.
    static bool Parse(const std::string& text, std::vector<std::vector<std::uint8_t>>& frames, std::string& error);
    // A few resting breaths to start with when no recording is given.
    static std::vector<std::vector<std::uint8_t>> Sample();

private:
    // The inspiration between the end of 'frame' and the start of 'next' (both recorded frames), in
    // ms; -1 when the stamps make no sense for a breath that follows.
    static int InspirationMs(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& next);

    std::vector<std::vector<std::uint8_t>> m_frames;
    bool m_repeat;
    size_t m_next = 0;
};
