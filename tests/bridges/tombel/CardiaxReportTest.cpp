// The Cardiax report parser: the [Globals] values, the fixed columns of the [Params] rows, reports
// read in part, and the value a selection slot names.
#include "CardiaxReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using R = CCardiaxReport;

const std::string kParamsHeader = "        I     II    III   aVR   aVL   aVF   V1    V2    V3    V4    V5    V6\n";

// A row in the report's columns: the key and first value in 9 characters, then 5-character columns
// one blank apart, then the unit.
std::string Row(const std::string& key, const std::vector<std::string>& values, const std::string& unit)
{
    char first[16];
    std::snprintf(first, sizeof first, "%-4s%5s", key.c_str(), values[0].c_str());
    std::string line = first;
    for (size_t i = 1; i < values.size(); ++i) {
        char column[8];
        std::snprintf(column, sizeof column, " %5s", values[i].c_str());
        line += column;
    }
    return line + " " + unit + "\n";
}

std::string FullReport()
{
    std::string text = "Cardiax measurement\r\n[Globals]\r\nHR=72 /min\r\nPd=104 ms\r\nPQ=160 ms\r\nQRS=92 ms\r\n"
                       "QT=380 ms\r\nQTc=404 ms\r\nP ax=60 deg\r\nQRS ax=-24 deg\r\nT ax=51 deg\r\n[Params]\r\n" +
                       kParamsHeader;
    for (int wave = 0; wave < CTombelSlot::WaveCount; ++wave) {
        std::vector<std::string> values;
        for (int lead = 0; lead < CTombelSlot::LeadCount; ++lead)
            values.push_back(std::to_string(wave * 100 + lead));
        text += Row(R::ParamsKeys[wave], values, "ms");
    }
    return text;
}

TEST(CardiaxReportTest, ReadsTheGlobalsAndEveryParamsRow)
{
    R report;
    ASSERT_TRUE(report.ParseReport(FullReport()));
    EXPECT_EQ(report.Globals(), (R::GlobalsTable{72, 104, 160, 92, 380, 404, 60, -24, 51}));
    EXPECT_EQ(report.Params()[3][2], 302.0f);
    EXPECT_EQ(report.Params()[10][11], 1011.0f);
    EXPECT_EQ(report.Params()[0][0], 0.0f);
}

