// The online signal charts: channels and their settings, the live window drawn sample by sample,
// the history view paged with its scroll bar and keys, and the "DISPLAY_ONLINE" mutex.
#include "OnLineChartFixture.h"

#include "views/ViewChartCO.h"

#include "measure/rows/Marker.h"
#include "measure/rows/TestData.h"

#include "../application/ModalScript.h"
#include "../../../resources/Vamber/resource.h"
#include "core/Clock.h"
#include "core/Handle.h"
#include "ui/ScrollBar.h"

#include <QImage>

#include <atomic>
#include <thread>

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x00FFFF is yellow and 0x0000FF
// is red. A colour goes with the position among the shown channels, not with the channel: under
// "0101" Volume takes the first one.
constexpr COLORREF FirstCurve = 0x00FFFF;
constexpr COLORREF SecondCurve = 0x0000FF;

// The LineTo calls drawn with the one-pixel pen of the colour.
std::vector<CString> LinesInColour(const std::vector<CString>& log, COLORREF colour)
{
    return CallsWithPen(log, "LineTo", 1, colour);
}

// The share of the plot's pixels in the colour.
int PixelsOf(const QImage& image, const CRect& plot, COLORREF colour)
{
    int hits = 0;
    // The right and bottom of a CRect lie just outside it, hence the strict comparisons. The
    // result is a count of pixels, so a limit such as the 200 used below depends on the size of
    // the plot.
    for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = plot.left; x < plot.right; ++x)
            hits += image.pixel(x, y) == Rgb(colour);
    return hits;
}

} // namespace

