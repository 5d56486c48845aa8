// The chart's commands: the item rules of its context menu as the main window's command routing
// shows them (state bits, phases, scroll mode, the chart's options), and what the commands do.
#include "ChartFixture.h"

#include "measure/phases/Phase.h"
#include "measure/phases/PhaseData.h"
#include "views/dialogs/ShowParamsDlg.h"

#include "../application/ModalScript.h"

#include "../../../resources/Vamber/resource.h"
#include "core/WinStyles.h"
#include "ui/Menu.h"
#include "ui/PrintDialog.h"
#include "ui/UiHooks.h"

#include <cmath>
#include <filesystem>
#include <map>

namespace {

// Builds a plan of count phases, 60 seconds each. With 0 the vector is empty, which the cases use
// for a test without phases. The count must not be negative, as the cast to size_t would turn it
// into a huge size.
std::vector<CPhase> Phases(int count)
{
    std::vector<CPhase> phases(static_cast<size_t>(count));
    for (CPhase& phase : phases)
        phase.SetSeconds(60);
    return phases;
}

} // namespace

class ChartCommandsTest : public ChartTest {
protected:
    // The map is keyed by command id, so an id that is absent means the menu does not offer the
    // item at all, which differs from an item shown disabled.
    std::map<UINT, MenuItemState> ContextMenu(CViewChart* chart) { return ContextMenuItems(chart); }
};

TEST_F(ChartCommandsTest, ItemRulesFollowTheStateThePhasesAndTheChartsOptions)
{
    struct Case {
        int state;          // CVamberApp::m_nState
        int projected;      // programmed phases
        int real;           // phases run
        BOOL scroll;        // scroll mode
        DWORD style;        // the chart's options
        UINT id;
        bool enabled;
        bool checked;
    };
    constexpr int Open = VS_TEST_OPEN, Done = VS_TEST_OPEN | VS_RESULTS;
    // The threshold rows pin the phase rule: two phases in either list are enough (2/0 and 0/2),
    // but one in each (1/1) is not, so the counts are not added up. With 2/2 and no results bit
    // the item is still disabled. The black background row expects a checked, disabled item
    // because the chart is on black already; the loop never sets the colour, so that row relies on
    // the chart's initial one.
    const Case cases[] = {
        {Done, 0, 0, FALSE, 0, ID_CHART_LINEAR, true, false},
        {0, 0, 0, TRUE, 0, ID_CHART_POINTING, true, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_BAR, false, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_NO_STANDARD, false, false},
        {Done, 0, 0, FALSE, CHS_EVENTS, ID_CHART_SHOW_EVENTS, true, true},
        {Done, 0, 0, FALSE, 0, ID_CHART_SHOW_EVENTS, true, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_PARAMETERS, true, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_X_PARAMETERS, true, false},
        {Done, 0, 0, TRUE, 0, ID_CHART_X_PARAMETERS, false, false},
        {Done, 0, 0, FALSE, CHS_PREDICTS, ID_CHART_PREDICTS, true, true},
        {Done, 0, 0, FALSE, CHS_GRID, ID_CHART_GRID, true, true},
        {Done, 0, 0, FALSE, 0, ID_CHART_GRID, true, false},
        {0, 0, 0, FALSE, 0, ID_CHART_PRINT, true, false},
        {Done, 2, 0, FALSE, CHS_THRESHOLDS, ID_CHART_SHOW_THRESHOLDS, true, true},
        {Done, 0, 2, FALSE, 0, ID_CHART_SHOW_THRESHOLDS, true, false},
        {Done, 1, 1, FALSE, 0, ID_CHART_SHOW_THRESHOLDS, false, false},
        {Open, 2, 2, FALSE, 0, ID_CHART_SHOW_THRESHOLDS, false, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_BACKGROUND_BLACK, false, true},
        {Done, 0, 0, FALSE, 0, ID_CHART_BACKGROUND_WHITE, true, false},
        {Done, 0, 0, FALSE, 0, ID_CHART_INDICATOR, true, false},
        {Open, 2, 2, FALSE, 0, ID_CHART_INDICATOR, false, false},
        // Marking needs the indicator on (the time-window tests go through those rules).
        {Done, 2, 2, FALSE, 0, ID_CHART_INSERT_EVENT, false, false},
    };
    CViewChart* chart = Pane<CViewChart2>();
    for (const Case& c : cases) {
        // All rows share one application, document and chart, so each pass sets every input again,
        // empty phase lists included. Otherwise a row would inherit the phases or scroll mode of
        // the row before it.
        App().m_nState = c.state;
        m_doc->m_pPhaseData->SetProjectedPhases(Phases(c.projected));
        m_doc->m_pPhaseData->SetRealPhases(Phases(c.real));
        chart->m_bScrollMode = c.scroll;
        // Assigned rather than or-ed in, so that options of the previous row are dropped.
        // CHS_CONTEXTMENU has to be part of every value, since without it the menu comes back
        // empty and no id would be found.
        chart->m_dwStyle = CHS_CONTEXTMENU | c.style;
        const std::map<UINT, MenuItemState> items = ContextMenu(chart);
        SCOPED_TRACE(testing::Message() << c.id << " state " << c.state << " phases " << c.projected << "/"
                                        << c.real << " scroll " << c.scroll << " style " << c.style);
        // Stops the test here when the item is missing, because at() below would throw for an
        // unknown id.
        ASSERT_TRUE(items.count(c.id));
        EXPECT_EQ(c.enabled, items.at(c.id).enabled);
        EXPECT_EQ(c.checked, items.at(c.id).checked);
        // The base chart offers no RCP mode.
        EXPECT_FALSE(items.count(ID_CHART_RCP_MODE));
    }
}

