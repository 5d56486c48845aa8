#include "TestParent.h"

#include "controls/BarIndicator.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

namespace {

// An indicator whose lit segments are red above and blue below the zero line.
class CTwoColourIndicator : public CBarIndicator {
protected:
    COLORREF GetColor(int segment) override { return segment > 0 ? RGB(255, 0, 0) : RGB(0, 0, 255); }
};

class BarIndicatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        parent.CreateVisible();
    }
    void TearDown() override { parent.DestroyWindow(); }

    // 0xRRGGBB of the backing image.
    static unsigned Pixel(CWnd& wnd, int x, int y) { return wnd.BackingImage().pixel(x, y) & 0xFFFFFF; }

    TestParent parent;
};

TEST_F(BarIndicatorTest, LevelsAreValuesPerSegmentClampedToAHalf)
{
    // Width 27: segments 10 pixels high (25 x 0.4), 11 with the gap; a two-sided height of 221
    // puts the zero line at 110 and fits 10 segments per half.
    CBarIndicator bar;
    ASSERT_TRUE(bar.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 37, 231), &parent, 500));
    bar.SetRange(100, 1);
    EXPECT_EQ(bar.GetZeroLine(), 110);
    ASSERT_EQ(bar.GetSegmentsPerHalf(), 10);
    struct Case {
        int value;
        int level;
    };
    const Case cases[] = {{35, 3}, {-500, -10}, {9, 0}, {-19, -1}, {100, 10}, {1000, 10}, {0, 0}};
    for (const Case& c : cases) {
        bar.SetPos(c.value);
        EXPECT_EQ(bar.GetLevel(), c.level) << c.value;
    }

    // One-sided: the zero line at the bottom; a negative range counts as 0 (no levels).
    bar.SetRange(100, 0);
    EXPECT_EQ(bar.GetZeroLine(), 221);
    EXPECT_EQ(bar.GetSegmentsPerHalf(), 20);
    bar.SetPos(35);
    EXPECT_EQ(bar.GetLevel(), 7);
    bar.SetRange(-5, 0);
    bar.SetPos(90);
    EXPECT_EQ(bar.GetLevel(), 0);

    // A larger ratio makes fewer, taller segments; the value shown keeps its meaning.
    bar.SetRange(100, 1);
    bar.SetPos(50);
    bar.SetRatio(80); // 20 pixels: 110 / 21 = 5 segments per half
    EXPECT_EQ(bar.GetSegmentsPerHalf(), 5);
    EXPECT_EQ(bar.GetLevel(), 2);
    bar.DestroyWindow();
}

TEST_F(BarIndicatorTest, PaintsLitSegmentsOnTheBackgroundWithAWhiteZeroLine)
{
    CTwoColourIndicator bar;
    ASSERT_TRUE(bar.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 37, 231), &parent, 501));
    bar.SetRange(100, 1);
    bar.Invalidate();
    bar.UpdateWindow();
    bar.SetPos(35); // three segments above the zero line
    const int x = 13;
    EXPECT_EQ(Pixel(bar, x, 110), 0xFFFFFFu);         // the zero line
    EXPECT_EQ(Pixel(bar, x, 109), 0x000000u);         // the gap above it
    EXPECT_EQ(Pixel(bar, x, 105), 0xFF0000u);         // segment 1: rows 99-108
    EXPECT_EQ(Pixel(bar, x, 77), 0xFF0000u);          // segment 3: rows 77-86
    EXPECT_EQ(Pixel(bar, x, 70), 0x000000u);          // segment 4 is dark
    EXPECT_EQ(Pixel(bar, 0, 105), 0x000000u);         // left of the inner edge
    EXPECT_EQ(Pixel(bar, 26, 105), 0x000000u);        // the right edge less one pixel

    bar.SetPos(-25); // down: the upper segments go dark, two below light up
    EXPECT_EQ(Pixel(bar, x, 105), 0x000000u);
    EXPECT_EQ(Pixel(bar, x, 77), 0x000000u);
    EXPECT_EQ(Pixel(bar, x, 112), 0x0000FFu);         // segment -1: rows 112-121
    EXPECT_EQ(Pixel(bar, x, 132), 0x0000FFu);         // segment -2: rows 123-132
    EXPECT_EQ(Pixel(bar, x, 134), 0x000000u);         // segment -3 is dark
    bar.DestroyWindow();
}

} // namespace
