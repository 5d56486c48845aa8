// A generated exercise test in the four chart panes: each pane drawn as the screen shows it and all
// four on an A4 PDF page as report boxes. The pictures are kept beside the build to be looked at.
#include "ChartFixture.h"

#include "measure/rows/Sample.h"

#include "support/UiPump.h"

#include "BreathGenerator.h"
#include "GeneratedBreaths.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QWidget>

#include <filesystem>

namespace {

std::string OutputFile(const std::string& name)
{
#ifdef VAMBER_TEST_OUTPUT_DIR
    return std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name;
#else
    return name;
#endif
}

// The share of a region's pixels that have exactly the colour.
double Share(const QImage& image, const QRect& region, QRgb colour)
{
    int hits = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            hits += image.pixel(x, y) == colour;
    return double(hits) / (region.width() * region.height());
}

} // namespace

class ChartPicturesTest : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        if (HasFailure())
            return;
        CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{}, CGeneratedBreaths::kDefaultNoise, 5);
        m_doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
        for (const SimBreath& breath : generator.Generate()) {
            double record[SimBreath::RecordSize];
            breath.ToRecord(record);
            CSample sample(record);
            // The ergometer's load goes with the breaths, as the acquisition writes it.
            m_doc->m_pFullBreathMap->SetErgometerState(WORD(breath.load), 60.0, 0.0);
            m_doc->m_pFullBreathMap->AddSample(sample);
        }
        App().m_nState = VS_TEST_OPEN | VS_RESULTS; // a finished test, scaled to all of it
        m_doc->RebuildChartData();
        Choose(Pane<CViewChart1>(), {4, 14, 15});  // HR, VO2, VCO2
        Choose(Pane<CViewChart2>(), {3, 6});       // BF, VE
        Choose(Pane<CViewChart3>(), {19});         // the load
        Choose(Pane<CViewChart4>(), {7, 22, 23});  // RER, EQO2, EQCO2
        Pane<CViewChart2>()->m_dwStyle |= CHS_GRID;
        Pane<CViewChart4>()->m_crBackground = 0xFFFFFF;
        Pane<CViewChart4>()->m_bLightBkGnd = TRUE;
    }

    std::vector<CViewChart*> Panes() const
    {
        return {Pane<CViewChart1>(), Pane<CViewChart2>(), Pane<CViewChart3>(), Pane<CViewChart4>()};
    }
};

TEST_F(ChartPicturesTest, AGeneratedTestShowsItsCurvesOnTheScreen)
{
    ASSERT_GT(m_doc->m_chartData.GetRecordCount(), 100);
    int pane = 1;
    for (CViewChart* chart : Panes()) {
        const QImage image = Screen(chart);
        image.save(QString::fromStdString(OutputFile("chart-pane" + std::to_string(pane) + ".png")));
        const QRect plot(chart->m_rcPlotD.left, chart->m_rcPlotD.top, chart->m_rcPlotD.Width(),
                         chart->m_rcPlotD.Height());
        // Every curve leaves a trace in the plot.
        for (int j = 0; j < chart->GetParamCount(); ++j)
            EXPECT_GT(Share(image, plot, Rgb(chart->CurveColour(j))), 0.0005) << "pane " << pane << " curve " << j;
        ++pane;
    }
}

TEST_F(ChartPicturesTest, TheFourPanesPrintOnAPdfPage)
{
    const std::string path = OutputFile("chart-page.pdf");
    App().m_nPrintColor = 1;
    {
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        CDC dc;
        ASSERT_TRUE(dc.AttachDevice(&writer, true));
        ASSERT_GT(dc.StartDoc("charts"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        // Four boxes of 6 x 2.6 inches, one under the other, as a chart page holds them.
        for (int i = 0; i < 4; ++i)
            DrawOnPaper(Panes()[size_t(i)], dc, CPoint(300, 150 + i * 840), CSize(1800, 780), 300);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 5000u);

    // The same page as the print preview renders it: curves inside each box.
    std::vector<QImage> pages;
    CDC preview;
    ASSERT_TRUE(preview.AttachPages(&pages, CSize(2480, 3508), 300));
    preview.StartDoc("charts");
    preview.StartPage();
    for (int i = 0; i < 4; ++i)
        DrawOnPaper(Panes()[size_t(i)], preview, CPoint(300, 150 + i * 840), CSize(1800, 780), 300);
    preview.EndPage();
    preview.EndDoc();
    ASSERT_EQ(1u, pages.size());
    pages[0].save(QString::fromStdString(OutputFile("chart-preview.png")));
    for (int i = 0; i < 4; ++i) {
        CViewChart* chart = Panes()[size_t(i)];
        const QRect plot(chart->m_rcPlotD.left, chart->m_rcPlotD.top, chart->m_rcPlotD.Width(),
                         chart->m_rcPlotD.Height());
        EXPECT_TRUE(QRect(300, 150 + i * 840, 1800, 780).contains(plot)) << i;
        // The second curve's colour (black is also the frame's), inside the frame.
        const int j = chart->GetParamCount() > 1 ? 1 : 0;
        EXPECT_GT(Share(pages[0], plot.adjusted(8, 8, -8, -8), Rgb(chart->CurveColour(j))), 0.001) << "box " << i;
    }
}

TEST_F(ChartPicturesTest, TheTestWindowShowsTheFourPanesWithTheirCurves)
{
    m_main->MoveWindow(0, 0, 1600, 1000);
    m_doc->ArrangeViews();
    for (CViewChart* chart : Panes())
        chart->Invalidate();
    UiPump::Pump();
    m_main->GetWidget()->grab().toImage().save(QString::fromStdString(OutputFile("chart-window.png")));
    int pane = 1;
    for (CViewChart* chart : Panes()) {
        chart->UpdateWindow();
        CRect client;
        chart->GetClientRect(&client);
        ASSERT_GT(client.Width(), 100) << pane;
        ASSERT_GT(client.Height(), 50) << pane;
        // The window's own picture holds the first curve in its plot.
        const QImage& shown = chart->BackingImage();
        const QRect plot(client.Width() / 8, client.Height() / 8, client.Width() * 3 / 4, client.Height() * 3 / 4);
        EXPECT_GT(Share(shown, plot, Rgb(chart->CurveColour(0))), 0.0005) << "pane " << pane;
        ++pane;
    }
}
