/*
 * Reads the GLI-2012 coefficients and spline rows from CSV text and releases a table for use only
 * after comparing it with figures compiled in here. Load checks that the file opens and is of
 * plausible size, then passes the stream to Parse, which sorts the rows into ten tables by sex and
 * parameter. Once all lines are read, Check judges each table in turn and sets its usable flag.
 * Reasons for refusal collect in m_problems along the way. Load and Parse both begin by emptying
 * everything, so nothing of an earlier call survives.
 */
#include "predict/Gli2012Tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// The published file is about 600 kB with lines of some 200 bytes; anything far larger is not it.
constexpr std::uintmax_t MaxFileSize = 16u * 1024u * 1024u;
constexpr std::size_t MaxLineLength = 4096;

// The keys stand in the order of the Set enum, because Parse casts the index of the matching key
// straight to Set.
const char* const SetKeys[CGli2012Tables::SetCount] = {"FEV1", "FVC", "FEV1FVC", "FEF2575", "FEF75"};

// The columns read, in this order: what a row is about, its spline values, then the coefficients
// of M (a0..a6), S (p0..p5) and L (q0, q1).
const char* const Columns[] = {"sex", "f",  "agebound", "l0", "m0", "s0", "a0", "a1", "a2", "a3", "a4",
                               "a5",  "a6", "p0",       "p1", "p2", "p3", "p4", "p5", "q0", "q1"};
// The values index Columns, so both must change together. The coefficient groups start where the
// one before ends: M at 6, S at 6 + 7 = 13, L at 13 + 6 = 19, which makes 21 columns. The
// assertion below compares only the count, not the order.
enum Column { ColSex, ColSet, ColAge, ColL, ColM, ColS, ColM0,
              ColS0 = ColM0 + 7, ColL0 = ColS0 + 6, ColumnCount = ColL0 + 2 };
static_assert(std::size(Columns) == ColumnCount);

// The coefficients of the published equations, to the digits the reference documents print them
// with: a file whose coefficients differ by more than half a unit of the last printed digit is
// another table than the published one. Where the documents and the published table disagree, the
// published table holds: men's FEV 1 L is 0.8866 + 0.085 ln A (the documents print a constant
// 1.154). Women's FEV 1 % FVC EX AfrAm S is 0.03072 in the table, printed 0.0307.
struct PublishedEquation {
    bool male;
    CGli2012Tables::Set set;
    // Kept as text because the number of printed decimals sets the tolerance in AgreesWith:
    // "-0.46" allows a difference of 0.005, while "-0.4600" would allow only 0.00005.
    const char* M[7];
    const char* S[6];
    const char* L[2];
};
const PublishedEquation PublishedEquations[] = {
    {true, CGli2012Tables::FEV1, {"-10.342", "2.2196", "0.0574", "-0.1589", "-0.0351", "-0.0881", "-0.0708"},
     {"-2.3268", "0.0798", "0.1096", "-0.3973", "0.0327", "0.0114"}, {"0.8866", "0.085"}},
    {true, CGli2012Tables::FVC, {"-11.2281", "2.4135", "0.0865", "-0.1684", "-0.0405", "-0.1177", "-0.0825"},
     {"-2.2963", "0.0718", "0.0794", "-0.46", "0.0325", "-0.0503"}, {"0.9481", "0"}},
    {true, CGli2012Tables::FEV1FVC, {"0.7403", "-0.1595", "-0.0366", "0.0079", "0.0055", "0.0283", "0.0106"},
     {"-2.9595", "0.1156", "-0.0381", "-0.2227", "-0.1414", "-0.086"}, {"4.7101", "-0.6774"}},
    {true, CGli2012Tables::FEF2575, {"-6.9189", "1.6895", "-0.1425", "-0.1384", "-0.0327", "-0.0094", "-0.0531"},
     {"-2.1034", "0.2463", "0.1625", "-0.1413", "-0.1039", "0.0057"}, {"0.4986", "0"}},
    {true, CGli2012Tables::FEF75, {"-9.1978", "2.1023", "-0.3656", "-0.2879", "0.1142", "0.1364", "-0.0272"},
     {"-1.5769", "0.1959", "0.1205", "-0.2037", "-0.1664", "-0.0381"}, {"0.6289", "-0.1342"}},
    {false, CGli2012Tables::FEV1, {"-9.6987", "2.1211", "-0.027", "-0.1484", "-0.0149", "-0.1208", "-0.0708"},
     {"-2.3765", "0.0972", "0.1016", "-0.0109", "0.0733", "0.0114"}, {"1.154", "0"}},
    {false, CGli2012Tables::FVC, {"-10.403", "2.2633", "0.0234", "-0.1555", "-0.0262", "-0.1516", "-0.0833"},
     {"-2.3549", "0.1017", "0.081", "-0.1809", "0.0459", "-0.0503"}, {"0.8236", "0"}},
    {false, CGli2012Tables::FEV1FVC, {"0.5506", "-0.1078", "-0.0544", "0.0055", "0.0088", "0.0285", "0.0106"},
     {"-3.2395", "0.185", "0.0307", "-0.164", "-0.1521", "-0.086"}, {"7.032", "-1.197"}},
    {false, CGli2012Tables::FEF2575, {"-5.1682", "1.4066", "-0.2618", "-0.1244", "-0.0799", "-0.0398", "-0.0531"},
     {"-2.2968", "0.2847", "0.1869", "-0.0114", "-0.0473", "0.0057"}, {"1.2172", "-0.1781"}},
    {false, CGli2012Tables::FEF75, {"-8.2711", "2.0092", "-0.5252", "-0.3004", "0.0496", "0.0704", "-0.0272"},
     {"4.1543", "-1.8154", "0.133", "-0.1515", "-0.0367", "-0.0381"}, {"0.7088", "-0.1462"}},
};

