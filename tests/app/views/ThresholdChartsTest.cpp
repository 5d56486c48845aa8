// The three threshold charts on a generated test with phases: the threshold cursor that the mouse
// moves over the first chart and the lower charts and the table follow, the V-slope bands, the
// repaint that keeps them, RCP mode, markers, item rules and menus; pictures to look at.
#include "ThresholdChartFixture.h"

#include "measure/rows/NoValue.h"
#include "views/TableView.h"
#include "views/ViewChartAT.h"

#include "../../../resources/Vamber/resource.h"
#include "ui/ClientDC.h"
#include "ui/Menu.h"

#include <map>
#include <set>

namespace {

std::string OutputFile(const std::string& name)
{
#ifdef VAMBER_TEST_OUTPUT_DIR
    return std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name;
#else
    return name;
#endif
}

const CRect Hidden(CThresholdPointChart::HiddenCursor);

} // namespace

class ThresholdChartsTest : public ThresholdChartTest {
protected:
    void SetUp() override
    {
        ThresholdChartTest::SetUp();
        if (HasFailure())
            return;
        at1 = Pane<CViewChartAT1>();
        at2 = Pane<CViewChartAT2>();
        at3 = Pane<CViewChartAT3>();
        ASSERT_TRUE(at1 && at2 && at3);
        Choose(at1, {4, 14, 15});
        at1->m_dwStyle |= CHS_GRID;
        Paint(at1);
        ExerciseRows(first, last);
        ASSERT_GT(first, 0);
        ASSERT_GT(last, first + 100);
    }
    // The items of a chart's context menu.
    std::set<UINT> MenuItems(CViewChart* chart)
    {
        std::set<UINT> items;
        CMenu::SetTrackHook([&items](CMenu& menu) {
            const std::function<void(CMenu&)> collect = [&](CMenu& popup) {
                for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
                    if (CMenu* sub = popup.GetSubMenu(i))
                        collect(*sub);
                    else
                        items.insert(popup.GetMenuItemID(i));
                }
            };
            collect(menu);
            return 0u;
        });
        chart->SendMessage(WM_CONTEXTMENU, WPARAM(chart->GetSafeHwnd()), 0);
        CMenu::SetTrackHook(nullptr);
        return items;
    }
    bool Enabled(CViewChart* chart, UINT id, bool* checked = nullptr)
    {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(chart->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        if (checked)
            *checked = ui.m_check == 1;
        return ui.m_enabled;
    }

    CViewChartAT1* at1 = nullptr;
    CViewChartAT2* at2 = nullptr;
    CViewChartAT3* at3 = nullptr;
    int first = -1, last = -1;
};

TEST_F(ThresholdChartsTest, TheMouseOverTheFirstChartMovesTheCursorOfTheOthersWithinTheExercise)
{
    EXPECT_TRUE(at1->m_bIndicatorMode);
    // Before the first exercise row: only the first chart's own line.
    MouseMove(at1, PointAtTime(at1, RowTime(first) / 2));
    EXPECT_FALSE(at1->m_rcIndicator.IsRectEmpty());
    EXPECT_EQ(-1, at2->m_nCursorRow);
    EXPECT_EQ(Hidden, at2->m_rcCursor);
    EXPECT_EQ(-1, at3->m_nCursorRow);
    EXPECT_EQ(-1, m_doc->m_nTableSelectedRow);

    // Inside: both lower charts and the table at the document's cursor row.
    const int middle = (first + last) / 2;
    MouseMove(at1, PointAtTime(at1, RowTime(middle)));
    const int row = m_doc->m_nThresholdCursorRow;
    EXPECT_NEAR(row, middle, 3);
    EXPECT_EQ(row, at2->m_nCursorRow);
    EXPECT_EQ(row, at3->m_nCursorRow);
    EXPECT_NE(Hidden, at2->m_rcCursor);
    EXPECT_EQ(row, m_doc->m_nTableSelectedRow);
    CRect band;
    at2->m_rgnLowerBand.GetRgnBox(&band);
    EXPECT_NE(Hidden, band);
    at2->m_rgnUpperBand.GetRgnBox(&band);
    EXPECT_NE(Hidden, band);

    // At the first exercise row no line is fitted: neither band.
    at2->SetCursorSample(first);
    at2->m_rgnLowerBand.GetRgnBox(&band);
    EXPECT_EQ(Hidden, band);
    at2->m_rgnUpperBand.GetRgnBox(&band);
    EXPECT_EQ(Hidden, band);
}

