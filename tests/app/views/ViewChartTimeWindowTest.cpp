// The time window of a chart over the test time: into and out of scroll mode by double clicks,
// paging by the scroll bar and the keys L and R, scrolling to a time from the table; the indicator
// and the marks set at it (an event, the AT) with their item rules.
#include "ThresholdChartFixture.h"

#include "measure/rows/Marker.h"
#include "measure/rows/TestData.h"
#include "measure/dialogs/DlgEvent.h"
#include "views/TableView.h"

#include "../application/ModalScript.h"

#include "../../../resources/Vamber/resource.h"
#include "ui/ScrollBar.h"

class TimeWindowTest : public ThresholdChartTest {
protected:
    void SetUp() override
    {
        ThresholdChartTest::SetUp();
        chart = Pane<CViewChart1>();
        ASSERT_TRUE(chart);
        Choose(chart, {4, 14});
        chart->m_dTimeWindow = 60;
        Paint(chart);
    }
    int FirstAtOrAfter(double t) const
    {
        for (int k = 0; k < m_doc->m_chartData.GetRecordCount(); ++k)
            if (m_doc->m_chartData.GetSeries(1)[k] >= t)
                return k;
        return -1;
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(chart->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        return ui.m_enabled;
    }
    CViewChart* chart = nullptr;
};

TEST_F(TimeWindowTest, DoubleClicksSwitchTheWindowOnAtTheTimeAndOff)
{
    DoubleClick(chart, PointAtTime(chart, 300));
    ASSERT_TRUE(chart->m_bScrollMode);
    ASSERT_TRUE(chart->m_pScrollBar);
    // The click lands within a pixel of 300 s: the window starts at the first sample at or after
    // 270 s, give or take the breath that pixel holds.
    const int expected = FirstAtOrAfter(270);
    EXPECT_NEAR(chart->m_nFirstSample, expected, 1);
    EXPECT_EQ(chart->m_dWindowStart, m_doc->m_chartData.GetSeries(1)[chart->m_nFirstSample]);
    int low = -1, high = -1;
    chart->m_pScrollBar->GetScrollRange(&low, &high);
    EXPECT_EQ(0, low);
    EXPECT_EQ(m_doc->m_chartData.GetRecordCount(), high);

    DoubleClick(chart, PointAtTime(chart, 300));
    EXPECT_FALSE(chart->m_bScrollMode);
    // A chart over the load (not a time) ignores double clicks.
    chart->m_nParamX = 19;
    DoubleClick(chart, PointAtTime(chart, 300));
    EXPECT_FALSE(chart->m_bScrollMode);
}

TEST_F(TimeWindowTest, TheBarAndTheKeysPageTheWindow)
{
    DoubleClick(chart, PointAtTime(chart, 600));
    ASSERT_TRUE(chart->m_bScrollMode);
    const int n = m_doc->m_chartData.GetRecordCount();
    const int start = chart->m_nFirstSample;
    // A page is one sample.
    chart->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), LPARAM(chart->m_pScrollBar->GetSafeHwnd()));
    EXPECT_EQ(start + 1, chart->m_nFirstSample);
    chart->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), LPARAM(chart->m_pScrollBar->GetSafeHwnd()));
    EXPECT_EQ(start, chart->m_nFirstSample);
    chart->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), LPARAM(chart->m_pScrollBar->GetSafeHwnd()));
    EXPECT_EQ(40, chart->m_nFirstSample);

    // R: the last sample within the window becomes the first.
    const double windowEnd = chart->m_dWindowStart + 60;
    chart->SendMessage(WM_KEYDOWN, 'R', 0);
    const CChartSeries& time = m_doc->m_chartData.GetSeries(1);
    EXPECT_LE(time[chart->m_nFirstSample], windowEnd);
    EXPECT_GT(time[chart->m_nFirstSample + 1], windowEnd);
    EXPECT_EQ(chart->m_nFirstSample, chart->m_pScrollBar->GetScrollPos());
    // R at the end: the last sample.
    chart->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, n - 3), LPARAM(chart->m_pScrollBar->GetSafeHwnd()));
    chart->SendMessage(WM_KEYDOWN, 'R', 0);
    EXPECT_EQ(n - 1, chart->m_nFirstSample);
    chart->SendMessage(WM_KEYDOWN, 'R', 0);
    EXPECT_EQ(n - 1, chart->m_nFirstSample);
    // L at the start: sample 0.
    chart->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), LPARAM(chart->m_pScrollBar->GetSafeHwnd()));
    chart->SendMessage(WM_KEYDOWN, 'L', 0);
    EXPECT_EQ(0, chart->m_nFirstSample);
    EXPECT_EQ(time[0], chart->m_dWindowStart);
}

