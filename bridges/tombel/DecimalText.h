// Numbers in the texts that Tombel reads (Cardiax's report, its own stored window position) are
// decimal in the C locale whatever the user's locale: "08" is 8 and "010" is 10, never octal.
#pragma once

#include <optional>
#include <string_view>

namespace DecimalText {

// Skips blanks and tabs from 'pos', then reads an optionally signed decimal integer; 'pos' moves
// behind it. Nothing (and 'pos' unchanged) when no digit follows or the number does not fit.
std::optional<long> ReadInt(std::string_view text, size_t& pos);
// The same for a number with an optional fraction ("-0.64", "36", ".5").
std::optional<double> ReadNumber(std::string_view text, size_t& pos);

} // namespace DecimalText
