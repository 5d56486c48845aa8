/*
 * Checks colour shading, bitmap drawing and the control points of a smooth curve against values
 * worked out beforehand. The fixture attaches a small white image to a device context, so a test
 * can draw and then read single pixels, including those just outside the drawn area. Scaling is
 * also checked through a recording context that logs calls as text. The shading of single colours
 * and the curve points need neither image nor context.
 */
#include "utilities/Drawing.h"

#include "support/QtApp.h"
#include "ui/DC.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Bitmap 900 of the test resources: red, green, blue over white, black, RGB(100, 150, 200).
constexpr UINT kPixels = 900;
// Indexed by row first, then column, so the pixel at (x, y) is kPixelColors[y][x].
const COLORREF kPixelColors[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                     {RGB(255, 255, 255), RGB(0, 0, 0), RGB(100, 150, 200)}};
constexpr COLORREF kWhite = RGB(255, 255, 255);

class DrawingTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        m_image = QImage(20, 12, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        // The context draws into m_image, which is declared before it and so outlives it when the
        // fixture is destroyed.
        m_dc.AttachImage(&m_image);
    }
    COLORREF Pixel(int x, int y)
    {
        // Flushed first, so that the pixel read reflects all drawing done so far.
        m_dc.Flush();
        return m_dc.GetPixel(x, y);
    }
    QImage m_image;
    CDC m_dc;
};

} // namespace

TEST(Shade, GreyOfEqualLuminance)
{
    struct Case {
        COLORREF color;
        BYTE grey;
    };
    // The greys fit weights of 30, 59 and 11 percent for red, green and blue, with the fraction
    // cut off: for RGB(100, 150, 200), 30 + 88.5 + 22 = 140.5 gives 140, and pure blue gives
    // 28.05, hence 28.
    const Case cases[] = {{RGB(255, 0, 0), 76},   {RGB(0, 255, 0), 150},  {RGB(0, 0, 255), 28},
                          {RGB(255, 255, 255), 255}, {RGB(0, 0, 0), 0}, {RGB(100, 150, 200), 140},
                          {RGB(1, 1, 1), 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Shade(c.color), RGB(c.grey, c.grey, c.grey)) << std::hex << c.color;
}

TEST_F(DrawingTest, ShadeBitmapGreysEveryPixelOfTheSelectedBitmap)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&m_dc));
    EXPECT_EQ(ShadeBitmap(&memory), 0); // no bitmap selected
    EXPECT_EQ(ShadeBitmap(nullptr), 0);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&m_dc, 3, 2));
    memory.SelectObject(&bitmap);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            memory.SetPixel(x, y, kPixelColors[y][x]);
    EXPECT_EQ(ShadeBitmap(&memory), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(memory.GetPixel(x, y), Shade(kPixelColors[y][x])) << x << "," << y;
}

TEST_F(DrawingTest, BitmapAtActualSize)
{
    // Zoom 10 is actual size. The three white pixels checked at the end lie directly left of,
    // right of and below the 3 x 2 area.
    EXPECT_NE(DrawBitmap(&m_dc, kPixels, 2, 3, 10, nullptr, 0), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(2 + x, 3 + y), kPixelColors[y][x]) << x << "," << y;
    EXPECT_EQ(Pixel(1, 3), kWhite);
    EXPECT_EQ(Pixel(5, 3), kWhite);
    EXPECT_EQ(Pixel(2, 5), kWhite);
}

TEST_F(DrawingTest, BitmapAtDoubleSize)
{
    EXPECT_NE(DrawBitmap(&m_dc, kPixels, 4, 1, 20, nullptr, 0), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Pixel(4 + x, 1 + y), kPixelColors[y / 2][x / 2]) << x << "," << y;
    // Doubled, the bitmap covers x 4 to 9 and y 1 to 4, so these are the first pixels past its
    // right and lower edges.
    EXPECT_EQ(Pixel(10, 1), kWhite);
    EXPECT_EQ(Pixel(4, 5), kWhite);
}

