#include "DecimalText.h"

#include <charconv>

namespace {

size_t SkipBlanks(std::string_view text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// Reads a number of type T behind the blanks and an optional sign ('+' is taken as well).
template <typename T, typename... Format>
std::optional<T> Read(std::string_view text, size_t& pos, Format... format)
{
    size_t at = SkipBlanks(text, pos);
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        return std::nullopt; // from_chars would take a second minus
    T value{};
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value, format...);
    if (error != std::errc())
        return std::nullopt;
    pos = size_t(end - text.data());
    return negative ? -value : value;
}

} // namespace

namespace DecimalText {

std::optional<long> ReadInt(std::string_view text, size_t& pos)
{
    return Read<long>(text, pos, 10);
}

std::optional<double> ReadNumber(std::string_view text, size_t& pos)
{
    return Read<double>(text, pos, std::chars_format::fixed);
}

} // namespace DecimalText