TEST_F(ThresholdChartsTest, BandsLieTenUnitsAboveTheRegressionLinesAndARepaintKeepsThem)
{
    const int row = first + 2 * (last - first) / 3;
    at2->SetCursorSample(row);
    double x0 = NO_VALUE, y0 = NO_VALUE, x1 = NO_VALUE, y1 = NO_VALUE;
    m_doc->GetVSlopeLineFromStart(&x0, &y0, &x1, &y1, row);
    ASSERT_NE(NO_VALUE, x0);
    // The screen's scale is four logical units a pixel both ways; the plot origin in pixels.
    const CPoint origin(at2->m_rcPlotD.left, at2->m_rcPlotD.bottom);
    const auto device = [&](int x, int y) { return CPoint(origin.x + x / 4, origin.y + y / 4); };
    const CPoint from = device(at2->ValueToX(x0), at2->ValueToY(y0, 15));
    const CPoint to = device(at2->ValueToX(x1), at2->ValueToY(y1, 15));

    // The recording target sees the repaint draw the cursor line and both bands again.
    const std::vector<CString> log = Record(at2);
    const std::vector<CString> regions = Calls(log, "InvertRgn");
    ASSERT_EQ(2u, regions.size());
    const std::vector<int> box = Numbers(regions[0]); // left, top, right, bottom
    ASSERT_EQ(4u, box.size());
    EXPECT_NEAR(box[0], from.x, 1);
    EXPECT_NEAR(box[2], to.x, 2);
    EXPECT_NEAR(box[1], std::min(from.y, to.y) - 10 / 4, 2);
    EXPECT_NEAR(box[3], std::max(from.y, to.y), 2);
    EXPECT_EQ(1u, Calls(log, "InvertRect").size());

    // On the window: a repaint keeps cursor and bands; moving away and back gives the same picture;
    // inverting a band twice restores it exactly.
    Paint(at2);
    const QImage shown = at2->BackingImage().copy();
    Paint(at2);
    EXPECT_TRUE(shown == at2->BackingImage());
    at2->SetCursorSample(row - 30);
    EXPECT_FALSE(shown == at2->BackingImage());
    at2->SetCursorSample(row);
    EXPECT_TRUE(shown == at2->BackingImage());
    {
        CClientDC dc(at2);
        at2->OnPrepareDC(&dc);
        at2->InvertKept(&dc, at2->m_rgnLowerBand);
        EXPECT_FALSE(shown == at2->BackingImage());
        at2->InvertKept(&dc, at2->m_rgnLowerBand);
    }
    EXPECT_TRUE(shown == at2->BackingImage());
}

