// CTextExport: the tab-separated text that outside programs read from an exercise test. Two header
// lines (the columns' short names, then their units), one line per result row, each field followed
// by a TAB and each line ended by CR LF. The menu export and the command-line export build the same
// lines but write the values differently, which the style selects.
#pragma once

#include "core/String.h"

#include <string>
#include <vector>

class COnLineParamSet;
class CRecord;

class CTextExport {
public:
    enum class Style {
        Table,       // a value with its parameter's decimals 0..4
        CommandLine, // 0 and 4 decimals as they are, 1 to 3 with eight, which its readers expect
    };

    explicit CTextExport(Style style) : m_style(style) {}

    // Appends catalogue parameter 'index' of 'params' as the next column.
    void AddColumn(const COnLineParamSet& params, int index);
    int GetColumnCount() const { return int(m_columns.size()); }
    // Both header lines, also without a column.
    void WriteHeader();
    // One row: 'number' for the row-number column, the row's time, the clock time from the test's
    // start ('startSeconds' of the day, wrapping at midnight) and the values, a negative one (among
    // them the no-value marker) as 0.
    void WriteRow(const CRecord& row, int number, double startSeconds);
    // A line of its own, CR LF added.
    void WriteLine(const CString& line);
    const std::string& GetText() const { return m_text; }
    // The text as the whole new content of 'path', which appears complete or not at all.
    BOOL Save(const CString& path) const;

    // The parameter names of a configuration string: the first item of each pair ("name\nmark").
    static std::vector<CString> ConfigNames(const CString& config);
    // 'seconds' (truncated, at least 0) as "hh:mm:ss".
    static CString FormatTime(double seconds);
    static CString FormatValue(double value, int decimals, Style style);

private:
    // 'number' in decimal, with leading zeros up to 'width' digits.
    static void AppendNumber(std::string& text, long number, int width = 0);
    static void AppendTime(std::string& text, double seconds);
    static void AppendValue(std::string& text, double value, int decimals, Style style);

    struct Column {
        int index;
        int decimals;
    };
    Style m_style;
    std::vector<Column> m_columns;
    CString m_strNames;
    CString m_strUnits;
    std::string m_text;
};