TEST_F(ChartCommandsTest, TheZoomCommandsOfTheTestWindowNeedAnOpenTestWithItsData)
{
    // The Y zoom acts on any chart of a test with its data; the time window's width (the X zoom and
    // its default) only shows in scroll mode.
    CViewChart* chart = Pane<CViewChart1>();
    struct Case {
        int state;
        BOOL scroll;
        bool zoomY, timeWindow;
    };
    constexpr int Done = VS_TEST_OPEN | VS_RESULTS;
    // The two middle rows with a single state bit show that neither the open test nor its results
    // suffice alone, even in scroll mode. The last two differ in scroll mode only, which isolates
    // its effect on the time window.
    for (const Case& c : {Case{0, FALSE, false, false}, Case{VS_TEST_OPEN, TRUE, false, false},
                          Case{VS_RESULTS, TRUE, false, false}, Case{Done, FALSE, true, false},
                          Case{Done, TRUE, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.state << " scroll " << c.scroll);
        App().m_nState = c.state;
        chart->m_bScrollMode = c.scroll;
        for (UINT id : {ID_CHART_ZOOM_IN_Y, ID_CHART_ZOOM_OUT_Y})
            EXPECT_EQ(c.zoomY, CommandEnabled(*chart, id)) << id;
        for (UINT id : {ID_CHART_ZOOM_IN_X, ID_CHART_ZOOM_OUT_X})
            EXPECT_EQ(c.timeWindow, CommandEnabled(*chart, id)) << id;
        // This command is asked of the document, not of the chart, yet it follows the same rule as
        // the X zoom.
        EXPECT_EQ(c.timeWindow, CommandEnabled(*m_doc, ID_DOC_DEFAULT_RANGE_X));
    }
}

TEST_F(ChartCommandsTest, AContextMenuNeedsTheContextMenuStyle)
{
    CViewChart* chart = Pane<CViewChart1>();
    // Checked first so that the empty menu below can only come from the style bit being cleared.
    EXPECT_FALSE(ContextMenu(chart).empty());
    chart->m_dwStyle &= ~CHS_CONTEXTMENU;
    EXPECT_TRUE(ContextMenu(chart).empty());
}

TEST_F(ChartCommandsTest, YZoomStopsAtTenStepsEitherWayAndTheTimeWindowAtTenSeconds)
{
    CViewChart* chart = Pane<CViewChart1>();
    // One press more than the limit: unlimited, the factor would end at 1.1^-11 (about 0.350)
    // instead of 1.1^-10 (about 0.386). Zooming in makes the factor smaller.
    for (int i = 0; i < 11; ++i)
        chart->OnCmdMsg(ID_CHART_ZOOM_IN_Y, CN_COMMAND, nullptr);
    EXPECT_NEAR(std::pow(1.1, -10), chart->m_dYZoom, 1e-12);
    // From step -10 it takes 20 presses to reach step +10, so the last five of the 25 must have no
    // effect.
    for (int i = 0; i < 25; ++i)
        chart->OnCmdMsg(ID_CHART_ZOOM_OUT_Y, CN_COMMAND, nullptr);
    EXPECT_NEAR(std::pow(1.1, 10), chart->m_dYZoom, 1e-9);

    // A step in would give 10.5 / 1.1 = 9.55 seconds, below the limit. The step is refused as a
    // whole: the window stays at 10.5 and is not cut to 10.
    chart->m_dTimeWindow = 10.5;
    chart->OnCmdMsg(ID_CHART_ZOOM_IN_X, CN_COMMAND, nullptr);
    EXPECT_EQ(10.5, chart->m_dTimeWindow);
    // Here the step leads to 11.1 / 1.1 = 10.09 seconds, just above the limit, so it is taken. The
    // step out then multiplies by 1.1 and returns to the start.
    chart->m_dTimeWindow = 11.1;
    chart->OnCmdMsg(ID_CHART_ZOOM_IN_X, CN_COMMAND, nullptr);
    EXPECT_NEAR(11.1 / 1.1, chart->m_dTimeWindow, 1e-12);
    chart->OnCmdMsg(ID_CHART_ZOOM_OUT_X, CN_COMMAND, nullptr);
    EXPECT_NEAR(11.1, chart->m_dTimeWindow, 1e-12);
}

TEST_F(ChartCommandsTest, BackgroundColoursAndTheLightPalette)
{
    struct Case {
        UINT id;
        COLORREF colour;
        BOOL light;
    };
    CViewChart* chart = Pane<CViewChart1>();
    // A COLORREF holds blue in the high byte and red in the low one, so 0xF0CAA6 is red 166, green
    // 202, blue 240. The rows alternate between light and dark, so a flag left over from the
    // previous command fails the next check.
    for (const Case& c : {Case{ID_CHART_BACKGROUND_WHITE, 0xFFFFFF, TRUE}, Case{ID_CHART_BACKGROUND_CYAN, 0x808000, FALSE},
                          Case{ID_CHART_BACKGROUND_LIGHT_BLUE, 0xF0CAA6, TRUE},
                          Case{ID_CHART_BACKGROUND_BLACK, 0x000000, FALSE}}) {
        chart->OnCmdMsg(c.id, CN_COMMAND, nullptr);
        EXPECT_EQ(c.colour, chart->m_crBackground) << c.id;
        EXPECT_EQ(c.light, chart->m_bLightBkGnd) << c.id;
    }
    // On white the first curve is dark cyan, on black yellow.
    FillSmallChartData();
    // CurveColour takes the position among the chosen curves, so parameter 4, the only one chosen,
    // is curve 0 below.
    Choose(chart, {4});
    chart->OnCmdMsg(ID_CHART_BACKGROUND_WHITE, CN_COMMAND, nullptr);
    Screen(chart);
    EXPECT_EQ(COLORREF(0x008080), chart->CurveColour(0));
    chart->OnCmdMsg(ID_CHART_BACKGROUND_BLACK, CN_COMMAND, nullptr);
    Screen(chart);
    EXPECT_EQ(COLORREF(0x00FFFF), chart->CurveColour(0));
}

TEST_F(ChartCommandsTest, ChartKindsAndTogglesTakeEffectAtOnce)
{
    CViewChart* chart = Pane<CViewChart1>();
    // Points come first, so that the following switch to lines is a real change and not just the
    // state the chart may have started in.
    chart->OnCmdMsg(ID_CHART_POINTING, CN_COMMAND, nullptr);
    EXPECT_EQ(CT_POINTS, chart->m_nChartType);
    chart->OnCmdMsg(ID_CHART_LINEAR, CN_COMMAND, nullptr);
    EXPECT_EQ(CT_LINEAR, chart->m_nChartType);
    // Each command is sent twice, once to set its bit and once to clear it, so the bits must be
    // clear at the start. The DWORD casts give all pairs one type, which the braced list needs.
    for (const auto& [id, bit] : {std::pair{ID_CHART_GRID, DWORD(CHS_GRID)}, std::pair{ID_CHART_SHOW_EVENTS, DWORD(CHS_EVENTS)},
                                  std::pair{ID_CHART_SHOW_THRESHOLDS, DWORD(CHS_THRESHOLDS)}}) {
        chart->OnCmdMsg(id, CN_COMMAND, nullptr);
        EXPECT_TRUE(chart->m_dwStyle & bit) << id;
        chart->OnCmdMsg(id, CN_COMMAND, nullptr);
        EXPECT_FALSE(chart->m_dwStyle & bit) << id;
    }
}

TEST_F(ChartCommandsTest, PointsAreSquaresFourPixelsWideOnTheScreenCentredOnTheirSamples)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    chart->OnCmdMsg(ID_CHART_POINTING, CN_COMMAND, nullptr);
    std::vector<CString> squares = Calls(Record(chart), "Rectangle");
    squares.erase(squares.begin()); // the frame
    ASSERT_EQ(11u, squares.size());
    for (const CString& square : squares) {
        const std::vector<int> r = Numbers(square);
        EXPECT_EQ(4, r[2] - r[0]);
        EXPECT_EQ(4, r[3] - r[1]);
    }
    // Sample 5 lies at 300 of 600 seconds. The offset is truncated in logical units first and then
    // divided by 4 to get device pixels; another order could round to a neighbouring pixel. The
    // square's left edge is half its width, 2 pixels, left of that.
    const int x5 = chart->m_rcPlotD.left + int(300.0 / 600 * chart->m_nW) / 4;
    EXPECT_EQ(x5 - 2, Numbers(squares[5])[0]);
}