TEST_F(DrawingTest, BitmapScaledByTheZoomInLogicalUnits)
{
    // The report passes zoom 5: the 3 x 2 bitmap covers 1 x 1 unit; the recorder shows the copy.
    CDC recording;
    std::vector<CString> log;
    recording.SetRecorder(&log);
    // The size is the bitmap's times zoom / 10, cut to whole units: 3 * 5 / 10 = 1.5 gives width
    // 1. Zoom 30 gives 9 x 6, hence the corner (19,26).
    EXPECT_NE(DrawBitmap(&recording, kPixels, 10, 20, 5, nullptr, 0), 0);
    EXPECT_NE(DrawBitmap(&recording, kPixels, 10, 20, 30, nullptr, 0), 0);
    EXPECT_EQ(log, (std::vector<CString>{"StretchBlt (10,20,11,21) <- (0,0,3,2) 00CC0020",
                                         "StretchBlt (10,20,19,26) <- (0,0,3,2) 00CC0020"}));

    // An unknown bitmap or a null context is reported as 0, and row 0, where the copy would have
    // landed, stays white.
    EXPECT_EQ(DrawBitmap(&m_dc, 12345, 0, 0, 10, nullptr, 0), 0);
    EXPECT_EQ(DrawBitmap(nullptr, kPixels, 0, 0, 10, nullptr, 0), 0);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Pixel(x, 0), kWhite);
}

TEST(ControlPoints, SmoothCurveThroughThePolyline)
{
    struct Case {
        std::vector<CPoint> points;
        std::vector<CPoint> expected; // checked where not marked by kAny
    };
    const CPoint kAny(-9999, -9999);
    // The given points sit at indices 0, 3, 6 and so on, with two control points between
    // neighbours, so n points give 3n - 2 entries. In the rising line the control point next to an
    // end is the midpoint of its segment: (1.5, 3.5) becomes (1, 3). At the peak, x is halved to
    // each side: -3.5 becomes -3, and (-3 + 5) / 2 is 1.
    const Case cases[] = {
        // A rising line: tangents along the neighbours (computed by hand, truncated towards zero).
        {{{0, 0}, {3, 7}, {6, 8}}, {{0, 0}, {1, 3}, {0, 4}, {3, 7}, {3, 8}, {4, 7}, {6, 8}}},
        // A peak keeps a horizontal tangent, halving towards zero on the left.
        {{{-4, 0}, {-3, 10}, {5, 0}}, {{-4, 0}, kAny, {-3, 10}, {-3, 10}, {1, 10}, kAny, {5, 0}}},
        // A flat stretch counts as a trough; a valley between two peaks too.
        {{{0, 5}, {10, 5}, {20, 5}}, {{0, 5}, {5, 5}, {5, 5}, {10, 5}, {15, 5}, {15, 5}, {20, 5}}},
        {{{0, 0}, {4, 10}, {9, 3}, {14, 6}},
         {{0, 0}, kAny, {2, 10}, {4, 10}, {6, 10}, {6, 3}, {9, 3}, {11, 3}, kAny, {14, 6}}},
    };
    for (const Case& c : cases) {
        std::vector<CPoint> points = c.points;
        // The returned array belongs to the caller and is released with delete[], hence the array
        // form of unique_ptr.
        std::unique_ptr<CPoint[]> result(GetControlPoints(points.data(), int(points.size())));
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(c.expected.size(), 3 * points.size() - 2);
        for (size_t i = 0; i < c.expected.size(); ++i)
            if (c.expected[i] != kAny)
                EXPECT_EQ(result[i], c.expected[i]) << "point " << i << " of case starting at " << points[0].x;
    }
    CPoint one[] = {{1, 1}};
    // One point has no segment to curve, so the answer is null, as it is for a missing array.
    EXPECT_EQ(GetControlPoints(one, 1), nullptr);
    EXPECT_EQ(GetControlPoints(nullptr, 3), nullptr);
}
