#include "predict/Gli2012Tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

// The published file is about 600 kB with lines of some 200 bytes; anything far larger is not it.
constexpr std::uintmax_t MaxFileSize = 16u * 1024u * 1024u;
constexpr std::size_t MaxLineLength = 4096;

const char* const SetKeys[CGli2012Tables::SetCount] = {"FEV1", "FVC", "FEV1FVC", "FEF2575", "FEF75"};

// Rows of the published tables as the reference documents quote them (L, M, S), to the digits
// quoted: a file whose rows differ is another table than the published one. (The women's FEF 25/75
// row is quoted there in the order M, S, L; it is written here as L, M, S.)
struct TellingRow {
    bool male;
    CGli2012Tables::Set set;
    double age;
    const char* L;
    const char* M;
    const char* S;
};
const TellingRow TellingRows[] = {
    {true, CGli2012Tables::FEV1, 3.0, "0", "-0.1133", "0.2143"},
    {true, CGli2012Tables::FEV1, 3.25, "0", "-0.1073", "0.2043"},
    {true, CGli2012Tables::FEV1, 95.0, "0", "-0.5079", "0.3592"},
    {true, CGli2012Tables::FEV1FVC, 3.0, "1.3876", "-0.0221", "-0.0832"},
    {true, CGli2012Tables::FEV1FVC, 3.25, "1.2621", "-0.0191", "-0.0616"},
    {true, CGli2012Tables::FEV1FVC, 95.0, "-0.3674", "-0.0616", "0.4265"},
    {true, CGli2012Tables::FEF2575, 3.0, "0", "-0.352", "0.5568"},
    {true, CGli2012Tables::FEF2575, 3.25, "0", "-0.3529", "0.5318"},
    {true, CGli2012Tables::FEF2575, 90.0, "0", "-0.6541", "0.3122"},
    {false, CGli2012Tables::FEF2575, 3.0, "0", "-0.6779", "0.5923"},
    {false, CGli2012Tables::FEF2575, 3.25, "0", "-0.6614", "0.5663"},
    {false, CGli2012Tables::FEF2575, 90.0, "0", "-0.5437", "0.3002"},
    {false, CGli2012Tables::FEF75, 3.0, "-0.5235", "-0.6278", "-3.1701"},
    {false, CGli2012Tables::FEF75, 3.25, "-0.4811", "-0.6144", "-3.0321"},
    {false, CGli2012Tables::FEF75, 90.0, "-0.1068", "-0.9361", "3.6887"},
};

// True when value is the quoted number to the digits quoted (within half a unit of its last digit).
bool AgreesWith(double value, const char* quoted)
{
    const char* point = std::strchr(quoted, '.');
    int decimals = point ? static_cast<int>(std::strlen(point + 1)) : 0;
    double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12;
    return std::fabs(value - std::strtod(quoted, nullptr)) <= tolerance;
}

bool ParseNumber(std::string_view text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

int FindColumn(const std::vector<std::string_view>& header, std::string_view name)
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string AgeText(double age)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", age);
    return text;
}

std::string TableName(bool male, CGli2012Tables::Set set)
{
    return std::string(male ? "men " : "women ") + CGli2012Tables::SetName(set);
}

} // namespace

int CGli2012Tables::RowCount(Set set)
{
    // Ages 3 to 95 for the volumes and their ratio, 3 to 90 for the flows.
    return set == FEF2575 || set == FEF75 ? 349 : 369;
}

const char* CGli2012Tables::SetName(Set set)
{
    static const char* const names[SetCount] = {"FEV 1", "FVC EX", "FEV 1 % FVC EX", "FEF 25/75", "MEF 25 (FEF75)"};
    return names[set];
}

void CGli2012Tables::Clear()
{
    for (auto& sex : m_tables)
        for (Table& table : sex)
            table = Table();
    m_problems.Empty();
}

void CGli2012Tables::AddProblem(const std::string& text)
{
    if (!m_problems.IsEmpty())
        m_problems += "\n";
    m_problems += text.c_str();
}

