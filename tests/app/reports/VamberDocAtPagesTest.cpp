// The threshold pages of a generated test: where the chosen plots of the nine-plot and extra-plot
// pages stand, their titles, the AT views page with its captions and the values at the AT, and the
// threshold plots' boxes on paper.
#include "../documents/PrintedPage.h"
#include "ReportPageFixture.h"

#include "measure/rows/ChartData.h"
#include "measure/rows/OnLineParam.h"

#include "../../../resources/Vamber/resource.h"

#include <cmath>

using Box = CVamberDoc::ReportBox;

// A box as the failure messages show it.
void PrintTo(const Box& b, std::ostream* out)
{
    *out << "{" << b.plot << ", " << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

namespace {

class AtPagesTest : public ReportPageFixture {};

} // namespace

TEST(AtPlotBoxes, NinePlotsInRowsOfThree)
{
    // Portrait: body 827 wide below the title at 180: gaps of (827 - 600) / 4 = 56, plots of 200.
    const std::vector<Box> portrait = CVamberDoc::NinePlotBoxes("11111111100000000000", CRect(0, 180, 827, 1129), true);
    std::vector<Box> expected;
    for (int i = 0; i < 9; ++i)
        expected.push_back({i, 56 + (i % 3) * 256, 190 + (i / 3) * 210, 200, 200});
    EXPECT_EQ(expected, portrait);
    // Landscape: a third of the body's height less 25 each; gaps of (1169 - 600) / 4 = 142.
    const std::vector<Box> landscape = CVamberDoc::NinePlotBoxes("00111111111000000000", CRect(0, 180, 1169, 787), false);
    const int h = 607 / 3 - 25;
    ASSERT_EQ(9u, landscape.size());
    EXPECT_EQ((Box{2, 142, 190, 200, h}), landscape[0]);
    EXPECT_EQ((Box{6, 484, 190 + h + 10, 200, h}), landscape[4]);
    EXPECT_EQ((Box{10, 826, 190 + 2 * (h + 10), 200, h}), landscape[8]);
    EXPECT_LE(landscape[8].y + h, 787) << "three rows fit";
    // A tenth plot starts a fourth row; characters past the list choose nothing.
    const std::vector<Box> ten = CVamberDoc::NinePlotBoxes("1111111111000000000011", CRect(0, 180, 827, 1129), true);
    ASSERT_EQ(10u, ten.size());
    EXPECT_EQ((Box{9, 56, 190 + 3 * 210, 200, 200}), ten[9]);
}

TEST(AtPlotBoxes, ExtraPlotsOneUnderTheOther)
{
    const CRect body(0, 180, 827, 1129);
    // Two plots: each half the body less 25, 600 wide and centred.
    EXPECT_EQ(2, CVamberDoc::ExtraPlotCount("11000000000000000000"));
    const int h2 = 949 / 2 - 25;
    EXPECT_EQ((std::vector<Box>{{0, 113, 190, 600, h2}, {1, 113, 190 + h2 + 25, 600, h2}}),
              CVamberDoc::ExtraPlotBoxes("11000000000000000000", body));
    // A '1' past the 19th raises the count, and so shrinks the slots, without another plot.
    EXPECT_EQ(3, CVamberDoc::ExtraPlotCount("0100100000000000000001"));
    const int h3 = 949 / 3 - 25;
    EXPECT_EQ((std::vector<Box>{{1, 113, 190, 600, h3}, {4, 113, 190 + h3 + 25, 600, h3}}),
              CVamberDoc::ExtraPlotBoxes("0100100000000000000001", body));
    EXPECT_TRUE(CVamberDoc::ExtraPlotBoxes("0000000000000000000", body).empty());
}

TEST_F(AtPagesTest, TitlesMoveTheBodyDown)
{
    Generate(false);
    App().m_strExtraPlotATConfig = "11000000000000000000";
    int top = 0;
    std::vector<PrintedText> texts = Record([&](CDC& dc, CPrintInfo& info) { doc->PrintAtPlotPage(&dc, &info); }, true, 130, &top);
    EXPECT_EQ(CString("Report AT - 9 plot view"), At(texts, 30, 130));
    EXPECT_EQ(180, top);
    texts = Record([&](CDC& dc, CPrintInfo& info) { doc->PrintExtraAtPlotPage(&dc, &info); }, true, 130, &top);
    EXPECT_EQ(CString("Report AT - 2 plot view"), At(texts, 30, 130));
    EXPECT_EQ(CString("Font 25 700 0 0 Times New Roman"), Find(texts, "Report AT - 2 plot view").font);
    EXPECT_EQ(180, top);
}

TEST_F(AtPagesTest, ViewsPageWithTheValuesAtTheAT)
{
    Generate();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwAT);
    int top = 0;
    const std::vector<PrintedText> texts = Record([&](CDC& dc, CPrintInfo& info) { doc->PrintAtViews(&dc, &info); }, true, 130, &top);
    EXPECT_EQ(Text(IDS_AT_VIEWS_TITLE), At(texts, 30, 130));
    EXPECT_EQ(160, top);
    const int y1 = 170;
    // Captions right- and bottom-aligned at the charts' right edge, above each chart.
    EXPECT_EQ(Text(IDS_AT_VSLOPE_CAPTION), At(texts, 430, y1));
    EXPECT_EQ(Text(IDS_AT_DUAL_CRITERIA_CAPTION), At(texts, 430, y1 + 400 + 25));

    const CRecord& at = doc->m_pFullBreathMap->GetATRecord();
    double peak[ONLINE_PARAM_COUNT];
    doc->GetExerciseMaxima(peak, ONLINE_PARAM_COUNT);
    CString text;
    text.Format("%.2f", 100 * at.GetParamValue(CVamberDoc::P_VO2) / peak[CVamberDoc::P_VO2]);
    EXPECT_EQ(text, At(texts, 580, y1 + 30));
    text.Format("%.2f", 100 * at.GetParamValue(CVamberDoc::P_VO2) / doc->m_predictParams.FindValue("VO2"));
    EXPECT_EQ(text, At(texts, 580, y1 + 50));
    EXPECT_EQ(CString("40 - 60 %"), At(texts, 645, y1 + 30));
    EXPECT_EQ(CString("40 - 60 %"), At(texts, 645, y1 + 50));

    // The table: one decimal for every value, HR % Max whole.
    EXPECT_EQ(CString("PARAMETERS"), At(texts, 450, y1 + 70));
    EXPECT_EQ(CString("METABOLIC"), At(texts, 450, y1 + 110));
    EXPECT_EQ(CString("CARDIOVASCULAR"), At(texts, 450, y1 + 440));
    struct Line {
        int dy, param;
    };
    for (const Line& l : {Line{130, 19}, Line{170, 14}, Line{210, 7}, Line{260, 6}, Line{410, 31}, Line{480, 4}}) {
        const COnLineParam param(l.param);
        EXPECT_EQ(param.GetName(), At(texts, 450, y1 + l.dy));
        EXPECT_EQ(param.GetUnit(), At(texts, 530, y1 + l.dy));
        text.Format("%.1f", at.GetParamValue(l.param));
        EXPECT_EQ(text, At(texts, 650, y1 + l.dy)) << l.param;
    }
    EXPECT_EQ(Text(IDS_AT_TABLE_HR_MAX), At(texts, 450, y1 + 500));
    text.Format("%.0f", 100 * at.GetParamValue(CVamberDoc::P_HR) / peak[CVamberDoc::P_HR]);
    EXPECT_EQ(text, At(texts, 650, y1 + 500));
    EXPECT_EQ(-1, At(texts, 650, y1 + 500).Find('.'));
}

