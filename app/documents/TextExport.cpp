/*
 * Builds the whole export in memory and writes it to disk only in Save. AddColumn fixes the order
 * and collects both header lines, so the columns must be complete before WriteHeader and the first
 * WriteRow; the caller decides when each line is added. The static Format functions use the same
 * Append helpers as the rows, so a value formatted alone reads the same as in the table.
 */
#include "documents/TextExport.h"

#include "core/FileSystem.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/Record.h"
#include "utilities/StringList.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr long kSecondsPerDay = 86400;

} // namespace

void CTextExport::AddColumn(const COnLineParamSet& params, int index)
{
    // The decimals are kept with the column, so that WriteRow needs no parameter set.
    m_columns.push_back({index, params.GetParam(index)->GetDecimals()});
    m_strNames += params.GetParamName(index) + "\t";
    m_strUnits += params.GetUnit(index) + "\t";
}

void CTextExport::WriteHeader()
{
    WriteLine(m_strNames);
    WriteLine(m_strUnits);
}

void CTextExport::WriteRow(const CRecord& row, int number, double startSeconds)
{
    // Written straight into the text: a long test has tens of thousands of fields, and the C
    // library's formatted output would cost most of the export's time.
    const double rowSeconds = row.GetParamValue(1);
    for (const Column& column : m_columns) {
        switch (column.index) {
        case 0:
            AppendNumber(m_text, number);
            break;
        case 1:
            AppendTime(m_text, rowSeconds);
            break;
        case 2:
            // The sum is truncated to whole seconds before the wrap: a start at 86390 s and a row
            // at 20 s give 86410, which becomes 00:00:10.
            AppendTime(m_text, double(long(std::trunc(rowSeconds + startSeconds)) % kSecondsPerDay));
            break;
        default:
            AppendValue(m_text, row.GetParamValue(column.index), column.decimals, m_style);
            break;
        }
        m_text += '\t';
    }
    m_text += kLineEnd;
}

void CTextExport::WriteLine(const CString& line)
{
    m_text += line.str();
    m_text += kLineEnd;
}

BOOL CTextExport::Save(const CString& path) const
{
    return FileSystem::WriteFileAtomic(path, m_text.data(), m_text.size());
}

std::vector<CString> CTextExport::ConfigNames(const CString& config)
{
    std::vector<CString> names;
    if (config.IsEmpty())
        return names;
    const int items = GetListItemsCount(config.GetString());
    // Steps over the second item of each pair; an empty configuration has returned before this.
    for (int i = 0; i < items; i += 2)
        names.push_back(GetListItem(config.GetString(), i));
    return names;
}

CString CTextExport::FormatTime(double seconds)
{
    std::string text;
    AppendTime(text, seconds);
    return CString(text);
}

CString CTextExport::FormatValue(double value, int decimals, Style style)
{
    std::string text;
    AppendValue(text, value, decimals, style);
    return CString(text);
}

void CTextExport::AppendNumber(std::string& text, long number, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    // With width 2, 7 becomes "07"; a longer number is not cut, so 100 hours print as "100:00:00".
    for (long pad = width - long(end - digits); pad > 0; --pad)
        text += '0';
    text.append(digits, end);
}

void CTextExport::AppendTime(std::string& text, double seconds)
{
    // The comparison also turns NaN into 0, which could not be converted to long. 3725.9 gives
    // "01:02:05".
    const long s = seconds > 0.0 ? long(seconds) : 0;
    AppendNumber(text, s / 3600, 2);
    text += ':';
    AppendNumber(text, s % 3600 / 60, 2);
    text += ':';
    AppendNumber(text, s % 60, 2);
}

void CTextExport::AppendValue(std::string& text, double value, int decimals, Style style)
{
    if (value < 0.0)
        value = 0.0;
    // Both tables are indexed by the parameter's decimals: with 2 of them, 1.5 is "1.50" in the
    // table style and "1.50000000" in the command-line style. Decimals outside 0 to 4 print none.
    static const int tablePrecision[] = {0, 1, 2, 3, 4};
    static const int commandLinePrecision[] = {0, 8, 8, 8, 4};
    const int* precision = style == Style::Table ? tablePrecision : commandLinePrecision;
    // std::to_chars with a precision writes what printf's "%.<precision>f" writes in the "C" locale.
    char digits[400];
    // The largest double has 309 digits before the point, so the buffer holds it with eight
    // decimals.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                   decimals >= 0 && decimals <= 4 ? precision[decimals] : 0)
                         .ptr;
    text.append(digits, end);
}
