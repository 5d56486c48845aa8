// The reader of the spirometry program's results file "totorvi.csv".
#include "views/SpirometryResults.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* Loop = "[PlotFV]\r\nVolume\tFlow\r\n0.00\t0.15\r\n1.20\t6.50\r\n4.20\t0.00\r\n2.00\t-4.5\r\n[PlotVT]\r\n";

} // namespace

TEST(SpirometryResultsTest, ReadsTheVolumesFromTheirFields)
{
    const struct {
        const char* text;
        double ic, erv, tlc;
    } cases[] = {
        // No ERV: VC MAX - IC.
        {"IC\t3.05\t2.50\r\nVC MAX\t4.45\t4.20\r\nTLC\t6.10\r\n", 2.5, 1.7, 6.1},
        // A measured ERV wins over VC MAX.
        {"IC\t3.05\t2.50\r\nERV\t1.40\t1.30\r\nVC MAX\t4.45\t4.20\r\n", 2.5, 1.3, NO_VALUE},
        // IC without a third field falls back to the second; VC MAX likewise.
        {"IC\t2.40\r\nVC MAX\t4.00\r\n", 2.4, 1.6, NO_VALUE},
        // Five characters are read whole, and comma decimals as well.
        {"IC\t0\t12.34\r\nERV\t0\t2,50\r\nTLC\t7,25\r\n", 12.34, 2.5, 7.25},
        // Lines ending in LF alone; the field ends at the end of the text.
        {"TLC\t5.5\nIC\t1\t2.0", 2.0, NO_VALUE, 5.5},
        // Not a number: no value.
        {"IC\t\tabc\r\nTLC\t\r\n", NO_VALUE, NO_VALUE, NO_VALUE},
        // The first line of a key counts.
        {"TLC\t6.0\r\nTLC\t9.0\r\n", NO_VALUE, NO_VALUE, 6.0},
        // Infinity and NaN are no volumes.
        {"IC\t\tinf\r\nERV\t\tnan\r\nTLC\t-INFINITY\r\n", NO_VALUE, NO_VALUE, NO_VALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSpirometryResults results;
        ASSERT_TRUE(results.Parse(c.text));
        EXPECT_DOUBLE_EQ(results.m_dIC, c.ic);
        EXPECT_NEAR(results.m_dERV, c.erv, 1e-12);
        EXPECT_DOUBLE_EQ(results.m_dTLC, c.tlc);
    }
}

TEST(SpirometryResultsTest, ReadsTheLoopUpToTheNextSection)
{
    CSpirometryResults results;
    ASSERT_TRUE(results.Parse(std::string("TLC\t6.1\r\n") + Loop + "0.5\t0.5\r\n"));
    EXPECT_EQ(results.m_volumes, (std::vector<double>{0.0, 1.2, 4.2, 2.0}));
    EXPECT_EQ(results.m_flows, (std::vector<double>{0.15, 6.5, 0.0, -4.5}));
    EXPECT_DOUBLE_EQ(results.m_dMinVolume, 0.0);
    EXPECT_DOUBLE_EQ(results.m_dMaxVolume, 4.2);
    // Without the section: no points, the volumes still read.
    ASSERT_TRUE(results.Parse("TLC\t6.1\r\n"));
    EXPECT_TRUE(results.m_volumes.empty());
    EXPECT_DOUBLE_EQ(results.m_dTLC, 6.1);
}

TEST(SpirometryResultsTest, RefusesMalformedAndOversizedFiles)
{
    const std::string cases[] = {
        "[PlotFV]\r\nVolume\tFlow\r\n0.00\r\n",           // no flow
        "[PlotFV]\r\nVolume\tFlow\r\n0.00\tfast\r\n",     // not a number
        "[PlotFV]\r\nVolume\tFlow\r\ninf\t1.0\r\n",       // an infinite volume
        "[PlotFV]\r\nVolume\tFlow\r\n1.0\tnan\r\n",       // a flow that is no number
        std::string(CSpirometryResults::MaxFileSize + 1, ' '),
        [] {
            std::string many = "[PlotFV]\r\nVolume\tFlow\r\n";
            for (size_t i = 0; i <= CSpirometryResults::MaxPoints; ++i)
                many += "1.0\t1.0\r\n";
            return many;
        }(),
    };
    for (const std::string& text : cases) {
        CSpirometryResults results;
        EXPECT_FALSE(results.Parse(text)) << text.substr(0, 40);
        EXPECT_TRUE(results.m_volumes.empty());
        EXPECT_EQ(results.m_dTLC, NO_VALUE);
    }
}

TEST(SpirometryResultsTest, AUserLocaleWithADecimalCommaReadsTheSameValues)
{
    // A Polish locale built for the test from the system's locale sources.
    TempDir dir("vamber-locale");
    const std::string command = "localedef -i pl_PL -f UTF-8 " + dir.path() + "/pl_PL.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef could not build pl_PL.UTF-8";
    setenv("LOCPATH", dir.path().c_str(), 1);
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8")) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "the locale pl_PL.UTF-8 could not be set";
    }
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    CSpirometryResults results;
    const bool parsed = results.Parse(std::string("IC\t0\t2.50\r\nERV\t0\t1,25\r\nTLC\t6.10\r\n") + Loop);
    std::setlocale(LC_NUMERIC, previous.c_str());
    unsetenv("LOCPATH");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(results.m_dIC, 2.5);
    EXPECT_DOUBLE_EQ(results.m_dERV, 1.25);
    EXPECT_DOUBLE_EQ(results.m_dTLC, 6.1);
    EXPECT_EQ(results.m_flows.front(), 0.15);
}
