/*
 * Exercises CDC and its helpers by drawing and then checking what came out: mapped points, pixels
 * of an in-memory image, a text log of drawing calls, or a PDF on disk. The DCTest cases share a
 * fixture that gives each test a fresh white image with a context attached, so state set on that
 * context never reaches the next test. Expected values are worked out for the image's 96 dpi,
 * except where a test sets up its own device. Drawing may be pending inside the context, so the
 * loops that scan the image directly run only after Flush.
 */
#include "ui/DC.h"

#include "support/QtApp.h"
#include "support/TempDir.h"

#include <QFile>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class DCTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    // Declared before dc so that it is destroyed after it; the attached context never outlives the
    // pixels it paints on.
    QImage image;
    CDC dc;
};

// One row of the mapping table: a logical point and the device point it must land on under the
// given mode.
struct MappingCase {
    const char* name;
    int mode;
    CSize windowExt;   // only for the scalable modes
    CSize viewportExt;
    POINT logical;
    POINT device;
};

} // namespace

// The fixed modes scale by dpi over units per inch and flip y, so 720 twips give 720*96/1440 = 48.
// Anisotropic scales each axis by viewport over window: 2048*200/4096 = 100 and 1024*-100/2048 =
// -50. Isotropic uses the smaller of the two scales for both axes but keeps each sign: extents of
// 100 and -400 over 100 give 1 and -4, so y is scaled by -1.
TEST_F(DCTest, MappingModesMapLogicalToDevicePoints)
{
    // The image reports 96 dpi. Expected device points worked out by hand.
    const MappingCase cases[] = {
        {"text", MM_TEXT, {}, {}, {13, -7}, {13, -7}},
        {"lometric 1 inch", MM_LOMETRIC, {}, {}, {254, -254}, {96, 96}},
        {"lometric rounds half away", MM_LOMETRIC, {}, {}, {4, -4}, {2, 2}},   // 4*96/254 = 1.51
        {"himetric", MM_HIMETRIC, {}, {}, {2540, -1270}, {96, 48}},
        {"twips", MM_TWIPS, {}, {}, {720, -1440}, {48, 96}},
        {"anisotropic stretch", MM_ANISOTROPIC, {4096, 2048}, {200, -100}, {2048, 1024}, {100, -50}},
        {"isotropic shrinks y", MM_ISOTROPIC, {100, 100}, {200, 100}, {50, 50}, {50, 50}},
        {"isotropic keeps sign", MM_ISOTROPIC, {100, 100}, {100, -400}, {50, 50}, {50, -50}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each row keeps the extents of one case from leaking into the next.
        CDC local;
        local.AttachImage(&image);
        local.SetMapMode(c.mode);
        if (c.mode == MM_ISOTROPIC || c.mode == MM_ANISOTROPIC) {
            // The mode comes first and the window extent before the viewport extent, the order
            // Win32 requires for isotropic mapping.
            local.SetWindowExt(c.windowExt);
            local.SetViewportExt(c.viewportExt);
        }
        POINT p = c.logical;
        local.LPtoDP(&p);
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
    }
}

TEST_F(DCTest, OriginsShiftTheMapping)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(20, 20);
    dc.SetWindowOrg(5, 5);
    dc.SetViewportOrg(100, 50);
    // Device = (logical - window origin) * scale + viewport origin: (10-5)*2+100 = 110 and
    // (0-5)*2+50 = 40. DPtoLP must undo this exactly.
    POINT p{10, 0};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 40);
    dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);
}

TEST_F(DCTest, LineLeavesOutItsLastPixel)
{
    dc.MoveTo(10, 10);
    dc.LineTo(20, 10);
    EXPECT_EQ(dc.GetPixel(10, 10), kBlack);
    EXPECT_EQ(dc.GetPixel(19, 10), kBlack);
    EXPECT_EQ(dc.GetPixel(20, 10), kWhite);
    // The current position still moves to the end point that was not painted, so a following
    // LineTo starts there without a gap.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(20, 10));

    dc.MoveTo(30, 30);
    dc.LineTo(30, 40);
    EXPECT_EQ(dc.GetPixel(30, 39), kBlack);
    EXPECT_EQ(dc.GetPixel(30, 40), kWhite);
}

