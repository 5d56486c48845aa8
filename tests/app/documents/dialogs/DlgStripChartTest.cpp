// The calibrations' strip chart drawn into its backing image: its bar layout, its colours by value
// and by bands, the reference line in the inverse of the background, and what it does with values
// outside its range or beyond its bars.
#include "documents/dialogs/DlgStripChart.h"

#include "support/QtApp.h"

#include "core/WinStyles.h"
#include "ui/Wnd.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

class DlgStripChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        m_parent.CreateEx(0, "VamberTestParent", "Chart", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                          nullptr, 0);
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // A chart of 'width' x 'height' pixels.
    void Make(CDlgStripChart& chart, int width, int height)
    {
        ASSERT_TRUE(chart.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &m_parent, 500));
    }
    static unsigned Pixel(CWnd& wnd, int x, int y) { return wnd.BackingImage().pixel(x, y) & 0xFFFFFF; }
    // COLORREF (0x00BBGGRR) as the image's 0xRRGGBB.
    static unsigned Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
    static void Save(CWnd& wnd, const char* name)
    {
        wnd.BackingImage().save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name));
    }

    CWnd m_parent;
};

TEST_F(DlgStripChartTest, GapCodesLayTheBarsOut)
{
    // 100 pixels, 10 bars: slots of 10.
    struct Case {
        int code;
        int width;
        int gap;
    };
    const Case cases[] = {{-5, 8, 2}, {-2, 5, 5}, {-1, 4, 6}, {0, 10, 0}, {3, 7, 3}, {60, 10, 0}, {12, 1, 9}};
    for (const Case& c : cases) {
        CDlgStripChart chart;
        Make(chart, 100, 50);
        chart.SetRange(100, 10, 0);
        chart.SetBarGap(c.code);
        EXPECT_EQ(chart.GetBarWidth(), c.width) << c.code;
        EXPECT_EQ(chart.GetGap(), c.gap) << c.code;
        chart.DestroyWindow();
    }
}

TEST_F(DlgStripChartTest, TheO2ChartDrawsBarsOverAWideRangeWithItsLevelLine)
{
    // The O2 chart of the gas calibration: 12000..22000 over 36 bars of a 56-pixel-high chart.
    CDlgStripChart chart;
    Make(chart, 180, 56);
    chart.SetRange(22000, 36, 12000);
    chart.SetColours(0xDC5C10, 0xFACAAE);
    chart.SetLevel(16000);
    chart.AddValue(17000); // half the range: 28 pixels
    chart.AddValue(22000);
    chart.AddValue(9000);  // below the minimum: an empty bar
    chart.AddValue(30000); // above the maximum: a full bar
    EXPECT_EQ(chart.GetCount(), 4);
    const int x0 = 2, x1 = 7, x2 = 12, x3 = 17; // slots of 5, no gap
    EXPECT_EQ(Pixel(chart, x0, 55), Rgb(chart.BarColour(5000)));
    EXPECT_EQ(Pixel(chart, x0, 29), Rgb(chart.BarColour(5000)));
    EXPECT_EQ(Pixel(chart, x0, 27), 0xFFFFFFu);
    EXPECT_EQ(Pixel(chart, x1, 1), Rgb(0xFACAAE)); // the top of the range in the top colour
    EXPECT_EQ(Pixel(chart, x2, 50), 0xFFFFFFu);
    EXPECT_EQ(Pixel(chart, x3, 1), Rgb(0xFACAAE));
    // The level line at 4000 of 10000 above the bottom, black on white, across empty slots too.
    const int y = 56 - int(56 * 4000 / 10000.0);
    EXPECT_EQ(Pixel(chart, 100, y), 0x000000u);
    Save(chart, "calibration-o2-strip-chart.png");

    // More values than bars are ignored; Clear starts again from the left.
    for (int i = 0; i < 40; ++i)
        chart.AddValue(20000);
    EXPECT_EQ(chart.GetCount(), 36);
    chart.Clear();
    EXPECT_EQ(chart.GetCount(), 0);
    EXPECT_EQ(Pixel(chart, x1, 1), 0xFFFFFFu);
}

TEST_F(DlgStripChartTest, ThePumpChartColoursStrokesByBands)
{
    // The volume calibration's chart for a 3-l pump: green to 2.1 l, yellow at 3 l, red from 3.9 l.
    CDlgStripChart chart;
    Make(chart, 200, 100);
    chart.SetBackColor(RGB(0, 0, 0));
    chart.SetRange(3900, 10, 0);
    chart.SetBand(0, 2100, 0, 3000, 255);
    chart.SetBand(1, 3000, 255, 3900, 0);
    chart.SetBand(2, 0, 0, 0, 0);
    chart.SetLevel(3000);
    chart.SetBarGap(-5);
    struct Case {
        int ml;
        COLORREF colour;
    };
    const Case cases[] = {{2100, RGB(0, 255, 0)}, {3000, RGB(255, 255, 0)}, {3900, RGB(255, 0, 0)},
                          {4500, RGB(255, 0, 0)}, {2550, RGB(127, 255, 0)}};
    for (const Case& c : cases) {
        EXPECT_EQ(chart.BarColour(unsigned(c.ml)), c.colour) << c.ml;
        chart.AddValue(c.ml);
    }
    // Slots of 20: gap 4, bars 16 wide from x = 4.
    EXPECT_EQ(Pixel(chart, 10, 99), Rgb(RGB(0, 255, 0)));
    EXPECT_EQ(Pixel(chart, 30, 99), Rgb(RGB(255, 255, 0)));
    EXPECT_EQ(Pixel(chart, 2, 99), 0x000000u); // a gap
    // The reference line at 3000 of 3900, white on black.
    const int y = 100 - int(100 * 3000 / 3900.0);
    EXPECT_EQ(Pixel(chart, 190, y), 0xFFFFFFu);
    Save(chart, "calibration-pump-strip-chart.png");
}

} // namespace
