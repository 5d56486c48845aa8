#include "documents/TextExport.h"

#include "core/FileSystem.h"
#include "measure/OnLineParamSet.h"
#include "measure/Record.h"
#include "utilities/StringList.h"

#include <cmath>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr long kSecondsPerDay = 86400;

} // namespace

void CTextExport::AddColumn(const COnLineParamSet& params, int index)
{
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
    const double rowSeconds = row.GetParamValue(1);
    CString line;
    for (const Column& column : m_columns) {
        switch (column.index) {
        case 0:
            line.AppendFormat("%d", number);
            break;
        case 1:
            line += FormatTime(rowSeconds);
            break;
        case 2:
            line += FormatTime(double(long(std::trunc(rowSeconds + startSeconds)) % kSecondsPerDay));
            break;
        default:
            line += FormatValue(row.GetParamValue(column.index), column.decimals, m_style);
            break;
        }
        line += "\t";
    }
    WriteLine(line);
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
    for (int i = 0; i < items; i += 2)
        names.push_back(GetListItem(config.GetString(), i));
    return names;
}

CString CTextExport::FormatTime(double seconds)
{
    const long s = seconds > 0.0 ? long(seconds) : 0;
    CString text;
    text.Format("%02d:%02d:%02d", int(s / 3600), int(s % 3600 / 60), int(s % 60));
    return text;
}

CString CTextExport::FormatValue(double value, int decimals, Style style)
{
    if (value < 0.0)
        value = 0.0;
    static const char* const tableFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"};
    static const char* const commandLineFormats[] = {"%.0f", "%.8f", "%.8f", "%.8f", "%.4f"};
    const char* const* formats = style == Style::Table ? tableFormats : commandLineFormats;
    CString text;
    text.Format(decimals >= 0 && decimals <= 4 ? formats[decimals] : "%.0f", value);
    return text;
}
