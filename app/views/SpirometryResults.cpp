/*
 * Reads single values and a volume/flow loop out of tab-separated text. FindField picks a field by
 * the start of its line, ParseNumber turns it into a finite number or NO_VALUE, and ParseLoop
 * collects the points. Parse resets the object first, so it can be used again. A missing value or
 * loop is accepted and leaves the defaults, while a malformed loop or an oversized text leaves the
 * object empty and returns false.
 */
#include "views/SpirometryResults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr std::string_view LineEnds = "\r\n";
constexpr std::string_view FieldEnds = "\t\r\n";

// The line starting at 'pos' without its end, and the start of the next line.
std::string_view LineAt(std::string_view text, size_t pos, size_t& next)
{
    size_t end = text.find_first_of(LineEnds, pos);
    if (end == std::string_view::npos)
        end = text.size();
    // "\r\n" is skipped as one line end, and a lone "\r" or "\n" also ends a line. 'next' moves
    // past 'pos' even for an empty line, so loops that step by it come to an end.
    next = end;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return text.substr(pos, end - pos);
}

} // namespace

double CSpirometryResults::ParseNumber(std::string_view field)
{
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    if (field.empty())
        return NO_VALUE;
    // The spirometry program writes a point; a comma is taken as the same.
    std::string number(field);
    for (char& ch : number)
        if (ch == ',')
            ch = '.';
    double value = 0.0;
    const char* first = number.data();
    // from_chars accepts a minus sign but no leading plus.
    if (*first == '+')
        ++first;
    const char* last = number.data() + number.size();
    // from_chars also takes "inf" and "nan", which no spirometer writes for a volume or a flow.
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole field must be used up: "1,5" gives 1.5, but "1.5x" and "1,234.5" (which becomes
    // "1.234.5") give NO_VALUE, as does a number too large for a double.
    return error == std::errc() && end == last && std::isfinite(value) ? value : NO_VALUE;
}

std::string_view CSpirometryResults::FindField(std::string_view text, std::string_view key, int index)
{
    for (size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        const std::string_view line = LineAt(text, pos, next);
        if (line.substr(0, key.size()) != key)
            continue;
        // Each step moves past one tab: in "ERV<TAB>l<TAB>1.2", index 2 moves start from 0 to 4 to
        // 6, the field "1.2". A matching line with too few tabs ends the search with an empty
        // field; later lines are not tried.
        size_t start = 0;
        for (int i = 0; i < index; ++i) {
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos)
                return {};
            start = tab + 1;
        }
        const size_t end = line.find_first_of(FieldEnds, start);
        return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    }
    return {};
}

bool CSpirometryResults::Parse(std::string_view text)
{
    *this = CSpirometryResults();
    if (text.size() > MaxFileSize)
        return false;
    m_dERV = ParseNumber(FindField(text, "ERV", 2));
    m_dIC = ParseNumber(FindField(text, "IC", 2));
    if (m_dIC == NO_VALUE)
        m_dIC = ParseNumber(FindField(text, "IC", 1));
    // IC must be read before this point, as the missing ERV is derived from it: VC MAX 5.0 and IC
    // 3.2 give 1.8. If either is missing too, ERV stays NO_VALUE.
    if (m_dERV == NO_VALUE) {
        double vcMax = ParseNumber(FindField(text, "VC MAX", 2));
        if (vcMax == NO_VALUE)
            vcMax = ParseNumber(FindField(text, "VC MAX", 1));
        if (vcMax != NO_VALUE && m_dIC != NO_VALUE)
            m_dERV = vcMax - m_dIC;
    }
    m_dTLC = ParseNumber(FindField(text, "TLC", 1));
    // ParseLoop may already have stored points when it fails, so everything is reset again.
    if (!ParseLoop(text)) {
        *this = CSpirometryResults();
        return false;
    }
    return true;
}

bool CSpirometryResults::ParseLoop(std::string_view text)
{
    // The section: a line "[PlotFV]", a line "Volume<TAB>Flow", then one point per line up to the
    // line "[PlotVT]" (or the end).
    size_t pos = 0, next = 0;
    while (pos < text.size() && LineAt(text, pos, next) != "[PlotFV]")
        pos = next;
    if (pos >= text.size())
        return true; // no loop in the file
    // If the section line is the last one, 'pos' is now the end of the text; LineAt then gives an
    // empty line and the heading test below ends with no loop.
    pos = next;
    if (LineAt(text, pos, next) != "Volume\tFlow")
        return true;
    for (pos = next; pos < text.size(); pos = next) {
        const std::string_view line = LineAt(text, pos, next);
        if (line.substr(0, 8) == "[PlotVT]")
            break;
        if (line.empty())
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return false;
        std::string_view flowField = line.substr(tab + 1);
        // The flow ends at the next tab, so further columns are ignored.
        flowField = flowField.substr(0, flowField.find('\t'));
        const double volume = ParseNumber(line.substr(0, tab));
        const double flow = ParseNumber(flowField);
        // Tested before the point is stored: MaxPoints points are accepted, one more rejects the
        // text.
        if (volume == NO_VALUE || flow == NO_VALUE || m_volumes.size() >= MaxPoints)
            return false;
        m_volumes.push_back(volume);
        m_flows.push_back(flow);
        m_dMinVolume = std::min(m_dMinVolume, volume);
        m_dMaxVolume = std::max(m_dMaxVolume, volume);
    }
    return true;
}
