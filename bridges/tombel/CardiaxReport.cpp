/*
 * Turns the text of a report into two tables of numbers, one pass over each section. ParseReport
 * finds the section, then searches for its keys in table order, each from the position that the
 * previous line left, so a key standing earlier than its predecessor is not found. The line
 * parsers hand back the position behind the line they used, and an empty position ends the pass.
 */
#include "CardiaxReport.h"

#include "DecimalText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

std::optional<std::string_view> CCardiaxReport::LineAt(std::string_view text, size_t from)
{
    // The line has to end in LF within the text: an unfinished last line is refused, and the
    // longest one accepted has 1023 characters.
    const size_t end = text.find('\n', from);
    if (end == std::string_view::npos || end - from >= MaxLine)
        return std::nullopt;
    return text.substr(from, end - from);
}

std::optional<size_t> CCardiaxReport::SectionStart(std::string_view text, std::string_view marker)
{
    const size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos || end + 1 >= text.size())
        return std::nullopt;
    return end + 1;
}

std::optional<size_t> CCardiaxReport::ParseGlobalLine(std::string_view text, size_t from, int& value)
{
    // Cleared before the line is looked at, so a key that is found but whose line does not read
    // ends up as 0, not as the older value.
    value = 0;
    const auto line = LineAt(text, from);
    if (!line)
        return std::nullopt;
    size_t pos = 0;
    const auto number = DecimalText::ReadInt(*line, pos);
    if (!number || *number < INT_MIN || *number > INT_MAX)
        return std::nullopt;
    value = int(*number);
    return from + line->size() + 1;
}

std::optional<size_t> CCardiaxReport::ParseParamsLine(std::string_view text, size_t from, ParamsRow& row)
{
    row.fill(0.0f);
    const auto line = LineAt(text, from);
    if (!line)
        return std::nullopt;
    std::string fields(*line);
    // Padding makes the cuts below valid for a short line: the last separator sits at index 69,
    // and the string has at least 78 characters.
    if (fields.size() < TemplateLength)
        fields.resize(TemplateLength, ' ');
    // Only numbers stay; the key, the unit and stray letters become blanks, the separators end
    // the fields.
    for (char& c : fields)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = ' ';
    size_t start = 0;
    for (size_t lead = 0; lead < row.size(); ++lead) {
        // Separators count from 1, hence the -1: lead 0 takes indexes 0 to 8, lead 1 takes 10 to
        // 14, and the last lead runs from 70 to the end.
        const size_t end = lead < std::size(Separators) ? Separators[lead] - 1 : fields.size();
        std::string_view field(fields.data() + start, end - start);
        size_t pos = 0;
        const auto value = DecimalText::ReadNumber(field, pos);
        // A number beyond a float's range (the last column runs to the end of the line) does not read.
        row[lead] = value && std::fabs(*value) <= std::numeric_limits<float>::max() ? float(*value) : 0.0f;
        start = end + 1;
    }
    return from + line->size() + 1;
}

bool CCardiaxReport::ParseReport(std::string_view text)
{
    auto pos = SectionStart(text, "[Globals]");
    if (!pos)
        return false;
    for (int key = 0; key < GlobalCount && pos; ++key) {
        const size_t at = text.find(GlobalKeys[key], *pos);
        if (at == std::string_view::npos)
            break;
        pos = ParseGlobalLine(text, at + std::char_traits<char>::length(GlobalKeys[key]), m_globals[key]);
    }
    // Searched from the start of the text again, so it does not matter where the first pass
    // stopped. The globals read above stay stored even if this section is missing.
    pos = SectionStart(text, "[Params]");
    if (!pos)
        return false;
    for (int key = 0; key < CTombelSlot::WaveCount && pos; ++key) {
        const size_t at = text.find(ParamsKeys[key], *pos);
        if (at == std::string_view::npos)
            break;
        pos = ParseParamsLine(text, at, m_params[key]);
    }
    return true;
}

float CCardiaxReport::GetSlotValue(WORD word) const
{
    if (!CTombelSlot::Names(word))
        return 0.0f;
    return m_params[CTombelSlot::Wave(word)][CTombelSlot::Lead(word)];
}