TEST_F(ThresholdChartsTest, RcpModeSwitchesThePlotsAndBackToTheConfiguredOne)
{
    bool checked = true;
    EXPECT_TRUE(Enabled(at2, ID_CHART_RCP_MODE, &checked));
    EXPECT_FALSE(checked);
    at3->ShowPlot(1, {4}); // whatever the chart showed before
    at1->SendMessage(WM_COMMAND, ID_CHART_RCP_MODE, 0);
    EXPECT_TRUE(m_doc->m_nRcpMode);
    EXPECT_TRUE(Enabled(at3, ID_CHART_RCP_MODE, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(15, at2->m_nParamX);
    EXPECT_EQ(std::vector<int>{6}, DrawnParams(at2));
    EXPECT_EQ(1, at3->m_nParamX);
    EXPECT_EQ((std::vector<int>{3, 23, 29, 31}), DrawnParams(at3));
    // No bands and no stored AT line on the VE-on-VCO2 axes.
    Paint(at2);
    at2->SetCursorSample((first + last) / 2);
    CRect band;
    at2->m_rgnLowerBand.GetRgnBox(&band);
    EXPECT_EQ(Hidden, band);

    at2->SendMessage(WM_COMMAND, ID_CHART_RCP_MODE, 0);
    EXPECT_FALSE(m_doc->m_nRcpMode);
    EXPECT_EQ(14, at2->m_nParamX);
    EXPECT_EQ((std::vector<int>{7, 15}), DrawnParams(at2));
    EXPECT_EQ(14, at3->m_nParamX); // plot 2 of the configuration, not the plot shown before
    EXPECT_EQ(std::vector<int>{15}, DrawnParams(at3));
}

TEST_F(ThresholdChartsTest, MarkersAreOutlinedAndWhiteInsideOrSolid)
{
    // The V-slope chart's legend: RER (the smaller index) with a triangle, VCO2 with a circle.
    std::vector<CString> log = Record(at2);
    EXPECT_EQ(1u + size_t(last - first + 1), Calls(log, "Polygon").size()); // legend + one per row
    EXPECT_EQ(1u + size_t(last - first + 1), Calls(log, "Ellipse").size());
    const QImage image = Screen(at2);
    // The legend markers: 30 units (7 pixels) after each name, at the middle of its height.
    for (const CString& call : Calls(log, "Polygon")) {
        const std::vector<CPoint> corners = RecordedPoints(call);
        ASSERT_EQ(3u, corners.size());
        const CPoint inside((corners[0].x + corners[1].x) / 2, (corners[0].y + corners[2].y) / 2);
        if (inside.y > at2->m_rcPlotD.top)
            continue; // the points of the plot overlap; the legend's stands alone
        EXPECT_EQ(qRgb(255, 255, 255), image.pixel(inside.x, inside.y));
        EXPECT_EQ(Rgb(at2->CurveColour(0)), image.pixel(inside.x, corners[0].y)) << "the outline in RER's colour";
    }
    // VCO2's circle in the legend: white inside, outlined in VCO2's colour.
    const std::vector<CString> circles = Calls(log, "Ellipse");
    const auto legendCircle = std::find_if(circles.begin(), circles.end(),
                                           [&](const CString& c) { return Numbers(c)[3] < at2->m_rcPlotD.top; });
    ASSERT_NE(circles.end(), legendCircle);
    const std::vector<int> circle = Numbers(*legendCircle);
    const int cx = (circle[0] + circle[2]) / 2, cy = (circle[1] + circle[3]) / 2;
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(cx, cy));
    EXPECT_EQ(Rgb(at2->CurveColour(1)), image.pixel(cx, circle[1]));
    // A third curve would be a solid square in its colour.
    at3->ShowPlot(1, {22, 23, 30, 31});
    const QImage four = Screen(at3);
    log = Record(at3);
    const std::vector<CString> squares = Calls(log, "Rectangle");
    ASSERT_FALSE(squares.empty());
    const CString& legendSquare = *std::find_if(squares.begin(), squares.end(), [&](const CString& c) {
        return Numbers(c)[1] < at3->m_rcPlotD.top && Numbers(c)[0] > Width / 2;
    });
    const std::vector<int> box = Numbers(legendSquare);
    EXPECT_EQ(Rgb(at3->CurveColour(2)), four.pixel((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
}

TEST_F(ThresholdChartsTest, ItemRulesAndMenusOfTheThreeCharts)
{
    // "Insert AT " in the first chart needs no phases; the other charts and "Insert RCP" do.
    m_doc->m_pPhaseData->SetProjectedPhases({});
    m_doc->m_pPhaseData->SetRealPhases({});
    struct Case {
        CViewChart* chart;
        UINT id;
        BOOL indicator;
        int state;
        bool enabled;
    };
    const int done = VS_TEST_OPEN | VS_RESULTS;
    const Case cases[] = {
        {at1, ID_CHART_INSERT_AT, TRUE, done, true},
        {at1, ID_CHART_INSERT_AT, FALSE, done, false},
        {at1, ID_CHART_INSERT_AT, TRUE, VS_TEST_OPEN, false},
        {at1, ID_CHART_INSERT_RCP, TRUE, done, false},
        {at1, ID_CHART_INSERT_AET, TRUE, done, false},
        {at3, ID_CHART_INSERT_AT, TRUE, done, false},
        {at2, ID_CHART_RCP_MODE, FALSE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chart->GetRuntimeClass()->m_lpszClassName << " " << c.id);
        c.chart->m_bIndicatorMode = c.indicator;
        App().m_nState = c.state;
        EXPECT_EQ(c.enabled, Enabled(c.chart, c.id));
    }
    App().m_nState = done;
    at1->m_bIndicatorMode = TRUE;

    const std::map<CViewChart*, std::set<UINT>> offered = {
        {at1, {ID_CHART_INSERT_AT, ID_CHART_GRID, ID_CHART_PARAMETERS, ID_CHART_PRINT, ID_CHART_RCP_MODE,
               ID_CHART_INSERT_RCP, ID_CHART_INSERT_AET}},
        {at2, {ID_CHART_PREDICTS, ID_CHART_GRID, ID_CHART_PRINT, ID_CHART_RCP_MODE, ID_CHART_INSERT_RCP,
               ID_CHART_INSERT_AET}},
        {at3, {ID_CHART_GRID, ID_CHART_PARAMETERS, ID_CHART_PRINT, ID_CHART_RCP_MODE, ID_CHART_INSERT_RCP,
               ID_CHART_INSERT_AET}},
    };
    for (const auto& [chart, ids] : offered) {
        std::set<UINT> items = MenuItems(chart);
        // The background colours are a submenu of their own.
        for (UINT id = ID_CHART_BACKGROUND_BLACK; id <= ID_CHART_BACKGROUND_LIGHT_BLUE; ++id)
            EXPECT_EQ(1u, items.erase(id));
        EXPECT_EQ(ids, items) << chart->GetRuntimeClass()->m_lpszClassName;
    }
}

TEST_F(ThresholdChartsTest, PicturesOfTheThresholdChartsAndAScrolledChartWithItsIndicator)
{
    m_doc->FindAT();
    MouseMove(at1, PointAtTime(at1, RowTime(first + 2 * (last - first) / 3)));
    Paint(at1);
    Paint(at2);
    Paint(at3);
    at1->BackingImage().save(QString::fromStdString(OutputFile("threshold-at1.png")));
    at2->BackingImage().save(QString::fromStdString(OutputFile("threshold-at2.png")));
    at3->BackingImage().save(QString::fromStdString(OutputFile("threshold-at3.png")));
    EXPECT_NE(Hidden, at2->m_rcCursor);
    EXPECT_NE(Hidden, at3->m_rcCursor);

    // The load chart the report borrows the third chart for, on paper.
    COnLineParamSet* saved = at3->PrepareLoadChart();
    QImage paper(Width, Height + 160, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        CDC dc;
        dc.AttachDevice(&paper, true);
        DrawOnPaper(at3, dc, CPoint(0, 0), CSize(Width, Height - 60), 96);
        dc.Flush();
    }
    at3->SetDrawnParams(saved);
    paper.save(QString::fromStdString(OutputFile("threshold-load-chart.png")));

    auto* chart = Pane<CViewChart1>();
    Choose(chart, {4, 14, 15});
    chart->m_dTimeWindow = 120;
    Paint(chart);
    DoubleClick(chart, PointAtTime(chart, 600));
    ASSERT_TRUE(chart->m_bScrollMode);
    Paint(chart);
    chart->m_bIndicatorMode = TRUE;
    MouseMove(chart, ClientPoint(chart, chart->m_nW / 3));
    EXPECT_FALSE(chart->m_rcIndicator.IsRectEmpty());
    Paint(chart);
    chart->BackingImage().save(QString::fromStdString(OutputFile("chart-scrolled-indicator.png")));
}