TEST_F(AtPagesTest, ViewsPageWithoutAnATPrintsNoValues)
{
    Generate(false);
    const std::vector<PrintedText> texts =
        Record([&](CDC& dc, CPrintInfo& info) { doc->PrintAtViews(&dc, &info); }, false, 130);
    EXPECT_EQ(Text(IDS_AT_VIEWS_NO_AT), At(texts, 30, 130));
    // Landscape: each chart half the body less 50.
    const int hc = (787 - 130) / 2 - 50;
    EXPECT_EQ(Text(IDS_AT_DUAL_CRITERIA_CAPTION), At(texts, 430, 170 + hc + 25));
    EXPECT_FALSE(Has(texts, "PARAMETERS"));
    EXPECT_FALSE(Has(texts, "40 - 60 %"));
}

TEST_F(AtPagesTest, AnATValueNotMeasuredPrintsTheMissingMarkAndNoShareOfIt)
{
    Generate();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwAT);
    CRecord& at = doc->m_pFullBreathMap->GetATRecord();
    at[CVamberDoc::P_VO2] = NO_VALUE;
    at[CVamberDoc::P_HR] = 0; // no heart rate taken
    at[15] = std::nan("");
    const std::vector<PrintedText> texts = Record([&](CDC& dc, CPrintInfo& info) { doc->PrintAtViews(&dc, &info); });
    const int y1 = 170;
    EXPECT_EQ(CString("----"), At(texts, 580, y1 + 30)) << "% Max VO2";
    EXPECT_EQ(CString("----"), At(texts, 580, y1 + 50)) << "% Predicted VO2";
    EXPECT_EQ(CString("----"), At(texts, 650, y1 + 170)) << "VO2";
    EXPECT_EQ(CString("----"), At(texts, 650, y1 + 190)) << "VCO2";
    EXPECT_EQ(CString("----"), At(texts, 650, y1 + 500)) << "HR % Max";
    CString text;
    text.Format("%.1f", at.GetParamValue(6));
    EXPECT_EQ(text, At(texts, 650, y1 + 260)) << "VE was measured";
}

