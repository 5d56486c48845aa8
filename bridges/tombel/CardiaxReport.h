// The measurement report that Cardiax puts on the clipboard, and what Tombel keeps of it: the
// [Globals] values (heart rate, intervals, axes) and the [Params] rows of wave amplitudes (mV) and
// durations (ms) per lead. A report read only in part leaves the older values of what it lacks.
//
//   [Globals]            [Params]
//   HR=72 /min           (a header line naming the twelve leads)
//   Pd=104 ms            Pa=  0.12  0.15 ...  mV    (key and first value in characters 1..9,
//   ...                  ...                         then columns of five, one separator apart)
//   T ax=51 deg
#pragma once

#include "TombelSlot.h"

#include <array>
#include <optional>
#include <string_view>

class CCardiaxReport {
public:
    enum Global { HR, Pd, PQ, QRS, QT, QTc, PAxis, QRSAxis, TAxis, GlobalCount };
    static constexpr const char* GlobalKeys[GlobalCount] = {"HR=", "Pd=",   "PQ=",     "QRS=", "QT=",
                                                            "QTc=", "P ax=", "QRS ax=", "T ax="};
    static constexpr const char* ParamsKeys[CTombelSlot::WaveCount] = {"Pa=", "P'a=", "Qa=", "Qd=",  "Ra=", "Rd=",
                                                                       "Sa=", "Sd=",  "R'a=", "R'd=", "S'a="};
    // A line of this length or longer is not read.
    static constexpr size_t MaxLine = 1024;
    // The [Params] column template: separators at these characters (counted from 1); the last
    // field runs from character 71 to the end of the line.
    static constexpr size_t TemplateLength = 78;
    static constexpr size_t Separators[] = {10, 16, 22, 28, 34, 40, 46, 52, 58, 64, 70};

    using GlobalsTable = std::array<int, GlobalCount>;
    using ParamsRow = std::array<float, CTombelSlot::LeadCount>;
    using ParamsTable = std::array<ParamsRow, CTombelSlot::WaveCount>;

    // False (nothing posted) without a "[Globals]" or "[Params]" section; a pass that ends early
    // (a key missing, a line not read) still succeeds with what it read.
    bool ParseReport(std::string_view text);
    // The integer of the line that starts at 'from' (behind its key); 0 when the line holds none.
    // The position behind the line's LF, or nothing when the line is not read.
    static std::optional<size_t> ParseGlobalLine(std::string_view text, size_t from, int& value);
    // The twelve values of the [Params] line that starts at 'from' (at its key); a column that
    // does not read gives 0. The position behind the line's LF, or nothing when it is not read.
    static std::optional<size_t> ParseParamsLine(std::string_view text, size_t from, ParamsRow& row);

    // The value that a selection word names (0 for an empty word or one out of range).
    float GetSlotValue(WORD word) const;

    const GlobalsTable& Globals() const { return m_globals; }
    const ParamsTable& Params() const { return m_params; }
    // The heart rate polled between reports goes with the next report set.
    void SetHeartRate(int rate) { m_globals[HR] = rate; }

private:
    // The position behind the line of 'marker' (searched from the start), when text follows.
    static std::optional<size_t> SectionStart(std::string_view text, std::string_view marker);
    static std::optional<std::string_view> LineAt(std::string_view text, size_t from);

    GlobalsTable m_globals{};
    ParamsTable m_params{};
};