// Rows of the published tables as the reference documents quote them (L, M, S), to the digits
// quoted: a file whose rows differ is another table than the published one. (The women's FEF 25/75
// row is quoted there in the order M, S, L; it is written here as L, M, S.) The men's FEF 25/75
// rows are those of the published table: the documents quote other values for them.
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
    {true, CGli2012Tables::FEF2575, 3.0, "0", "-0.352139", "0.5220912"},
    {true, CGli2012Tables::FEF2575, 3.25, "0", "-0.3537567", "0.5065811"},
    {true, CGli2012Tables::FEF2575, 90.0, "0", "-0.6523879", "0.34226"},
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
    // For "0.085" there are 3 decimals and the tolerance is 0.0005, so 0.0853 agrees and 0.0856
    // does not. The tiny addend lets a value exactly half a unit away pass in spite of binary
    // rounding.
    double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12;
    return std::fabs(value - std::strtod(quoted, nullptr)) <= tolerance;
}

// The whole field must be one finite number. from_chars ignores the locale, so the decimal sign is
// always a point, and it skips no leading blanks. An empty field, trailing characters, "inf" and
// "nan" are all refused.
bool ParseNumber(std::string_view text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The fields are views into the line and become invalid once the caller reads the next line into
// the same string. Empty fields are kept, so "1,,3" gives three and positions still match the
// header. Quotation marks have no special meaning.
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

// Both end ages count: (95 - 3) * 4 + 1 = 369 rows and (90 - 3) * 4 + 1 = 349.
int CGli2012Tables::RowCount(Set set)
{
    // Ages 3 to 95 for the volumes and their ratio, 3 to 90 for the flows.
    return set == FEF2575 || set == FEF75 ? 349 : 369;
}

// Indexes the names without a range check, so set must be a real parameter and not SetCount.
const char* CGli2012Tables::SetName(Set set)
{
    static const char* const names[SetCount] = {"FEV 1", "FVC EX", "FEV 1 % FVC EX", "FEF 25/75", "MEF 25 (FEF75)"};
    return names[set];
}

void CGli2012Tables::Clear()
{
    // A fresh Table also resets the damaged, mixed and usable flags, so no verdict on old rows can
    // pass to new ones.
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
    // Binary mode keeps the bytes as they are on Windows too; Parse removes the carriage return at
    // the end of a line itself.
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
    return Parse(in, hostPath);
}

// Failures come in two kinds. A line that does not fit the layout drops everything read so far and
// ends the parse, whereas a bad value or a failed check costs only the table concerned, and the
// others can still become usable.
bool CGli2012Tables::Parse(std::istream& in, const std::string& name)
{
    Clear();
    std::string line;
    int column[ColumnCount] = {};
    bool haveHeader = false;
    std::size_t needed = 0;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > MaxLineLength) {
            Clear();
            AddProblem(name + " is not the GLI-2012 lookup table file (line length)");
            return false;
        }
        if (line.empty())
            continue;
        std::vector<std::string_view> fields = SplitFields(line);
        if (!haveHeader) {
            for (int c = 0; c < ColumnCount; ++c) {
                column[c] = FindColumn(fields, Columns[c]);
                if (column[c] < 0) {
                    AddProblem(name + " lacks the columns sex, f, a0..a6, p0..p5, q0, q1, agebound, l0, m0, s0");
                    // No Clear is needed here, as no row has been stored before the header is
                    // complete.
                    return false;
                }
                // The highest column index in use plus one: with the last needed column at index
                // 20, a row must have at least 21 fields. The length test on each row relies on
                // this to keep the field accesses below in range.
                needed = std::max(needed, static_cast<std::size_t>(column[c]) + 1);
            }
            haveHeader = true;
            continue;
        }
        if (fields.size() < needed) {
            Clear();
            AddProblem(name + ": line " + std::to_string(lineNo) + " has too few columns");
            return false;
        }
        int set = 0;
        while (set < SetCount && fields[column[ColSet]] != SetKeys[set])
            ++set;
        // This comes before the sex and the numbers are looked at, so a row of another parameter
        // cannot spoil the load through its values.
        if (set == SetCount)
            continue; // FEV 0.75 and its ratio: not modelled here
        bool male;
        if (fields[column[ColSex]] == "1")
            male = true;
        else if (fields[column[ColSex]] == "2")
            male = false;
        else {
            Clear();
            AddProblem(name + ": line " + std::to_string(lineNo) + " has an unknown sex");
            return false;
        }
        Table& table = At(male, static_cast<Set>(set));
        Row row{};
        Coefficients c;
        // Every column read, in the order of Columns, to its place in the row or the coefficients.
        double* const targets[ColumnCount] = {nullptr, nullptr, &row.age, &row.spline.L, &row.spline.M,
                                              &row.spline.S, c.M, c.M + 1, c.M + 2, c.M + 3, c.M + 4, c.M + 5,
                                              c.M + 6, c.S, c.S + 1, c.S + 2, c.S + 3, c.S + 4, c.S + 5, c.L, c.L + 1};
        bool numbers = true;
        // Starts at ColAge because sex and parameter are text and have null targets. After the
        // first bad number the && skips the remaining fields.
        for (int col = ColAge; col < ColumnCount; ++col)
            numbers = numbers && ParseNumber(fields[column[col]], *targets[col]);
        if (!numbers) {
            // Only the first bad line of a table is reported; the flag then makes Check refuse the
            // table without a second message.
            if (!table.damaged)
                AddProblem(TableName(male, static_cast<Set>(set)) + ": line " + std::to_string(lineNo) +
                           " holds a value that is not a number");
            table.damaged = true;
            continue;
        }
        // The first readable row sets the coefficients, and each later one must equal them
        // exactly, since the file repeats the same figures on every row of a table.
        if (table.rows.empty())
            table.coefficients = c;
        else if (c != table.coefficients)
            table.mixed = true;
        table.rows.push_back(row);
    }
    if (!haveHeader) {
        AddProblem(name + " is empty");
        return false;
    }

    bool allUsable = true;
    for (bool male : {true, false})
        for (int set = 0; set < SetCount; ++set) {
            // Check is called apart from the && below, so it runs for all ten tables and the
            // problems list is complete even when the first one fails.
            Check(male, static_cast<Set>(set));
            allUsable = allUsable && At(male, static_cast<Set>(set)).usable;
        }
    return allUsable;
}