TEST_F(DCTest, RectangleFramesWithPenAndFillsWithBrush)
{
    CBrush red(RGB(255, 0, 0));
    dc.SelectObject(&red);
    dc.Rectangle(10, 10, 20, 30);
    EXPECT_EQ(dc.GetPixel(10, 10), kBlack);  // frame
    EXPECT_EQ(dc.GetPixel(19, 29), kBlack);  // last pixel inside the rectangle
    EXPECT_EQ(dc.GetPixel(20, 30), kWhite);  // right and bottom edges outside
    EXPECT_EQ(dc.GetPixel(15, 20), RGB(255, 0, 0));

    // The red brush is still selected, so only the fill is drawn; it covers x 50 to 58 and y 10 to
    // 18.
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(50, 10, 60, 20);
    EXPECT_EQ(dc.GetPixel(50, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(58, 18), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(59, 19), kWhite); // without a pen one pixel less is filled
}

TEST_F(DCTest, InversionTwiceRestoresThePicture)
{
    CBrush blue(RGB(0, 0, 255));
    RECT fill{0, 0, 50, 50};
    dc.FillRect(&fill, &blue);
    QImage before = image.copy();
    // The band overlaps both the blue square and white paper, so one inversion must show yellow at
    // x 30 and black at x 100.
    RECT band{20, 0, 120, 100};
    dc.InvertRect(&band);
    EXPECT_EQ(dc.GetPixel(30, 10), RGB(255, 255, 0));
    EXPECT_EQ(dc.GetPixel(100, 10), kBlack);
    dc.InvertRect(&band);
    RECT focus{5, 5, 40, 40};
    dc.DrawFocusRect(&focus);
    dc.DrawFocusRect(&focus);
    dc.Flush();
    // The mask drops the top byte, which carries no colour in Format_RGB32.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, before.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(DCTest, XorPenDrawnTwiceDisappears)
{
    // With the default black pen this computes not(dst xor 0): white turns black on the first pass
    // and white again on the second. The midpoint of this slanted line, (75,55), is checked at the
    // end.
    dc.SetROP2(R2_NOTXORPEN);
    for (int i = 0; i < 2; ++i) {
        dc.MoveTo(0, 50);
        dc.LineTo(150, 60);
    }
    dc.SetROP2(R2_XORPEN);
    // Plain xor with black would change nothing, so a white pen is needed: white xor white is
    // black, and a second pass gives white back.
    CPen white(PS_SOLID, 0, kWhite);
    dc.SelectObject(&white);
    dc.MoveTo(0, 20);
    dc.LineTo(100, 20);
    EXPECT_EQ(dc.GetPixel(50, 20), kBlack);
    dc.MoveTo(0, 20);
    dc.LineTo(100, 20);
    EXPECT_EQ(dc.GetPixel(50, 20), kWhite);
    EXPECT_EQ(dc.GetPixel(75, 55), kWhite);
}

TEST_F(DCTest, RecorderLogsDeviceCoordinates)
{
    std::vector<CString> log;
    CDC rec;
    // At 254 dpi a lometric unit of 0.1 mm is exactly one pixel, so logged coordinates equal the
    // logical ones with y negated.
    rec.SetVirtualDevice(CSize(800, 600), 254); // 10 pixels per millimetre
    rec.SetRecorder(&log);
    rec.SetMapMode(MM_LOMETRIC);
    rec.MoveTo(0, 0);
    rec.LineTo(100, -50);
    rec.Rectangle(10, -10, 30, -40);
    rec.TextOut(20, -20, "VO2");
    // MoveTo adds no entry; its point shows up as the start of the LineTo. The assertion stops the
    // test before a short log could be indexed out of range.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "LineTo (0,0)-(100,50)");
    EXPECT_EQ(log[1], "Rectangle (10,10,30,40)");
    EXPECT_EQ(log[2], "TextOut (20,20) \"VO2\"");
}

TEST_F(DCTest, FontHeightRule)
{
    CFont character, cell;
    character.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    cell.CreateFont(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(dc.FontPixelSize(character.m_lf), 40);

    TEXTMETRIC byChar, byCell;
    dc.SelectObject(&character);
    dc.GetTextMetrics(&byChar);
    dc.SelectObject(&cell);
    dc.GetTextMetrics(&byCell);
    // A negative height is the em size: the cell is taller by the internal leading.
    EXPECT_GT(byChar.tmHeight, 40);
    EXPECT_NEAR(byCell.tmHeight, 40, 1);
    EXPECT_LT(byCell.tmHeight, byChar.tmHeight);
}

TEST_F(DCTest, TextAlignmentPlacesTheTextAroundTheReferencePoint)
{
    CFont font;
    font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    CSize extent = dc.GetTextExtent("WWW");
    EXPECT_GT(extent.cx, 30);
    dc.TextOut(150, 80, "WWW");
    dc.Flush();
    // The start values lie outside the image, so the first non-white pixel replaces all four and
    // the loop ends with the bounding box of the ink.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // The reference point is the right bottom corner of the text, so ink must stay left of x 150
    // and above y 80. The left bound allows one pixel of overhang.
    EXPECT_LT(maxX, 150);
    EXPECT_GE(minX, 150 - extent.cx - 1);
    EXPECT_LT(maxY, 80);
    EXPECT_GE(minY, 80 - extent.cy);
}

TEST_F(DCTest, OpaqueTextFillsItsCellWithTheBackgroundColour)
{
    CFont font;
    font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    dc.SelectObject(&font);
    dc.SetBkColor(RGB(0, 255, 0));
    dc.TextOut(10, 10, ". .");
    CSize extent = dc.GetTextExtent(". .");
    // This point lies in the gap between the dots, near the top of the cell, where only the
    // background fill can have coloured it.
    EXPECT_EQ(dc.GetPixel(10 + extent.cx / 2, 11), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(10 + extent.cx + 1, 11), kWhite);
}

TEST_F(DCTest, SaveAndRestoreBringBackMappingAndObjects)
{
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    int saved = dc.SaveDC();
    dc.SelectObject(&red);
    dc.SetMapMode(MM_LOMETRIC);
    // About 4 by 4 pixels at 96 dpi (10*96/254 = 3.8), so the line drawn after the restore would
    // vanish if this clip survived.
    dc.IntersectClipRect(0, 0, 10, -10);
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_NE(dc.GetCurrentPen(), &red);
    dc.MoveTo(50, 50);
    dc.LineTo(60, 50); // not clipped any more
    EXPECT_EQ(dc.GetPixel(55, 50), kBlack);
    // The first restore used up the saved level, so the same number is no longer valid.
    EXPECT_FALSE(dc.RestoreDC(saved));
}

TEST_F(DCTest, ClippingKeepsDrawingInside)
{
    dc.IntersectClipRect(0, 0, 50, 50);
    CBrush black(kBlack);
    RECT all{0, 0, 200, 100};
    dc.FillRect(&all, &black);
    EXPECT_EQ(dc.GetPixel(49, 49), kBlack);
    EXPECT_EQ(dc.GetPixel(50, 10), kWhite);
    RECT box;
    dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 0, 50, 50));
}

TEST_F(DCTest, BlockTransfersFromAMemoryContext)
{
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 20, 20));
    CBitmap* old = mem.SelectObject(&bitmap);
    // A new memory context starts without a bitmap here, so the first selection has nothing to
    // hand back.
    EXPECT_EQ(old, nullptr);
    mem.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
    mem.SetPixel(5, 5, RGB(0, 0, 255));
    dc.BitBlt(100, 50, 20, 20, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(dc.GetPixel(100, 50), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(105, 55), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(120, 70), kWhite);
    dc.BitBlt(100, 50, 20, 20, &mem, 0, 0, SRCINVERT);
    EXPECT_EQ(dc.GetPixel(100, 50), kBlack); // red xor red
    dc.StretchBlt(0, 0, 40, 40, &mem, 0, 0, 20, 20, SRCCOPY);
    // Doubling the size spreads source pixel (5,5) over destination pixels 10 and 11 on both axes.
    EXPECT_EQ(dc.GetPixel(11, 11), RGB(0, 0, 255));
}

