// The third threshold chart's plots: the configured plot at start, and the report borrowing it for
// one drawing of a threshold plot or of the load chart and giving it back unchanged.
#include "ChartFixture.h"

#include "application/VamberApp.h"
#include "views/dialogs/DlgTresholdsPresentationConfiguration.h"
#include "views/ViewChartAT.h"

#include "../application/ModalScript.h"

#include "../../../resources/Vamber/resource.h"

class ViewChartAT3Test : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        FillSmallChartData();
        chart = Pane<CViewChartAT3>();
        ASSERT_TRUE(chart);
        Configure("1000000000000000000000"); // the setting's default: plot 0
    }
    // "View AT3 Configuration", then the chart's start as a new window makes it.
    void Configure(const char* config)
    {
        App().m_strViewAT3Config = config;
        chart->OnInitialUpdate();
    }
    CViewChartAT3* chart = nullptr;
};

TEST_F(ViewChartAT3Test, StartsWithTheConfiguredPlotAsPoints)
{
    // The default configuration marks plot 0: VO2 against the load.
    EXPECT_EQ(chart->m_nParamX, 19);
    EXPECT_EQ(DrawnParams(chart), std::vector<int>{14});
    EXPECT_EQ(chart->m_nChartType, CT_POINTS);
    EXPECT_TRUE(chart->m_dwStyle & CHS_THRESHOLDS);
    EXPECT_EQ(chart->m_rcCursor, CRect(CThresholdPointChart::HiddenCursor));

    // The first plot marked counts, its curves in ascending order.
    Configure("0000000000000000011000");
    EXPECT_EQ(chart->m_nParamX, 1);
    EXPECT_EQ(DrawnParams(chart), (std::vector<int>{3, 23, 29, 31}));

    // No plot marked: the chart keeps what it shows.
    App().m_strViewAT3Config = "0000000000000000000001";
    chart->ApplyPresentation(FALSE);
    EXPECT_EQ(chart->m_nParamX, 1);
    EXPECT_EQ(DrawnParams(chart), (std::vector<int>{3, 23, 29, 31}));
}

TEST_F(ViewChartAT3Test, ReportPlotShowsItsCurvesAndGivesTheChartBack)
{
    chart->m_dwStyle &= ~CHS_PREDICTS;
    const DWORD style = chart->m_dwStyle;
    struct Case {
        int x, y1, y2, y3, y4;
        BOOL setX;
        std::vector<int> borrowedX;       // X parameter while borrowed
        std::vector<int> borrowedCurves;  // ascending catalogue order whatever the order given
    };
    const Case cases[] = {
        {14, 23, 22, -1, 0, TRUE, {14}, {22, 23}},
        {1, 31, 23, 29, 3, TRUE, {1}, {3, 23, 29, 31}},
        {1, 7, -1, -1, -1, FALSE, {19}, {14}}, // without the set-x flag the chart keeps its plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y1);
        COnLineParamSet* saved = chart->PrepareReportChart(c.x, c.y1, c.y2, c.y3, c.y4, c.setX, TRUE);
        ASSERT_TRUE(saved);
        EXPECT_EQ(std::vector<int>{chart->m_nParamX}, c.borrowedX);
        EXPECT_EQ(DrawnParams(chart), c.borrowedCurves);
        EXPECT_TRUE(chart->m_dwStyle & CHS_PREDICTS);
        EXPECT_TRUE(chart->m_bReportFlag);
        EXPECT_EQ(chart->m_nSavedX, 19);
        EXPECT_EQ(chart->m_nSavedStyle, style);

        chart->SetDrawnParams(saved);
        EXPECT_EQ(chart->m_nParamX, 19);
        EXPECT_EQ(DrawnParams(chart), std::vector<int>{14});
        EXPECT_EQ(chart->m_dwStyle, style);
        EXPECT_FALSE(chart->m_bReportFlag);
        EXPECT_EQ(chart->m_nChartType, CT_POINTS);
    }
}

TEST_F(ViewChartAT3Test, LoadChartIsTheLoadOverTimeAsALineWithGridAndNoThresholds)
{
    chart->m_dwStyle &= ~CHS_GRID;
    const DWORD style = chart->m_dwStyle;
    COnLineParamSet* saved = chart->PrepareLoadChart();
    ASSERT_TRUE(saved);
    EXPECT_EQ(chart->m_nParamX, 1);
    EXPECT_EQ(DrawnParams(chart), std::vector<int>{19});
    EXPECT_EQ(chart->m_nMode & CViewChartAT3::ModeLoadChart, CViewChartAT3::ModeLoadChart);
    EXPECT_EQ(chart->m_nChartType, CT_LINEAR);
    EXPECT_FALSE(chart->m_dwStyle & CHS_THRESHOLDS);
    EXPECT_TRUE(chart->m_dwStyle & CHS_GRID);
    EXPECT_FALSE(chart->m_bReportFlag);

    chart->SetDrawnParams(saved);
    EXPECT_EQ(chart->m_nMode & CViewChartAT3::ModeLoadChart, 0);
    EXPECT_EQ(chart->m_nParamX, 19);
    EXPECT_EQ(DrawnParams(chart), std::vector<int>{14});
    EXPECT_EQ(chart->m_dwStyle, style);
    EXPECT_EQ(chart->m_nChartType, CT_POINTS);
}

TEST_F(ViewChartAT3Test, ReportBorrowingLeavesTheScreenImageUnchanged)
{
    const QImage before = Screen(chart);
    // The report's load chart, then a plot chart, each drawn on paper and given back.
    COnLineParamSet* saved = chart->PrepareLoadChart();
    Paper(chart);
    chart->SetDrawnParams(saved);
    saved = chart->PrepareReportChart(1, 4, 6, -1, -1, TRUE, FALSE);
    Paper(chart);
    chart->SetDrawnParams(saved);
    EXPECT_TRUE(Screen(chart) == before);
}

TEST_F(ViewChartAT3Test, ParametersOffersThePlotsOneChoiceAndShowsTheOneChosen)
{
    bool single = false;
    ModalScript script;
    script.Then([&single, this](CDialog& dialog, DialogDriver&) {
        single = static_cast<CDlgTresholdsPresentationConfiguration&>(dialog).m_bSingleChoice;
        // What OK stores: plot 5 (EQO2 and EQCO2 against VO2).
        App().m_strViewAT3Config = "0000010000000000000";
    });
    chart->SendMessage(WM_COMMAND, ID_CHART_PARAMETERS, 0);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(single);
    EXPECT_EQ(14, chart->m_nParamX);
    EXPECT_EQ((std::vector<int>{22, 23}), DrawnParams(chart));
}