// Character i of the string switches channel i, in the order Flow, Volume, FO2, FCO2; characters
// after the fourth show nothing here. One chart goes through all the cases, so each call has to
// replace the name list of the case before: "0010000" must leave one name after the four of
// "1111".
TEST_F(OnLineChartTest, ChannelStringsChooseTheChannelsInChannelOrder)
{
    const struct {
        const char* channels;
        std::vector<std::string> names;
    } cases[] = {
        {"1000", {"Flow"}},
        {"0101", {"    Volume", "    FCO2"}},
        {"1111", {"Flow", "    Volume", "    FO2", "    FCO2"}},
        {"0010000", {"    FO2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        m_chart->SetChannelString(c.channels);
        std::vector<std::string> names;
        for (int i = 0; i < m_chart->m_curveNames.GetSize(); ++i)
            names.emplace_back(m_chart->m_curveNames[i].GetString());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(m_chart->GetParamCount(), int(c.names.size()));
    }
    // An empty string changes nothing.
    m_chart->SetChannelString("");
    // This is the string of the last case with all its seven characters, so the chart keeps a
    // string as given and does not cut it to four.
    EXPECT_EQ(m_chart->GetChannelString(), "0010000");
}

TEST_F(OnLineChartTest, ANewPaneShowsFlowAloneAndStoresTheOnlineKeys)
{
    EXPECT_EQ(m_chart->GetChannelString(), "1000");
    EXPECT_EQ(m_chart->GetParamCount(), 1);
    EXPECT_EQ(m_chart->GetChannel(CViewChartOnLine::Flow).m_dMin, -10.0);
    EXPECT_EQ(m_chart->GetChannel(CViewChartOnLine::Flow).m_dMax, 10.0);
    // Both settings are moved away from those of a new pane first, so that the stored values
    // cannot be mistaken for defaults. SerializeSettings(FALSE) then writes the profile and
    // SerializeSettings(TRUE) reads it.
    m_chart->SetChannelString("0101");
    m_chart->m_dwStyle |= CHS_EVENTS | CHS_THRESHOLDS;
    m_chart->SerializeSettings(FALSE);
    const CString section = "Settings\\ViewsOnLine\\CViewChartOnLine2\\";
    EXPECT_EQ(m_chart->m_strProfileSection, section);
    EXPECT_EQ(App().GetProfileString(section, "ParamsStr"), "0101");
    // Only the bits of 0x83f are kept: the events stay, the thresholds do not.
    EXPECT_EQ(App().GetProfileInt(section, "Style", 0), int(CHS_EVENTS));
    // Written straight into the profile, because saving would drop the thresholds bit. After
    // loading, the bits under 0x383F have to be those of 0x2010 and no others.
    App().WriteProfileInt(section, "Style", 0x2010);
    m_chart->SerializeSettings(TRUE);
    EXPECT_EQ(m_chart->m_dwStyle & 0x383F, DWORD(CHS_THRESHOLDS | 0x10));
}

// n counts from 1 over the shown channels only: with "1011" and n = 2 it is FO2 that stays, since
// Volume is off and not counted. An n past the last shown channel leaves "0000", a valid string
// without channels, unlike the empty string, which is ignored. The caller undoes the change by
// passing the returned string to SetChannelString.
TEST_F(OnLineChartTest, KeepOnlyChannelLeavesTheNthShownChannelAndGivesTheStringBack)
{
    const struct {
        const char* channels;
        int n;
        const char* kept;
    } cases[] = {
        {"1011", 1, "1000"}, {"1011", 2, "0010"}, {"1011", 3, "0001"}, {"0101", 2, "0001"}, {"1111", 5, "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channels) + " " + std::to_string(c.n));
        m_chart->SetChannelString(c.channels);
        const CString previous = m_chart->KeepOnlyChannel(c.n);
        EXPECT_EQ(previous, c.channels);
        EXPECT_EQ(m_chart->GetChannelString(), c.kept);
        m_chart->SetChannelString(previous);
        EXPECT_EQ(m_chart->GetChannelString(), c.channels);
    }
}

TEST_F(OnLineChartTest, ASampleOneWindowAfterTheStartStaysTheNextStartsANewWindow)
{
    m_chart->m_dTimeWindow = 10.0;
    for (double t : {0.0, 2.0, 5.0})
        AddOnLineSample(Data(), t, 1, 1, 16, 4);
    // One update handles all three waiting samples. The window starts at index 1, the sample at 2
    // s, neither at the first sample nor at the last.
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    // The first step after the request wipes and starts at the newest sample of its step.
    EXPECT_FALSE(m_chart->IsRedrawAllSet());
    EXPECT_EQ(m_chart->GetLiveWindowStart(), 2.0);
    EXPECT_EQ(m_chart->GetLiveFirstSample(), 1);
    AddOnLineSample(Data(), 12.0, 1, 1, 16, 4); // exactly one window after 2 s
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    EXPECT_EQ(m_chart->GetLiveWindowStart(), 2.0);
    // 12.05 - 2 = 10.05 s is more than the window of 10 s, while the 12 - 2 = 10 s before was not.
    // The sample that crosses the limit becomes the first of the new window: index 4 after those
    // at 0, 2, 5 and 12 s.
    AddOnLineSample(Data(), 12.05, 1, 1, 16, 4);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    // The start has gone through a float, and 12.05 has no exact binary form, so a comparison with
    // the double 12.05 would fail. The whole seconds elsewhere are exact in both types.
    EXPECT_EQ(m_chart->GetLiveWindowStart(), 12.05f);
    EXPECT_EQ(m_chart->GetLiveFirstSample(), 4);
    // A full redraw asked again: the next step starts a clean window at its sample.
    m_chart->RequestFullRedraw();
    EXPECT_TRUE(m_chart->IsRedrawAllSet());
    // Only 0.95 s after the window's start, so time alone would not begin a new window here; the
    // request does.
    AddOnLineSample(Data(), 13.0, 1, 1, 16, 4);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    EXPECT_EQ(m_chart->GetLiveWindowStart(), 13.0);
    EXPECT_EQ(m_chart->GetLiveFirstSample(), 5);
    EXPECT_FALSE(m_chart->IsRedrawAllSet());
}

TEST_F(OnLineChartTest, WhileTheRedrawAllFlagIsSetARepaintShowsNoLiveCurve)
{
    // Adding samples does not notify the chart, so the flag is still set at the first repaint. The
    // HINT_NEW_ROW update further down is what clears it and lets the curve appear.
    AddBreathing(Data(), 0.0, 20.0);
    EXPECT_TRUE(m_chart->IsRedrawAllSet());
    const QImage before = Screen(m_chart);
    // The sample area (the channel labels stand left of it in the curve's colour).
    const CRect samples(m_chart->SampleAreaOrigin().x + 1, m_chart->m_rcPlotD.top, m_chart->m_rcPlotD.right,
                        m_chart->m_rcPlotD.bottom);
    EXPECT_EQ(PixelsOf(before, samples, FirstCurve), 0);
    // Frame and axes are there.
    EXPECT_FALSE(LinesInColour(RecordWithPens(m_chart), 0xFFFFFF).empty());
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    EXPECT_GT(PixelsOf(Screen(m_chart), samples, FirstCurve), 200);
}

TEST_F(OnLineChartTest, LiveSegmentsRunFromTheLeftEdgeAndStayInsideThePlot)
{
    m_chart->SetChannelString("0101");
    m_chart->m_dTimeWindow = 10.0;
    // Volume: 0 (middle of -5..5), 5 (top), far above and below the range; FCO2 0..10.
    const double volumes[] = {0.0, 0.0, 5.0, 40.0, -40.0, 0.0};
    for (int i = 0; i < 6; ++i)
        AddOnLineSample(Data(), 100.0 + i, 0.0, volumes[i], 16.0, 10.0 * i / 5);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr); // starts the window at 101 s and draws on
    // The log is taken from a repaint after the update, so it shows the live window drawn again
    // from the samples and not just the newest segment.
    const std::vector<CString> log = RecordWithPens(m_chart);
    const CRect plot = m_chart->m_rcPlotD;
    const int left = m_chart->SampleAreaOrigin().x;
    // Volume is the first shown channel (first colour), FCO2 the second.
    const std::vector<CString> volume = LinesInColour(log, FirstCurve);
    // Entry k of the list ends at sample k + 1, because sample 0 lies before the window's start.
    // Entry 0 therefore ends at the 101 s sample itself, on the left edge.
    ASSERT_EQ(volume.size(), 5u); // samples 1..5
    const auto end = [](const CString& line) { return RecordedPoints(line).back(); };
    EXPECT_NEAR(end(volume[0]).x, left, 1);
    EXPECT_NEAR(end(volume[0]).y, (plot.top + plot.bottom) / 2, 1);
    EXPECT_NEAR(end(volume[1]).y, plot.top, 1);
    EXPECT_NEAR(end(volume[2]).y, plot.top, 1);    // 40 L drawn on the top edge
    EXPECT_NEAR(end(volume[3]).y, plot.bottom, 1); // -40 L on the bottom edge
    // 105 s lies four tenths of the window after the start at 101 s.
    EXPECT_NEAR(end(volume[4]).x, left + (plot.right - left) * 4 / 10, 1);
    const std::vector<CString> co2 = LinesInColour(log, SecondCurve);
    ASSERT_EQ(co2.size(), 5u);
    EXPECT_NEAR(end(co2[4]).y, plot.top, 1); // 10 % at the top of 0..10
}

TEST_F(OnLineChartTest, OnlyTheActivationBitRepaintsTheChart)
{
    const struct {
        LPARAM hint;
        bool repaints;
    } cases[] = {{HINT_CHANGED, false}, {HINT_AVERAGING, false}, {HINT_ONLINE, true}, {HINT_EVENT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        // Clears the update region left by the previous case; otherwise one repainting hint would
        // make every later case look like a repaint.
        m_chart->ValidateRect(nullptr);
        m_chart->OnUpdate(nullptr, c.hint, nullptr);
        CRect update;
        EXPECT_EQ(m_chart->GetUpdateRect(&update) != FALSE, c.repaints);
    }
}

TEST_F(OnLineChartTest, DisplayOnlineHeldElsewhereDelaysTheDrawingButDoesNotStopIt)
{
    // With the virtual clock the ticks can be compared exactly: 100 for the full wait, 0 when the
    // mutex is free.
    VirtualClock clock(0, true);
    AddBreathing(Data(), 0.0, 2.0);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    const int lastX = m_chart->GetLastPoint(CViewChartOnLine::Flow).x;

    std::atomic<bool> holding{false};
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The mutex has to be held by another thread. A Win32 mutex lets its owning thread take it
    // again at once, so holding it in the test's own thread would not delay the chart.
    std::thread holder([&] {
        // OpenMutex creates nothing: it succeeds only if the named mutex already exists.
        HANDLE mutex = OpenMutex(SYNCHRONIZE, FALSE, CViewChartOnLine::DisplayMutexName);
        EXPECT_TRUE(mutex);
        EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
        holding = true;
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    // The update must not run before the other thread owns the mutex, or the chart would get it
    // without waiting.
    while (!holding)
        std::this_thread::yield();
    const DWORD before = GetTickCount();
    AddOnLineSample(Data(), 2.5, 1.0, 1.0, 16, 4);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    EXPECT_EQ(GetTickCount() - before, 100u); // waited its 100 ms
    EXPECT_GT(m_chart->GetLastPoint(CViewChartOnLine::Flow).x, lastX); // and drew the segment
    // The order matters: the thread waits for this event without a time limit, so joining first
    // would hang, and the handle may be closed only once the thread no longer uses it.
    SetEvent(release);
    holder.join();
    CloseHandle(release);
    // Free again: no wait.
    const DWORD after = GetTickCount();
    AddOnLineSample(Data(), 2.6, 1.0, 1.0, 16, 4);
    m_chart->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    EXPECT_EQ(GetTickCount() - after, 0u);
}

// Charts of a finished test. SetUp only puts the application into the results state; the chart
// changes to the history view at its next repaint, so a test adds its samples first and then calls
// EnterHistory or repaints itself. WindowStart gives a time in seconds, whereas
// GetHistoryFirstSample gives an index.
class OnLineHistoryTest : public OnLineChartTest {
protected:
    void SetUp() override
    {
        OnLineChartTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code would go on with a chart that may not have been set up.
        if (HasFailure())
            return;
        App().m_nState = VS_TEST_OPEN | VS_RESULTS;
        m_chart->m_dTimeWindow = 10.0;
    }
    // The history view entered by a repaint.
    void EnterHistory()
    {
        RecordWithPens(m_chart);
        ASSERT_TRUE(m_chart->m_bScrollMode);
        ASSERT_TRUE(m_chart->m_pScrollBar);
    }
    double WindowStart() const { return m_chart->GetHistoryWindowStart(); }
};

TEST_F(OnLineHistoryTest, LAndRPageByAWindowAndStopAtBothEnds)
{
    AddBreathing(Data(), 0.0, 35.0, 1.0); // samples at 0, 1, ..., 34 s
    EnterHistory();
    EXPECT_EQ(m_chart->m_pScrollBar->GetScrollLimit(), CViewChartOnLine::ScrollLimit);
    EXPECT_EQ(WindowStart(), 0.0);
    m_chart->OnKeyDownChart('R', 1, 0);
    EXPECT_EQ(WindowStart(), 9.0); // the sample before the first one at or after 10 s
    m_chart->OnKeyDownChart('r', 1, 0);
    // From 9 s the target is 19 s, and the sample before it is at 18 s. Forward pages thus share a
    // sample with the page before. The next press leads to 27 s, and the one after looks for 37 s,
    // finds nothing and takes the last sample.
    EXPECT_EQ(WindowStart(), 18.0);
    m_chart->OnKeyDownChart('R', 1, 0);
    m_chart->OnKeyDownChart('R', 1, 0);
    EXPECT_EQ(WindowStart(), 34.0); // the last sample
    m_chart->OnKeyDownChart('R', 1, 0);
    EXPECT_EQ(WindowStart(), 34.0);
    m_chart->OnKeyDownChart('L', 1, 0);
    EXPECT_EQ(WindowStart(), 22.0); // the sample before the first one before 24 s
    // 22 s goes to 10 s, then to 0, and the third press stays there. With samples one second apart
    // L moves back 12 s and R forward 9 s, so one does not undo the other.
    m_chart->OnKeyDownChart('l', 1, 0);
    m_chart->OnKeyDownChart('L', 1, 0);
    m_chart->OnKeyDownChart('L', 1, 0);
    EXPECT_EQ(WindowStart(), 0.0);
    m_chart->OnKeyDownChart('L', 1, 0);
    EXPECT_EQ(WindowStart(), 0.0);
}

TEST_F(OnLineHistoryTest, ScrollBarStepsMoveOneSampleAndTheThumbByRatio)
{
    AddBreathing(Data(), 0.0, 100.0, 1.0); // 100 samples: the bar has 327.68 positions per sample
    EnterHistory();
    m_chart->OnHScrollChart(SB_PAGERIGHT, 0, nullptr);
    EXPECT_EQ(m_chart->GetHistoryFirstSample(), 1);
    m_chart->OnHScrollChart(SB_LINERIGHT, 0, nullptr);
    EXPECT_EQ(m_chart->GetHistoryFirstSample(), 2);
    m_chart->OnHScrollChart(SB_LINELEFT, 0, nullptr);
    EXPECT_EQ(m_chart->GetHistoryFirstSample(), 1);
    // Half of the bar's range is half of the 100 samples, index 50, which is also 50 s because the
    // samples stand one second apart.
    m_chart->OnHScrollChart(SB_THUMBTRACK, CViewChartOnLine::ScrollLimit / 2, nullptr);
    EXPECT_EQ(m_chart->GetHistoryFirstSample(), 50);
    EXPECT_EQ(WindowStart(), 50.0);
    m_chart->ScrollToTime(80.0);
    EXPECT_EQ(WindowStart(), 75.0); // the first sample at or after 80 - 10 / 2
    m_chart->OnHScrollChart(SB_LINELEFT, 0, nullptr);
    // The target is 0 - 5 = -5 s, before the data, and the first sample at or after it is sample
    // 0. The step left before this call makes sure the chart has to move.
    m_chart->ScrollToTime(0.0);
    EXPECT_EQ(WindowStart(), 0.0);
    m_chart->OnHScrollChart(SB_LINELEFT, 0, nullptr);
    EXPECT_EQ(m_chart->GetHistoryFirstSample(), 0);
}

TEST_F(OnLineHistoryTest, AFinishedTestWithTheEmptyContainerShowsAxesAndScrollsHarmlessly)
{
    ASSERT_EQ(Data().GetSize(), 0);
    const std::vector<CString> log = RecordWithPens(m_chart);
    ASSERT_TRUE(m_chart->m_bScrollMode);
    EXPECT_EQ(m_chart->m_pScrollBar->GetScrollPos(), 0);
    EXPECT_TRUE(LinesInColour(log, FirstCurve).empty());
    EXPECT_FALSE(LinesInColour(log, 0xFFFFFF).empty());
    // The time labels of a window starting at 0.
    bool zero = false;
    for (const CString& line : Calls(log, "TextOut"))
        zero = zero || QuotedText(line).find("0:00") != std::string::npos;
    EXPECT_TRUE(zero);
    // Without samples there is no index to step to and no ratio between bar and samples, so every
    // command must leave both the bar and the window's start at 0.
    m_chart->OnKeyDownChart('R', 1, 0);
    m_chart->OnKeyDownChart('L', 1, 0);
    for (UINT code : {SB_LINERIGHT, SB_PAGELEFT, SB_THUMBTRACK})
        m_chart->OnHScrollChart(code, 1000, nullptr);
    m_chart->ScrollToTime(100.0);
    EXPECT_EQ(m_chart->m_pScrollBar->GetScrollPos(), 0);
    EXPECT_EQ(WindowStart(), 0.0);
    m_chart->m_dTimeWindow = 0.5; // no whole second: no time ticks and no labels
    for (const CString& line : Calls(RecordWithPens(m_chart), "TextOut"))
        EXPECT_EQ(QuotedText(line).find(':'), std::string::npos) << line.GetString();
}

// The chart is a plain object without a window, so the test sets the profile section itself and
// calls only the settings methods. Any stored string is turned into FCO2 alone: a short one grows
// to four characters ("1" to "0001"), a longer one keeps its length ("110011" to "000100").
// ParseParams has to follow the loading, before the names and the count are checked.
TEST_F(OnLineChartTest, TheCardiacOutputChartShowsFCO2AloneAndStoresItBack)
{
    CViewChartCO chart;
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"1111", "0001"}, {"1000", "0001"}, {"1", "0001"}, {"", "0001"}, {"110011", "000100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        chart.m_strProfileSection = "Settings\\ViewsOnLine\\CViewChartCO\\";
        App().WriteProfileString(chart.m_strProfileSection, "ParamsStr", c.stored);
        chart.SerializeSettings(TRUE);
        chart.ParseParams();
        EXPECT_EQ(chart.GetChannelString(), c.shown);
        EXPECT_EQ(chart.GetParamCount(), 1); // one report slot
        ASSERT_EQ(chart.m_curveNames.GetSize(), 1);
        EXPECT_EQ(chart.m_curveNames[0], "    FCO2");
        chart.SerializeSettings(FALSE);
        EXPECT_EQ(App().GetProfileString(chart.m_strProfileSection, "ParamsStr"), c.shown);
    }
}

TEST_F(OnLineHistoryTest, InsertEventProposesTheTimeOfDayAtTheIndicatorInTheWindow)
{
    AddBreathing(Data(), 3700.0, 60.0, 1.0);
    EnterHistory();
    m_chart->m_dTimeWindow = 50.0;
    ASSERT_EQ(WindowStart(), 3700.0);
    m_chart->m_bIndicatorMode = TRUE;
    // 25.4 s into a window of 50 s: 3725.4 s, proposed as 01:02:05.
    m_chart->m_ptIndicator.x = int(std::lround(25.4 / 50.0 * (m_chart->m_nW - m_chart->AxesWidth())));
    // The script must be in place before OnInsertEvent, which shows a modal dialog and returns
    // only when that is closed.
    ModalScript script;
    script.Then([](CDialog&, DialogDriver& driver) {
        driver.SetText(IDC_EVENT_NAME, "Cramp");
        driver.PressOk();
    });
    m_chart->OnInsertEvent();
    const CTestData& test = *m_doc->m_pTestData;
    ASSERT_EQ(test.GetMarkerCount(), 1);
    const COleDateTime& time = test.GetMarker(0)->m_time;
    EXPECT_EQ(time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond(), 3725);
    EXPECT_EQ(test.GetMarker(0)->m_strName, "Cramp");
    // Its line in the window, drawn in the event colour once shown.
    m_chart->m_dwStyle |= CHS_EVENTS;
    const std::vector<CString> lines = LinesInColour(RecordWithPens(m_chart), 0xFF0000);
    ASSERT_EQ(lines.size(), 1u);
    const int x = RecordedPoints(lines[0]).back().x;
    const int left = m_chart->SampleAreaOrigin().x;
    // The line stands at the marker's whole second, 25 s into the window, and not at the 25.4 s
    // where the indicator stood.
    EXPECT_NEAR(x, left + (m_chart->m_rcPlotD.right - left) * 25.0 / 50.0, 2); // at 3725 s
}

TEST_F(OnLineHistoryTest, InsertATOutsideTheExerciseShowsTheMessageAndChangesNothing)
{
    AddBreathing(Data(), 0.0, 60.0, 1.0);
    EnterHistory();
    m_chart->m_bIndicatorMode = TRUE;
    m_chart->m_ptIndicator.x = 100;
    m_chart->OnInsertAT();
    EXPECT_EQ(m_answers->LastText(), Text(IDS_BREATH_NOT_FOUND));
    // 0 means that no AT is set. A refused insertion must also leave the thresholds style off,
    // since a successful one would have a line to show.
    EXPECT_EQ(m_doc->m_pFullBreathMap->m_dwAT, 0u);
    EXPECT_FALSE(m_chart->m_dwStyle & CHS_THRESHOLDS);
}

// The factors multiply up: 1.1 to the power of 30 is about 17.45, which takes Flow's 10 to about
// 174.5 and Volume's -5 to about -87.2. Volume is scaled although the pane shows Flow alone, and a
// limit of 0 stays 0.
TEST_F(OnLineChartTest, YZoomScalesEveryChannelWithoutLimit)
{
    for (int i = 0; i < 30; ++i)
        m_chart->SetYZoom(1.1);
    EXPECT_NEAR(m_chart->GetChannel(CViewChartOnLine::Flow).m_dMax, 10.0 * std::pow(1.1, 30), 1e-6);
    EXPECT_NEAR(m_chart->GetChannel(CViewChartOnLine::Volume).m_dMin, -5.0 * std::pow(1.1, 30), 1e-6);
    EXPECT_EQ(m_chart->GetChannel(CViewChartOnLine::FO2).m_dMin, 0.0);
}

TEST_F(OnLineChartTest, ParametersChoosesTheChannelsInDialog161)
{
    App().m_nAplicationType = 0; // the gas curves offered
    ModalScript script;
    // The list holds the channels in channel order, and a click toggles an entry. Flow is selected
    // at first because a new pane shows it alone, so the two clicks turn "1000" into "0001".
    script.Then([](CDialog&, DialogDriver& driver) {
        EXPECT_TRUE(driver.IsItemSelected(IDC_DISPLAYING_LIST, 0));
        driver.ClickItem(IDC_DISPLAYING_LIST, 3); // FCO2 on
        driver.ClickItem(IDC_DISPLAYING_LIST, 0); // Flow off
        driver.PressOk();
    });
    m_chart->OnParameters();
    EXPECT_EQ(m_chart->GetChannelString(), "0001");
    ASSERT_EQ(m_chart->GetParamCount(), 1);
    EXPECT_EQ(m_chart->m_curveNames[0], "    FCO2");
}

TEST_F(OnLineHistoryTest, ThresholdLinesStandAtTheirTimeInTheWindow)
{
    AddBreathing(Data(), 0.0, 60.0, 1.0);
    m_chart->m_dTimeWindow = 40.0;
    EnterHistory();
    CFullBreathMap& map = *m_doc->m_pFullBreathMap;
    // A value other than 0 marks the threshold as set; the time of its line comes from the record.
    // AT at 30 s falls at 30/40 of the window, while RCP at 50 s lies beyond its end at 40 s.
    map.m_dwAT = 1;
    map.GetATRecord() = Row(30, {});
    map.m_dwRCP = 1;
    map.GetRCPRecord() = Row(50, {}); // past the window: not drawn
    m_chart->m_dwStyle |= CHS_THRESHOLDS;
    const std::vector<CString> log = RecordWithPens(m_chart);
    // The pen style is part of the search, so only a dash-dotted line in the AT colour counts,
    // never a curve or an axis.
    const std::vector<CString> at = CallsWithPen(log, "LineTo", 1, 0x0080FF, PS_DASHDOT);
    ASSERT_EQ(at.size(), 1u);
    const int left = m_chart->SampleAreaOrigin().x;
    EXPECT_NEAR(RecordedPoints(at[0]).back().x, left + (m_chart->m_rcPlotD.right - left) * 30 / 40, 2);
    EXPECT_TRUE(CallsWithPen(log, "LineTo", 1, 0x00FF00, PS_DASHDOTDOT).empty());
    bool label = false;
    for (const CString& line : Calls(log, "TextOut"))
        label = label || QuotedText(line) == "AT";
    EXPECT_TRUE(label);
}