TEST_F(ChartCommandsTest, PredictsOffRestoresTheDefaultRangesOfTheWholeChartData)
{
    App().m_nState = VS_TEST_OPEN | VS_RESULTS;
    CViewChart* chart = Pane<CViewChart1>();
    CChartParamInfo& ve = m_doc->m_chartData.GetParamInfo(6); // not drawn by this chart
    // Both limits are set away from the defaults, so that the restoring shows on each of them.
    m_doc->m_chartData.SetParamRange(-5, 999, 6);
    chart->OnCmdMsg(ID_CHART_PREDICTS, CN_COMMAND, nullptr); // on: nothing is rebuilt
    EXPECT_TRUE(chart->m_dwStyle & CHS_PREDICTS);
    EXPECT_EQ(999.0, ve.m_dMax);
    chart->OnCmdMsg(ID_CHART_PREDICTS, CN_COMMAND, nullptr); // off
    EXPECT_FALSE(chart->m_dwStyle & CHS_PREDICTS);
    EXPECT_EQ(ve.m_dDefaultMin, ve.m_dMin);
    EXPECT_EQ(ve.m_dDefaultMax, ve.m_dMax);
}

TEST_F(ChartCommandsTest, PrintChartPrintsThisPanesChartOnceThenTheWholeReportAgain)
{
    CViewChart* chart = Pane<CViewChart3>();
    const CString pdf = "C:\\chart.pdf";
    bool print = true;
    // Answers the print dialog in place of a user and sends the output to a file. It captures
    // print by reference, so changing that variable later decides whether the next dialog is
    // accepted or cancelled.
    UiHooks::SetPrintDialogHandler([&print, &pdf](CPrintDialog& dialog) {
        dialog.m_pd.Flags |= PD_PRINTTOFILE;
        dialog.m_outputFile = pdf;
        return BOOL(print);
    });
    chart->OnCmdMsg(ID_CHART_PRINT, CN_COMMAND, nullptr);
    // The mode tells what was printed: 4 for this pane, 2 for the CViewChart1 pane further down, 0
    // for the whole report.
    EXPECT_EQ(4, m_doc->GetReportMode());
    // The request is used up by the print, which is why the plain print command that follows gets
    // the whole report.
    EXPECT_FALSE(chart->m_bPrintThisChart);
    EXPECT_TRUE(std::filesystem::exists(Host("chart.pdf")));

    chart->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr);
    EXPECT_EQ(0, m_doc->GetReportMode());

    // A print dialog cancelled after "Print Chart..." leaves the next print the whole report.
    print = false;
    chart->OnCmdMsg(ID_CHART_PRINT, CN_COMMAND, nullptr);
    EXPECT_FALSE(chart->m_bPrintThisChart);
    print = true;
    // Printing another pane in between moves the mode to 2, so the final 0 must come from the last
    // print and cannot be left over from the earlier one.
    Pane<CViewChart1>()->OnCmdMsg(ID_CHART_PRINT, CN_COMMAND, nullptr);
    EXPECT_EQ(2, m_doc->GetReportMode());
    chart->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr);
    EXPECT_EQ(0, m_doc->GetReportMode());
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    UiHooks::SetPrintDialogHandler(nullptr);
}