TEST_F(DCTest, DrawTextCalculatesAndAligns)
{
    CFont font;
    font.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
    dc.SelectObject(&font);
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT only measures: it writes the text size into the rectangle and draws nothing. As
    // the top is 0, the returned height equals the bottom.
    int h = dc.DrawText("Load [W]", &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, calc.bottom);
    EXPECT_EQ(calc.right, dc.GetTextExtent("Load [W]").cx);
    RECT box{0, 0, 200, 100};
    dc.SetBkMode(TRANSPARENT);
    // The doubled ampersand stands for one literal character, so a very short text is centred
    // around x 100 and the left quarter must stay white.
    dc.DrawText("&&x", &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.Flush();
    bool anyLeftQuarter = false;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            anyLeftQuarter |= (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_FALSE(anyLeftQuarter);
}

TEST(SymbolFaceTest, LatinCodesShowGreekLetters)
{
    EXPECT_EQ(SymbolFaceText("abgD"), QString::fromUtf8("αβγΔ"));
    // Characters without a Greek counterpart, such as the apostrophe and the digit, pass through;
    // the O becomes a Greek omicron that merely looks Latin.
    EXPECT_EQ(SymbolFaceText("V'O2"), QString::fromUtf8("ς'Ο2"));
    EXPECT_EQ(HostFontFamily("Arial"), "Liberation Sans");
    // The lower-case spelling checks that the lookup ignores case.
    EXPECT_EQ(HostFontFamily("times new roman"), "Liberation Serif");
    EXPECT_EQ(HostFontFamily("Courier New"), "Liberation Mono");
}

TEST(PdfTargetTest, DrawsPagesIntoAPdf)
{
    EnsureQtApplication();
    TempDir dir;
    QString path = QString::fromStdString(dir.file("page.pdf"));
    {
        // The inner block ends the context first and then the writer, which completes the PDF; the
        // file is opened only after that.
        QPdfWriter writer(path);
        writer.setResolution(300);
        CDC dc;
        ASSERT_TRUE(dc.AttachDevice(&writer, true));
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
        dc.SetMapMode(MM_LOMETRIC);
        dc.TextOut(100, -100, "Report");
        dc.Rectangle(100, -200, 1000, -600);
        dc.Flush();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    EXPECT_GT(file.size(), 500);
}