TEST(CardiaxReportTest, ParamsLinesByTheColumnTemplate)
{
    struct Case {
        std::string line;
        R::ParamsRow expected;
    };
    const Case cases[] = {
        {"Qd=   -     -     -      42    26   -     -     -     -     -     -     -   ms\n",
         {0, 0, 0, 42, 26, 0, 0, 0, 0, 0, 0, 0}},
        {Row("Ra=", {"0.64", "1.2", "-0.3", "-", ".5", "2", "3", "4", "5", "6", "7", "8.25"}, "mV"),
         {0.64f, 1.2f, -0.3f, 0, 0.5f, 2, 3, 4, 5, 6, 7, 8.25f}},
        // A short line is padded: the columns it lacks give 0.
        {"Rd=  36    40\n", {36, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Letters inside a column vanish, a "0"-led value is decimal, a column ends at its separator
        // and its number at the first character that does not continue it.
        {"Sa=  x1   010 ab-5    1-2\n", {1, 10, -5, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The last column runs to the end of the line: a number beyond a float's range gives 0.
        {Row("Sd=", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, "1" + std::string(40, '0')),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
    };
    for (const Case& c : cases) {
        R::ParamsRow row;
        row.fill(99);
        const auto end = R::ParseParamsLine(c.line, 0, row);
        ASSERT_TRUE(end) << c.line;
        EXPECT_EQ(*end, c.line.size());
        for (size_t lead = 0; lead < row.size(); ++lead)
            EXPECT_FLOAT_EQ(row[lead], c.expected[lead]) << c.line << " lead " << lead;
    }
}

TEST(CardiaxReportTest, GlobalLinesAsDecimalIntegers)
{
    struct Case {
        std::string text;
        bool read;
        int value;
    };
    const Case cases[] = {
        {"-24 deg\n", true, -24},   {"  08 ms\n", true, 8},  {"010\n", true, 10}, {"+7\n", true, 7},
        {"0x1F\n", true, 0},        {"ms\n", false, 0},       {"\n", false, 0},    {"72", false, 0},
        {std::string(1023, '1') + "\n", false, 0}, // a line of 1024 characters with its LF
        {std::string(1022, ' ') + "5\n", true, 5},
    };
    for (const Case& c : cases) {
        int value = 99;
        const auto end = R::ParseGlobalLine(c.text, 0, value);
        EXPECT_EQ(end.has_value(), c.read) << c.text.substr(0, 20);
        EXPECT_EQ(value, c.value) << c.text.substr(0, 20);
    }
}

TEST(CardiaxReportTest, ParamsLineOf1024CharactersIsNotRead)
{
    R::ParamsRow row;
    row.fill(5);
    EXPECT_FALSE(R::ParseParamsLine("Pa=" + std::string(1020, ' ') + "1\n", 0, row));
    EXPECT_EQ(row, R::ParamsRow{});
    EXPECT_TRUE(R::ParseParamsLine("Pa=" + std::string(1019, ' ') + "1\n", 0, row));
    EXPECT_FALSE(R::ParseParamsLine("Pa=  1  ", 0, row)); // no LF
}

TEST(CardiaxReportTest, ReportsReadInPart)
{
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        R::GlobalsTable globals;
        float qd3;
    };
    // Every case starts from the full report's values.
    const R::GlobalsTable full{72, 104, 160, 92, 380, 404, 60, -24, 51};
    const Case cases[] = {
        {"no [Globals]", "[Params]\n" + kParamsHeader + "Qd=  1     2     3     4\n", false, full, 303},
        {"[Globals] with nothing after it", "[Globals]\n", false, full, 303},
        {"no [Params]", "[Globals]\nHR=80\n", false, {80, 104, 160, 92, 380, 404, 60, -24, 51}, 303},
        {"a key missing ends the pass",
         "[Globals]\nHR=81\nPd=90\nQT=1\n[Params]\n" + kParamsHeader + "Pa=  1\n",
         true, {81, 90, 160, 92, 380, 404, 60, -24, 51}, 303},
        {"a line without a number gives 0 and ends the pass",
         "[Globals]\nHR=82\nPd=--\nPQ=5\nQRS=6\n[Params]\n" + kParamsHeader, true,
         {82, 0, 160, 92, 380, 404, 60, -24, 51}, 303},
        {"the params pass ends at the first missing row",
         "[Globals]\nHR=83\n[Params]\n" + kParamsHeader + "Pa=  1\nQd=  7     7     7     7\n", true,
         {83, 104, 160, 92, 380, 404, 60, -24, 51}, 303},
        {"rows in order", "[Globals]\nHR=84\n[Params]\n" + kParamsHeader + Row("Pa=", {"1"}, "") +
         Row("P'a=", {"1"}, "") + Row("Qa=", {"1"}, "") + Row("Qd=", {"-", "-", "-", "42"}, "ms"),
         true, {84, 104, 160, 92, 380, 404, 60, -24, 51}, 42},
    };
    for (const Case& c : cases) {
        R report;
        ASSERT_TRUE(report.ParseReport(FullReport()));
        EXPECT_EQ(report.ParseReport(c.text), c.parsed) << c.name;
        EXPECT_EQ(report.Globals(), c.globals) << c.name;
        EXPECT_EQ(report.Params()[3][3], c.qd3) << c.name;
    }
}

TEST(CardiaxReportTest, SlotWordsNameRowAndLead)
{
    R report;
    ASSERT_TRUE(report.ParseReport(FullReport()));
    struct Case {
        WORD word;
        float value;
    };
    const Case cases[] = {
        {0x0203, 302.0f}, // row 3 (Qd), lead 2 (III)
        {CTombelSlot::Word(10, 11), 1011.0f},
        {0xFFFF, 0.0f},
        {0x000B, 0.0f}, // row 11
        {0x0C00, 0.0f}, // lead 12
    };
    for (const Case& c : cases)
        EXPECT_EQ(report.GetSlotValue(c.word), c.value) << std::hex << c.word;
}

} // namespace