// ---- the parameter dialog from the chart ------------------------------------------------------

namespace {

// Checks exactly the named items of the dialog's list.
void CheckOnly(CCheckDragListBox& list, std::initializer_list<const char*> names)
{
    // The last entry of the list is left untouched, so a name standing there would not be checked.
    // A list of one entry or none is not changed at all.
    for (int i = 0; i + 1 < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        bool wanted = false;
        // Names must match the whole text of an item; one that matches nothing is ignored
        // silently. An empty list of names unchecks the items.
        for (const char* name : names)
            wanted |= text == name;
        list.SetItemData(i, wanted ? 1 : 0);
    }
}

} // namespace

TEST_F(ChartCommandsTest, ParametersChosenInTheDialogBecomeTheCurvesInCatalogueOrder)
{
    CViewChart* chart = Pane<CViewChart2>();
    // The steps must be queued before the command is sent, because a modal dialog holds up
    // OnCmdMsg until it closes. Each step serves one dialog, in the order queued.
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        auto& dlg = static_cast<CShowParamsDlg&>(dialog);
        EXPECT_EQ(1, dlg.m_nMinCount);
        EXPECT_EQ(4, dlg.m_nMaxCount);
        EXPECT_TRUE(dlg.m_bCatalogueOrder);
        EXPECT_TRUE(dlg.IsExcluded(0) && dlg.IsExcluded(1) && dlg.IsExcluded(2));
        EXPECT_FALSE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
        // The names are given in the reverse of the expected legend order, though CheckOnly only
        // marks items and does not depend on it.
        CheckOnly(dlg.m_list, {"VO2", "VE", "HR"});
        driver.PressOk();
    });
    script.Then([](CDialog&, DialogDriver& driver) { driver.PressCancel(); });
    chart->OnCmdMsg(ID_CHART_PARAMETERS, CN_COMMAND, nullptr);
    ASSERT_EQ(3, chart->GetParamCount());
    EXPECT_EQ("HR    VE    VO2", chart->m_strLegend);
    // Cancel changes nothing.
    chart->OnCmdMsg(ID_CHART_PARAMETERS, CN_COMMAND, nullptr);
    // Shows that the second dialog really opened and was cancelled; without this an unchanged
    // legend would prove nothing.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ("HR    VE    VO2", chart->m_strLegend);
}

TEST_F(ChartCommandsTest, TheXAxisIsTheOneParameterChosenInTheDialog)
{
    CViewChart* chart = Pane<CViewChart1>();
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        auto& dlg = static_cast<CShowParamsDlg&>(dialog);
        EXPECT_TRUE(dlg.m_bSingleChoice);
        EXPECT_EQ(0, dlg.m_nMaxCount);
        CheckOnly(dlg.m_list, {"WATT"});
        driver.PressOk();
    });
    // Pressing OK with nothing checked is a different path from Cancel: the dialog is accepted,
    // but its empty choice must not replace the axis.
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        CheckOnly(static_cast<CShowParamsDlg&>(dialog).m_list, {});
        driver.PressOk();
    });
    chart->OnCmdMsg(ID_CHART_X_PARAMETERS, CN_COMMAND, nullptr);
    EXPECT_EQ(19, chart->m_nParamX);
    // None checked: the axis stays.
    chart->OnCmdMsg(ID_CHART_X_PARAMETERS, CN_COMMAND, nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(19, chart->m_nParamX);
    // Takes the last text drawn as the axis name, so this check depends on the chart writing that
    // name after its other texts.
    EXPECT_EQ("WATT", QuotedText(Calls(Record(chart), "TextOut").back()));
}
