// Pictures of the online, cardiac-output and flow-volume charts, kept beside the build to be looked
// at: a live window filled by the incremental steps, the history view with its scroll bar in the
// test window, the CO chart in its own window, and the flow-volume chart over the patient's
// results file.
#include "OnLineChartFixture.h"

#include "views/ViewChartCO.h"

#include "../../../resources/Vamber/resource.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

int CountColour(const QImage& image, const CRect& area, COLORREF colour)
{
    int hits = 0;
    for (int y = std::max(0, int(area.top)); y < std::min(image.height(), int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(image.width(), int(area.right)); ++x)
            hits += image.pixel(x, y) == Rgb(colour);
    return hits;
}

// A finished test of five minutes' breathing, flow and volume shown 20 s a window in the test
// window at 1400 x 900, painted.
void ShowFinishedTestIn(CViewChartOnLine* chart, CVamberDoc* doc, CWnd* main, CChartOnLineData& data)
{
    theApp().m_nState = VS_TEST_OPEN | VS_RESULTS;
    AddBreathing(data, 0.0, 300.0);
    chart->SetChannelString("1100");
    chart->m_dTimeWindow = 20.0;
    main->MoveWindow(0, 0, 1400, 900);
    doc->ArrangeViews();
    chart->Invalidate();
    UiPump::Pump();
    chart->UpdateWindow();
}

} // namespace

TEST_F(OnLineChartTest, TheLiveWindowShowsEveryChannel)
{
    m_chart->SetChannelString("1111");
    m_chart->m_dTimeWindow = 30.0;
    AddBreathing(Data(), 0.0, 20.0);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    const QImage image = Screen(m_chart);
    image.save(QString::fromStdString(PictureFile("online-live.png")));
    for (int p = 0; p < 4; ++p)
        EXPECT_GT(CountColour(image, m_chart->m_rcPlotD, m_chart->CurveColour(p)), 200) << p;
}

TEST_F(OnLineChartTest, AFinishedTestPagesThroughItsSamplesWithTheScrollBar)
{
    ShowFinishedTestIn(m_chart, m_doc, m_main, Data());
    ASSERT_TRUE(m_chart->m_bScrollMode);
    m_chart->OnHScrollChart(SB_THUMBTRACK, CViewChartOnLine::ScrollLimit / 3, nullptr);
    m_chart->UpdateWindow();
    UiPump::Pump();
    const QImage image = m_chart->GetWidget()->grab().toImage();
    image.save(QString::fromStdString(PictureFile("online-history.png")));
    m_main->GetWidget()->grab().toImage().save(QString::fromStdString(PictureFile("online-window.png")));
    EXPECT_NEAR(m_chart->GetHistoryWindowStart(), 100.0, 0.1);
    CRect client;
    m_chart->GetClientRect(&client);
    EXPECT_GT(CountColour(m_chart->BackingImage(), client, m_chart->CurveColour(0)), 100);
    EXPECT_GT(CountColour(m_chart->BackingImage(), client, m_chart->CurveColour(1)), 100);
}

// The x of every pixel that differs between two images of one size.
static std::set<int> ChangedColumns(const QImage& a, const QImage& b, int& changed)
{
    std::set<int> columns;
    changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                columns.insert(x);
                ++changed;
            }
    return columns;
}

// The indicator over the history view is a column one pixel wide, inverted over the plot's height
// at the mouse; moving on puts the column it leaves back; switched off, the chart is as it was.
TEST_F(OnLineChartTest, TheIndicatorIsAOnePixelColumnThatFollowsTheMouse)
{
    ShowFinishedTestIn(m_chart, m_doc, m_main, Data());
    ASSERT_TRUE(m_chart->m_bScrollMode);
    const QImage plain = m_chart->BackingImage().copy();
    m_chart->SendMessage(WM_COMMAND, ID_CHART_INDICATOR, 0);
    ASSERT_TRUE(m_chart->m_bIndicatorMode);

    const int y = m_chart->m_rcPlotD.CenterPoint().y;
    for (int x : {m_chart->SampleAreaOrigin().x + 100, m_chart->SampleAreaOrigin().x + 300}) {
        SCOPED_TRACE(x);
        m_chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        int changed = 0;
        const std::set<int> columns = ChangedColumns(plain, m_chart->BackingImage(), changed);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(*columns.begin(), x - 1, 1);
        EXPECT_EQ(changed, m_chart->m_rcPlotD.Height());
    }
    m_chart->BackingImage().save(QString::fromStdString(PictureFile("online-indicator.png")));

    m_chart->SendMessage(WM_COMMAND, ID_CHART_INDICATOR, 0);
    UiPump::Pump();
    m_chart->UpdateWindow();
    int changed = 0;
    EXPECT_TRUE(ChangedColumns(plain, m_chart->BackingImage(), changed).empty());
}

class CardiacOutputChartTest : public ChartTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        ExerciseDocTest::TearDown();
    }
    UiHooks::ModalDialogHandler m_modal;
};

TEST_F(CardiacOutputChartTest, TheRebreathingCO2InTheChartWindow)
{
    auto* doc = dynamic_cast<CDocCOTest*>(New(TEST_KIND_CARDIAC_OUTPUT));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->GetCOFrame());
    CViewChartCO* chart = nullptr;
    for (CView* view : doc->GetViews())
        if (auto* co = dynamic_cast<CViewChartCO*>(view))
            chart = co;
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetParamCount(), 1);
    chart->m_dTimeWindow = 30.0;
    AddBreathing(doc->m_pFullBreathMap->GetChartOnLineData(), 0.0, 25.0);
    chart->RequestFullRedraw();
    chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    const QImage image = Screen(chart, 620, 320);
    image.save(QString::fromStdString(PictureFile("co-chart.png")));
    EXPECT_GT(CountColour(image, chart->m_rcPlotD, chart->CurveColour(0)), 100);
    EXPECT_EQ(std::string(chart->m_curveNames[0].GetString()), "    FCO2");
}

class FlowVolumePictureTest : public FlowVolumeFixture {};

TEST_F(FlowVolumePictureTest, TheMaximalLoopWithTheBarsAndTheLastTidalLoops)
{
    WriteResults(FixtureText("totorvi.csv"));
    OpenTest();
    CViewChartFV* fv = m_fv;
    fv->m_dwStyle |= CHS_GRID;
    AddBreathing(Data(), 0.0, 40.0);
    const QImage image = Screen(fv);
    image.save(QString::fromStdString(PictureFile("flow-volume.png")));
    EXPECT_GT(CountColour(image, fv->m_rcPlotD, CViewChartFV::MaximalLoopColour), 500);
    EXPECT_GT(CountColour(image, fv->m_rcPlotD, RGB(0, 128, 0)), 50); // the newest tidal loop
    fv->m_crBackground = 0xFFFFFF;
    fv->m_bLightBkGnd = TRUE;
    Screen(fv).save(QString::fromStdString(PictureFile("flow-volume-light.png")));
}