TEST_F(TimeWindowTest, TheTablesRowScrollsTheChartsToItsTime)
{
    DoubleClick(chart, PointAtTime(chart, 100));
    ASSERT_TRUE(chart->m_bScrollMode);
    auto* table = Pane<CTableView>();
    ASSERT_TRUE(table);
    m_doc->UpdateAllViews(nullptr, HINT_CHANGED); // the table fills
    const int row = 200;
    table->GetGrid()->SetRow(CTableView::HeaderRows + row);
    ASSERT_EQ(CTableView::HeaderRows + row, table->GetGrid()->GetRow());
    m_doc->OnSynchroCharts();
    // The first row half a window (30 s) before the row's time.
    const double t = RowTime(row);
    EXPECT_GE(RowTime(chart->m_nFirstSample), t - 30);
    EXPECT_LT(RowTime(chart->m_nFirstSample - 1), t - 30);
}

// What acts at the table's row or on the other charts' time windows is offered only when there is
// a row chosen and a window to move.
TEST_F(TimeWindowTest, TheSynchronisingCommandsNeedTheirRowAndTheirWindows)
{
    auto* table = Pane<CTableView>();
    auto* second = Pane<CViewChart2>();
    ASSERT_TRUE(table && second);
    m_doc->UpdateAllViews(nullptr, HINT_CHANGED); // the table fills
    App().m_nState = VS_TEST_OPEN | VS_RESULTS;
    chart->m_bActive = TRUE;
    chart->m_nParamX = 1;
    struct Case {
        long row; // of the table's grid
        BOOL scroll, secondScroll;
        bool insertEvent, chartsToTable, chartsToChart;
    };
    const long result = CTableView::HeaderRows + 10;
    for (const Case& c : {Case{result, FALSE, FALSE, true, false, false}, Case{0, FALSE, FALSE, false, false, false},
                          Case{result, TRUE, FALSE, true, true, false}, Case{0, TRUE, TRUE, false, false, true},
                          Case{result, TRUE, TRUE, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " scroll " << c.scroll << " " << c.secondScroll);
        table->GetGrid()->SetRow(c.row);
        chart->m_bScrollMode = c.scroll;
        second->m_bScrollMode = c.secondScroll;
        EXPECT_EQ(c.insertEvent, CommandEnabled(*m_doc, ID_TEST_INSERT_EVENT));
        EXPECT_EQ(c.chartsToTable, CommandEnabled(*m_doc, ID_DOC_SYNCHRO_CHARTS));
        EXPECT_EQ(c.chartsToChart, CommandEnabled(*chart, ID_CHART_SYNCHRO_CHARTS));
    }
}

TEST_F(TimeWindowTest, InsertEventProposesTheTimeOfDayAtTheIndicator)
{
    // A time axis of 0..7450.8 s: the middle of the plot is 3725.4 s.
    m_doc->m_chartData.SetParamRange(0, 7450.8, 1);
    chart->m_bScrollMode = FALSE;
    Paint(chart);
    chart->m_bIndicatorMode = TRUE;
    ASSERT_EQ(0, chart->m_nW % 2);
    chart->m_ptIndicator = CPoint(chart->m_nW / 2, -10);
    COleDateTime proposed;
    ModalScript script;
    script.Then([&proposed](CDialog& dialog, DialogDriver&) {
        CMarker marker;
        static_cast<CDlgEvent&>(dialog).GetMarker(marker);
        proposed = marker.m_time;
    });
    const int markers = m_doc->m_pTestData->GetMarkerCount();
    chart->SendMessage(WM_COMMAND, ID_CHART_INSERT_EVENT, 0);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(COleDateTime(1899, 12, 30, 1, 2, 5), proposed);
    EXPECT_EQ(markers, m_doc->m_pTestData->GetMarkerCount()) << "cancelled: no marker";
}

TEST_F(TimeWindowTest, InsertATMarksTheNearestBreathOfTheLoadOnly)
{
    CFullBreathMap& map = *m_doc->m_pFullBreathMap;
    chart->m_bIndicatorMode = TRUE;
    chart->m_dwStyle &= ~CHS_THRESHOLDS;
    map.m_dwAT = 0;
    map.m_nATIndex = -1;
    m_doc->SetModifiedFlag(FALSE);
    const int rows = map.GetSize();

    // In the rest phase: the message, no mark, the rows as before.
    chart->m_ptIndicator = ClientPoint(chart, 1);
    chart->m_ptIndicator.x = chart->m_nW * 60 / int(m_doc->m_chartData.GetParamInfo(1).m_dMax);
    chart->SendMessage(WM_COMMAND, ID_CHART_INSERT_AT, 0);
    EXPECT_EQ(Text(IDS_BREATH_NOT_FOUND), m_answers->LastText());
    EXPECT_EQ(0u, map.m_dwAT);
    EXPECT_EQ(rows, map.GetSize());
    EXPECT_FALSE(m_doc->IsModified());

    // In the load: the breath nearest the indicator's time; the first of two equally near.
    chart->m_ptIndicator.x = chart->m_nW / 2;
    const CChartParamInfo& axis = m_doc->m_chartData.GetParamInfo(1);
    const double t = axis.m_dMin + (axis.m_dMax - axis.m_dMin) * (chart->m_nW / 2) / chart->m_nW;
    int nearest = -1;
    double best = 1e300;
    for (int r = 0; r < rows; ++r)
        if (std::abs(map.GetParamValue(r, 1) - t) < best)
            best = std::abs(map.GetParamValue(r, 1) - t), nearest = r;
    m_doc->m_nAutoThresholdSearch = 1; // the marks so far came from the search
    chart->SendMessage(WM_COMMAND, ID_CHART_INSERT_AT, 0);
    EXPECT_EQ(1u, map.m_dwAT);
    EXPECT_EQ(nearest, map.m_nATIndex);
    EXPECT_EQ(map.GetParamValue(nearest, 14), map.GetATRecord().GetParamValue(14));
    EXPECT_TRUE(chart->m_dwStyle & CHS_THRESHOLDS);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(0, m_doc->m_nAutoThresholdSearch);
}

TEST_F(TimeWindowTest, TheIndicatorFollowsTheMouseUntilSwitchedOff)
{
    EXPECT_TRUE(Enabled(ID_CHART_INDICATOR));
    chart->SendMessage(WM_COMMAND, ID_CHART_INDICATOR, 0);
    ASSERT_TRUE(chart->m_bIndicatorMode);
    MouseMove(chart, PointAtTime(chart, 400));
    const CRect column = chart->m_rcIndicator;
    ASSERT_FALSE(column.IsRectEmpty());
    // The table selects the row at the indicator's time.
    EXPECT_GE(RowTime(m_doc->m_nTableSelectedRow), 399);
    // Less than a logical unit away: nothing new; outside the plot: the line stays.
    MouseMove(chart, CPoint(chart->m_rcPlotD.right + 5, chart->m_rcPlotD.CenterPoint().y));
    EXPECT_EQ(column, chart->m_rcIndicator);
    // A repaint keeps it.
    const QPoint inside(column.CenterPoint().x * Width / CViewChart::LogicalWidth,
                        column.CenterPoint().y * Height / CViewChart::LogicalHeight);
    const QRgb shown = chart->BackingImage().pixel(inside);
    Paint(chart);
    EXPECT_EQ(shown, chart->BackingImage().pixel(inside));

    chart->SendMessage(WM_COMMAND, ID_CHART_INDICATOR, 0);
    EXPECT_FALSE(chart->m_bIndicatorMode);
    EXPECT_TRUE(chart->m_rcIndicator.IsRectEmpty());
    EXPECT_TRUE(chart->m_overlay.IsEmpty());
    EXPECT_EQ(-1, m_doc->m_nTableSelectedRow);
}

TEST_F(TimeWindowTest, ItemRulesOfTheTimeWindowAndTheMarks)
{
    struct Case {
        UINT id;
        int state;
        BOOL indicator;
        BOOL scroll;
        BOOL active;
        int paramX;
        int phases;
        bool enabled;
    };
    const int done = VS_TEST_OPEN | VS_RESULTS;
    const Case cases[] = {
        {ID_CHART_INSERT_EVENT, done, TRUE, FALSE, FALSE, 1, 2, true},
        {ID_CHART_INSERT_EVENT, done, TRUE, FALSE, FALSE, 14, 2, false},
        {ID_CHART_INSERT_EVENT, done, FALSE, FALSE, FALSE, 2, 2, false},
        {ID_CHART_INSERT_AT, done, TRUE, FALSE, FALSE, 14, 2, true},
        {ID_CHART_INSERT_AT, done, TRUE, FALSE, FALSE, 1, 1, false},
        {ID_CHART_INSERT_RCP, VS_TEST_OPEN, TRUE, FALSE, FALSE, 1, 2, false},
        {ID_CHART_INSERT_AET, done, TRUE, FALSE, FALSE, 1, 2, true},
        {ID_CHART_SYNCHRO_TABLE, done, FALSE, TRUE, TRUE, 1, 2, true},
        {ID_CHART_SYNCHRO_TABLE, done, FALSE, TRUE, FALSE, 1, 2, false},
        {ID_CHART_SYNCHRO_CHARTS, done, FALSE, FALSE, TRUE, 1, 2, false},
        {ID_CHART_SYNCHRO_CHARTS, done, FALSE, TRUE, TRUE, 14, 2, false},
        {ID_CHART_SYNCHRO_CHARTS, done, FALSE, TRUE, TRUE, 2, 2, false},
        {ID_CHART_INDICATOR, VS_TEST_OPEN, FALSE, FALSE, FALSE, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " x " << c.paramX);
        App().m_nState = c.state;
        chart->m_bIndicatorMode = c.indicator;
        chart->m_bScrollMode = c.scroll;
        chart->m_bActive = c.active;
        chart->m_nParamX = c.paramX;
        std::vector<CPhase> phases(size_t(c.phases), ConstantPhase(60, 50));
        m_doc->m_pPhaseData->SetProjectedPhases(phases);
        m_doc->m_pPhaseData->SetRealPhases({});
        EXPECT_EQ(c.enabled, Enabled(c.id));
    }
}
