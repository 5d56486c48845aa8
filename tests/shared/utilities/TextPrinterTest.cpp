#include "utilities/TextPrinter.h"

#include "support/QtApp.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

constexpr int kLineHeight = 20;
constexpr int kMargin = 30;

// Keeps every line it is asked to draw, then draws it as the default does.
class LoggingPrinter : public CTextPrinter {
public:
    using CTextPrinter::CTextPrinter;
    void PrintLine(CDC* dc, int x, int y, int lineIndex, const char* line) override
    {
        lines.emplace_back(x, y, lineIndex, CString(line));
        CTextPrinter::PrintLine(dc, x, y, lineIndex, line);
    }
    std::vector<std::tuple<int, int, int, CString>> lines;
};

class TextPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        m_dc.SetRecorder(&m_log);
        // A monospaced face, so the box can be set to hold ten and a half characters.
        CFont font;
        font.CreateFont(kLineHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
        m_dc.SelectObject(&font);
        m_char = m_dc.GetTextExtent("M").cx;
        ASSERT_EQ(m_dc.GetTextExtent("MMMMMMMMMM").cx, 10 * m_char);
        m_box = 10 * m_char + m_char / 2;
        m_width = m_box + 2 * kMargin;
    }
    int Width(const char* text) { return m_dc.GetTextExtent(text).cx; }

    CDC m_dc;
    std::vector<CString> m_log;
    int m_char = 0, m_box = 0, m_width = 0;
};

} // namespace

TEST_F(TextPrinterTest, LinesWrapAndFlowOverPages)
{
    LoggingPrinter printer("Courier New", kLineHeight, FW_NORMAL, 0);
    // Wrapped at a blank, a hard break, a word too long for a line, an empty line, a last line.
    const char* text = "aaaa bbbb cccc\r\ndddddddddddddddddddddddd\r\n\r\nee";
    UINT page = 1;
    int y = 20;
    ASSERT_EQ(printer.CalcPrintLayout(&m_dc, text, page, y, m_width, kMargin, 60, 0), 1);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(printer.GetLineCount(), 7);
    EXPECT_FALSE(printer.IsEmpty());
    // Two lines fit below offset 20 on page 1, three on each further page: 2 + 3 + 2.
    EXPECT_EQ(printer.GetFirstPage(), 1u);
    EXPECT_EQ(printer.GetLastPage(), 3u);
    EXPECT_EQ(page, 3u);
    EXPECT_EQ(y, 40);

    CPrintInfo info;
    info.m_rectDraw = CRect(0, 100, m_width, 160);
    for (UINT p : {0u, 1u, 2u, 3u, 4u}) {
        info.m_nCurPage = p;
        printer.PrintPage(&m_dc, &info);
    }
    using Line = std::tuple<int, int, int, CString>;
    EXPECT_EQ(printer.lines, (std::vector<Line>{{0, 0, 0, "aaaa bbbb"},
                                                {0, 20, 1, "cccc"},
                                                {0, 0, 2, "dddddddddd"},
                                                {0, 20, 3, "dddddddddd"},
                                                {0, 40, 4, "dddd"},
                                                {0, 0, 5, ""},
                                                {0, 20, 6, "ee"}}));

    // The wrapped first line is justified to the box: its blank takes the extra width.
    CString second;
    second.Format("TextOut (%d,120) \"bbbb\"", kMargin + m_box - Width("bbbb"));
    EXPECT_EQ(m_log, (std::vector<CString>{"TextOut (30,120) \"aaaa \"", second, "TextOut (30,140) \"cccc\"",
                                           "TextOut (30,100) \"dddddddddd\"", "TextOut (30,120) \"dddddddddd\"",
                                           "TextOut (30,140) \"dddd\"", "TextOut (30,100) \"\"",
                                           "TextOut (30,120) \"ee\""}));
    // The caller's device context comes back as it was.
    EXPECT_EQ(m_dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m_dc.GetWindowOrg(), CPoint(0, 0));
}