TEST_F(AtPagesTest, ViewsPagePdfReadsBack)
{
    Generate();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwAT);
    ASSERT_TRUE(Pdf("at-views-portrait.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintAtViews(&dc, &info); }));
    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    const auto find = [&](const std::string& text) {
        for (const PdfWord& w : *words)
            if (w.text == text)
                return w;
        return PdfWord{"", -1, -1, -1, -1};
    };
    // The groups and the parameter names in one column 420 units right of the title.
    const PdfWord title = find("Determine"), metabolic = find("METABOLIC"), watt = find("WATT");
    ASSERT_NE(-1, metabolic.xMin);
    EXPECT_NEAR(420, metabolic.xMin - title.xMin, 1.5);
    EXPECT_NEAR(metabolic.xMin, watt.xMin, 1);
    EXPECT_NEAR(20, watt.yMin - metabolic.yMin, 0.5);
    // "% Predicted VO2" follows "% Max VO2" at the table's line pitch, clear of the heading below.
    PdfWord maxVo2 = find("Max");
    for (const PdfWord& w : *words)
        if (w.text == "Max" && w.yMin < maxVo2.yMin)
            maxVo2 = w;
    const PdfWord predicted = find("Predicted"), parameters = find("PARAMETERS");
    EXPECT_NEAR(watt.yMin - metabolic.yMin, predicted.yMin - maxVo2.yMin, 0.5);
    EXPECT_LT(predicted.yMax, parameters.yMin);
    // The V-slope caption ends at the chart's right edge, 400 right of the title's start.
    const PdfWord vSlope = find("V-Slope");
    PdfWord captionEnd{"", -1, -1, -1, -1};
    for (const PdfWord& w : *words)
        if (w.text == "AT" && std::abs(w.yMin - vSlope.yMin) < 1 && w.xMin > vSlope.xMin)
            captionEnd = w;
    EXPECT_NEAR(400, captionEnd.xMax - title.xMin, 1.5);
}

TEST_F(AtPagesTest, NinePlotPagePdfHoldsItsPlots)
{
    Generate();
    App().m_str9PlotATConfig = "11111111100000000000";
    ASSERT_TRUE(Pdf("at-nine-plots-portrait.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintAtPlotPage(&dc, &info); }));
    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    // Each plot names its X parameter; plot 0 is the O2 uptake over the load.
    int watt = 0;
    for (const PdfWord& w : *words)
        watt += w.text == "WATT";
    EXPECT_GE(watt, 1);
}

// ------------------------------------------------------------------------------ threshold boxes

namespace {

// A report box in page units.
struct PageBox {
    int x, y, w, h;
};

bool Inked(QRgb pixel) { return qGray(pixel) < 160; }

// The first inked pixel of the image outside the box with its frame and shadow (one unit around,
// three at the right and the bottom), at 'dpi' with 100 units per inch; (-1, -1) when none is.
std::pair<int, int> InkOutside(const QImage& image, PageBox b, int dpi)
{
    const QRect allowed(QPoint((b.x - 1) * dpi / 100, (b.y - 1) * dpi / 100),
                        QPoint((b.x + b.w + 3) * dpi / 100, (b.y + b.h + 3) * dpi / 100));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!allowed.contains(x, y) && Inked(image.pixel(x, y)))
                return {x, y};
    return {-1, -1};
}

// The inked pixels within the box.
int InkInside(const QImage& image, PageBox b, int dpi)
{
    int ink = 0;
    for (int y = b.y * dpi / 100; y < (b.y + b.h) * dpi / 100; ++y)
        for (int x = b.x * dpi / 100; x < (b.x + b.w) * dpi / 100; ++x)
            ink += Inked(image.pixel(x, y));
    return ink;
}

// The height in pixels of the lowest line of text at the box's left edge: the X parameter's name
// that every chart writes in its bottom-left corner. Only a strip 0.04 inch wide is read, left of
// the Y axis' labels.
int NameHeightAtBottomLeft(const QImage& image, PageBox b, int dpi)
{
    const int left = b.x * dpi / 100 + 1, right = left + 4 * dpi / 100;
    const int bottom = (b.y + b.h) * dpi / 100 - 1, top = bottom - 20 * dpi / 100;
    const auto inkedRow = [&](int y) {
        for (int x = left; x < right; ++x)
            if (Inked(image.pixel(x, y)))
                return true;
        return false;
    };
    int y = bottom;
    while (y > top && !inkedRow(y))
        --y;
    const int lowest = y;
    while (y > top && inkedRow(y))
        --y;
    return lowest - y;
}

} // namespace

TEST_F(AtPagesTest, ThresholdPlotsStayInTheirBoxesWhenTheDataLeaveTheAxes)
{
    Generate();
    // Axes far narrower than the test: the O2 uptake reaches past 3 l/min, the rest past both ends.
    CChartData& data = doc->m_chartData;
    data.SetParamRange(0.0, 1.0, CVamberDoc::P_VO2);
    for (int p : {4, 16, 22, 23, 30, 31})
        data.SetParamRange(25.0, 30.0, p);
    const PageBox box{100, 100, 400, 300};
    struct Case {
        const char* name;
        std::function<void(CDC&)> print;
    };
    const Case cases[] = {
        {"vslope-box.png", [&](CDC& dc) { doc->PrintVSlopeChart(&dc, box.x, box.y, box.w, box.h); }},
        {"dual-criteria-box.png",
         [&](CDC& dc) { doc->PrintAtPlot(&dc, 14, 22, 23, 30, 31, box.x, box.y, box.w, box.h, TRUE, TRUE); }},
        {"hr-plot-box.png", [&](CDC& dc) { doc->PrintAtPlot(&dc, 14, 4, 16, -1, -1, box.x, box.y, box.w, box.h, TRUE, FALSE); }},
    };
    for (const Case& c : cases) {
        const QImage page = PrintedPage(CSize(600, 500), c.print, c.name, 200);
        ASSERT_FALSE(page.isNull()) << c.name;
        EXPECT_GT(InkInside(page, box, 200), 5000) << c.name << ": the chart is drawn";
        EXPECT_EQ((std::pair{-1, -1}), InkOutside(page, box, 200)) << c.name;
    }
}

TEST_F(AtPagesTest, ChartTextKeepsItsSizeOnPaperAtAnyResolution)
{
    Generate();
    const PageBox box{100, 100, 400, 300};
    const auto heightAt = [&](int dpi) {
        const std::string name = "vslope-" + std::to_string(dpi) + "dpi.png";
        const QImage page = PrintedPage(
            CSize(600, 500), [&](CDC& dc) { doc->PrintVSlopeChart(&dc, box.x, box.y, box.w, box.h); }, name.c_str(), dpi);
        return NameHeightAtBottomLeft(page, box, dpi);
    };
    const int at300 = heightAt(300), at600 = heightAt(600);
    // The name's capitals are about 0.04 inch tall: 12 pixels at 300 dpi.
    EXPECT_GE(at300, 8);
    EXPECT_NEAR(at300, at600 / 2.0, 1.0) << "pixels at 300 dpi against half the pixels at 600 dpi";
}

TEST_F(AtPagesTest, LoadChartKeepsItsPhaseBandBelowItsBox)
{
    Generate();
    const PageBox box{100, 100, 400, 150};
    const QImage page = PrintedPage(
        CSize(600, 400), [&](CDC& dc) { doc->PrintLoadChart(&dc, box.x, box.y, box.w, box.h); }, "load-chart-box.png", 200);
    ASSERT_FALSE(page.isNull());
    // The band stands under the box, a fifth of the plot high: clipped to itself, not to the box.
    const PageBox band{box.x, box.y + box.h + 4, box.w, box.h / 5};
    EXPECT_GT(InkInside(page, band, 200), 200);
    const PageBox boxAndBand{box.x, box.y, box.w, box.h + 4 + box.h / 5};
    EXPECT_EQ((std::pair{-1, -1}), InkOutside(page, boxAndBand, 200));
}