bool CGli2012Tables::Load(const std::string& hostPath)
{
    Clear();
    std::ifstream in(hostPath, std::ios::binary);
    std::error_code ec;
    if (!in) {
        AddProblem("cannot open " + hostPath);
        return false;
    }
    if (std::uintmax_t size = std::filesystem::file_size(hostPath, ec); ec || size > MaxFileSize) {
        AddProblem(hostPath + " is not the GLI-2012 lookup table file (size)");
        return false;
    }

    std::string line;
    int cSex = -1, cSet = -1, cAge = -1, cL = -1, cM = -1, cS = -1;
    std::size_t needed = 0;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > MaxLineLength) {
            AddProblem("line " + std::to_string(lineNo) + " is too long");
            Clear();
            AddProblem(hostPath + " is not the GLI-2012 lookup table file (line length)");
            return false;
        }
        if (line.empty())
            continue;
        std::vector<std::string_view> fields = SplitFields(line);
        if (cSex < 0) {
            cSex = FindColumn(fields, "sex");
            cSet = FindColumn(fields, "f");
            cAge = FindColumn(fields, "agebound");
            cL = FindColumn(fields, "l0");
            cM = FindColumn(fields, "m0");
            cS = FindColumn(fields, "s0");
            if (cSex < 0 || cSet < 0 || cAge < 0 || cL < 0 || cM < 0 || cS < 0) {
                AddProblem(hostPath + " lacks the columns sex, f, agebound, l0, m0, s0");
                return false;
            }
            for (int c : {cSex, cSet, cAge, cL, cM, cS})
                needed = std::max(needed, static_cast<std::size_t>(c) + 1);
            continue;
        }
        if (fields.size() < needed) {
            Clear();
            AddProblem(hostPath + ": line " + std::to_string(lineNo) + " has too few columns");
            return false;
        }
        int set = 0;
        while (set < SetCount && fields[cSet] != SetKeys[set])
            ++set;
        if (set == SetCount)
            continue; // FEV 0.75 and its ratio: not modelled here
        bool male;
        if (fields[cSex] == "1")
            male = true;
        else if (fields[cSex] == "2")
            male = false;
        else {
            Clear();
            AddProblem(hostPath + ": line " + std::to_string(lineNo) + " has an unknown sex");
            return false;
        }
        Table& table = At(male, static_cast<Set>(set));
        Row row{};
        if (!ParseNumber(fields[cAge], row.age) || !ParseNumber(fields[cL], row.spline.L) ||
            !ParseNumber(fields[cM], row.spline.M) || !ParseNumber(fields[cS], row.spline.S)) {
            if (!table.damaged)
                AddProblem(TableName(male, static_cast<Set>(set)) + ": line " + std::to_string(lineNo) +
                           " holds a value that is not a number");
            table.damaged = true;
            continue;
        }
        table.rows.push_back(row);
    }
    if (cSex < 0) {
        AddProblem(hostPath + " is empty");
        return false;
    }

    bool allUsable = true;
    for (bool male : {true, false})
        for (int set = 0; set < SetCount; ++set) {
            Check(male, static_cast<Set>(set));
            allUsable = allUsable && At(male, static_cast<Set>(set)).usable;
        }
    return allUsable;
}

void CGli2012Tables::Check(bool male, Set set)
{
    Table& table = At(male, set);
    const std::string name = TableName(male, set);
    if (table.damaged)
        return; // a bad number, already reported
    if (table.rows.empty()) {
        AddProblem(name + ": table missing");
        return;
    }
    if (static_cast<int>(table.rows.size()) != RowCount(set)) {
        AddProblem(name + ": " + std::to_string(table.rows.size()) + " rows instead of " +
                   std::to_string(RowCount(set)));
        return;
    }
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].age != 3.0 + 0.25 * static_cast<double>(i)) {
            AddProblem(name + ": row " + std::to_string(i + 1) + " is not at age " +
                       AgeText(3.0 + 0.25 * static_cast<double>(i)));
            return;
        }
    for (const TellingRow& telling : TellingRows) {
        if (telling.male != male || telling.set != set)
            continue;
        const Spline s = Find(male, set, telling.age);
        if (!AgreesWith(s.L, telling.L) || !AgreesWith(s.M, telling.M) || !AgreesWith(s.S, telling.S)) {
            AddProblem(name + ": the row at age " + AgeText(telling.age) +
                       " differs from the published table (L, M, S " + telling.L + ", " + telling.M + ", " +
                       telling.S + ")");
            return;
        }
    }
    // The published women's FEF 25/75 model has no L spline.
    if (!male && set == FEF2575)
        for (const Row& row : table.rows)
            if (row.spline.L != 0.0) {
                AddProblem(name + ": Lspline is not 0 at age " + AgeText(row.age));
                return;
            }
    table.usable = true;
}

bool CGli2012Tables::IsUsable(bool male, Set set) const
{
    return set >= 0 && set < SetCount && At(male, set).usable;
}

CGli2012Tables::Spline CGli2012Tables::Find(bool male, Set set, double age) const
{
    if (set < 0 || set >= SetCount)
        return Spline();
    for (const Row& row : At(male, set).rows)
        if (row.age == age)
            return row.spline;
    return Spline();
}