TEST_F(TextPrinterTest, WrappedLinesLoseTabsAndTrailingBlanks)
{
    LoggingPrinter printer("Courier New", kLineHeight, FW_NORMAL, 0);
    UINT page = 1;
    int y = 0;
    // On a line of 20 characters "\tab cd" fits and the word after it does not: the line's leading
    // tab becomes an indent, and the blanks after "cd" hang at its end and are dropped.
    const int width = 2 * kMargin + 20 * m_char + m_char / 2;
    ASSERT_EQ(printer.CalcPrintLayout(&m_dc, "\tab cd   efghijklmnop", page, y, width, kMargin, 1000, 0), 1);
    ASSERT_EQ(printer.GetLineCount(), 2);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, width, 1000);
    printer.PrintPage(&m_dc, &info);
    TEXTMETRIC tm;
    m_dc.GetTextMetrics(&tm);
    ASSERT_EQ(printer.lines.size(), 2u);
    EXPECT_EQ(std::get<0>(printer.lines[0]), 8 * tm.tmAveCharWidth); // one tab: eight average characters
    EXPECT_EQ(std::get<3>(printer.lines[0]), "ab cd");
    EXPECT_EQ(std::get<3>(printer.lines[1]), "efghijklmnop");
}

TEST_F(TextPrinterTest, KeptLinesMoveToTheNextPage)
{
    CTextPrinter printer("Courier New", kLineHeight, FW_NORMAL, 0);
    struct Case {
        int y, keep;
        UINT firstPage, page;
        int endY;
    };
    // Three lines on pages of three lines (height 60).
    const Case cases[] = {
        {40, 0, 2, 3, 40}, // one line on page 2, two on page 3
        {40, 2, 3, 3, 60}, // two kept lines do not fit below 40: all on page 3
        {0, 3, 2, 2, 60},
        {60, 0, 3, 3, 60}, // at the bottom of the page already
        {75, 1, 3, 3, 60},
        {-20, 0, 2, 2, 40}, // above the page: the lines start higher up
    };
    for (const Case& c : cases) {
        UINT page = 2;
        int y = c.y;
        ASSERT_EQ(printer.CalcPrintLayout(&m_dc, "a\r\nb\r\nc", page, y, m_width, kMargin, 60, c.keep), 1) << c.y;
        EXPECT_EQ(printer.GetFirstPage(), c.firstPage) << c.y << " keep " << c.keep;
        EXPECT_EQ(page, c.page) << c.y << " keep " << c.keep;
        EXPECT_EQ(y, c.endY) << c.y << " keep " << c.keep;
    }
}

TEST_F(TextPrinterTest, FailuresAreDrawnOnThePage)
{
    CTextPrinter printer("Courier New", kLineHeight, FW_NORMAL, 0);
    UINT page = 1;
    int y = 0;
    EXPECT_EQ(printer.CalcPrintLayout(&m_dc, "", page, y, m_width, kMargin, 60, 0), 1);
    EXPECT_TRUE(printer.IsEmpty());
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(y, 0);

    EXPECT_EQ(printer.CalcPrintLayout(&m_dc, "a", page, y, m_width, kMargin, kLineHeight - 1, 0), 0);
    EXPECT_EQ(printer.CalcPrintLayout(&m_dc, "a", page, y, 2 * kMargin + kLineHeight - 1, kMargin, 60, 0), 0);
    EXPECT_EQ(printer.CalcPrintLayout(&m_dc, "a\r\nb\r\nc\r\nd", page, y, m_width, kMargin, 60, 4), 0);
    EXPECT_TRUE(printer.IsEmpty());
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m_log, (std::vector<CString>{"TextOut (0,0) \"Insufficient space to print text.\"",
                                           "TextOut (0,0) \"Insufficient space to print text.\"",
                                           "TextOut (0,0) \"Can't print header lines.\""}));
    EXPECT_STREQ(CTextPrinter::GetLineBreak(), "\r\n");
}