bool CGli2012Tables::CheckCoefficients(bool male, Set set)
{
    const Table& table = At(male, set);
    const std::string name = TableName(male, set);
    if (table.mixed) {
        AddProblem(name + ": the coefficients change from row to row");
        return false;
    }
    for (const PublishedEquation& published : PublishedEquations) {
        if (published.male != male || published.set != set)
            continue;
        const Coefficients& c = table.coefficients;
        const struct {
            const char* letter;
            const double* values;
            const char* const* quoted;
            int count;
        } parts[] = {{"M", c.M, published.M, 7}, {"S", c.S, published.S, 6}, {"L", c.L, published.L, 2}};
        for (const auto& part : parts)
            for (int i = 0; i < part.count; ++i)
                if (!AgreesWith(part.values[i], part.quoted[i])) {
                    // Reports the first difference only and counts from 1, so "M coefficient 1" is
                    // M[0], column a0.
                    AddProblem(name + ": " + part.letter + " coefficient " + std::to_string(i + 1) +
                               " differs from the published equation (" + part.quoted[i] + ")");
                    return false;
                }
    }
    return true;
}

// Sets usable only at the very end, so every early return leaves the table refused. The order
// matters: the row count and the ages are confirmed before single rows are looked up by age.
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
    if (!CheckCoefficients(male, set))
        return;
    if (static_cast<int>(table.rows.size()) != RowCount(set)) {
        AddProblem(name + ": " + std::to_string(table.rows.size()) + " rows instead of " +
                   std::to_string(RowCount(set)));
        return;
    }
    // Exact comparison works because multiples of a quarter have an exact binary form. Row index 1
    // must be at 3.25 and index 368 at 3 + 92 = 95.
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].age != 3.0 + 0.25 * static_cast<double>(i)) {
            AddProblem(name + ": row " + std::to_string(i + 1) + " is not at age " +
                       AgeText(3.0 + 0.25 * static_cast<double>(i)));
            return;
        }
    for (const TellingRow& telling : TellingRows) {
        if (telling.male != male || telling.set != set)
            continue;
        // Find does not ask for the usable flag, which is still false here. The age steps have
        // been confirmed above, so the row exists and zeros are not a sign of a missing one.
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
    // The range is tested first because At indexes the array without a check of its own.
    return set >= 0 && set < SetCount && At(male, set).usable;
}

CGli2012Tables::Spline CGli2012Tables::Find(bool male, Set set, double age) const
{
    if (set < 0 || set >= SetCount)
        return Spline();
    // Ages are matched without rounding or interpolation, so the caller has to bring the age to a
    // quarter year first: 3.25 finds its row, 3.3 gives zeros.
    for (const Row& row : At(male, set).rows)
        if (row.age == age)
            return row.spline;
    return Spline();
}
