// The flow-volume charts: the patient's spirometry results file read once per test, the maximal
// loop and the volume bars placed on the reversed volume axis, the tidal loops from the online
// samples, and the commands of the chart.
#include "OnLineChartFixture.h"

#include "views/ViewChartCO.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <fstream>

namespace {

// The points of the recorded polylines drawn with the solid pen of that width and colour.
std::vector<std::vector<CPoint>> PolylinesWith(const std::vector<CString>& log, int width, COLORREF colour)
{
    std::vector<std::vector<CPoint>> found;
    for (const CString& line : CallsWithPen(log, "Polyline", width, colour))
        found.push_back(RecordedPoints(line));
    return found;
}

} // namespace

class FlowVolumeTest : public FlowVolumeFixture {
protected:
    int BoxesWith(UINT id) const
    {
        int count = 0;
        for (const auto& box : m_answers->Boxes())
            count += box.text == Text(id);
        return count;
    }

};

TEST_F(FlowVolumeTest, ThePatientsResultsFileIsReadOnceWithOneMessage)
{
    WriteResults(FixtureText("totorvi.csv"));
    OpenTest();
    EXPECT_DOUBLE_EQ(m_doc->m_dFlowVolumeIC, 2.5);
    EXPECT_DOUBLE_EQ(m_doc->m_dFlowVolumeERV, 1.7);
    EXPECT_DOUBLE_EQ(m_doc->m_dFlowVolumeTLC, 6.1);
    EXPECT_EQ(m_doc->m_adFlowVolumeX.size(), 121u);
    EXPECT_EQ(m_doc->m_adFlowVolumeY.size(), 121u);
    EXPECT_EQ(BoxesWith(IDS_FV_PREDICT_VALUES_USED), 1);
    // The second flow-volume pane of the test read nothing; repaints and a new initial update
    // read nothing again, not even a changed file.
    ASSERT_TRUE(Pane<CViewChartFV3>());
    WriteResults("TLC\t9.0\r\n");
    RecordWithPens(m_fv);
    Record(Pane<CViewChartFV3>());
    Pane<CViewChartFV3>()->OnInitialUpdate();
    EXPECT_EQ(BoxesWith(IDS_FV_PREDICT_VALUES_USED), 1);
    EXPECT_DOUBLE_EQ(m_doc->m_dFlowVolumeTLC, 6.1);
}

TEST_F(FlowVolumeTest, WithoutAResultsFileTheChartShowsAxesGridAndLegendSilently)
{
    OpenTest();
    EXPECT_TRUE(m_answers->Boxes().empty());
    EXPECT_EQ(m_doc->m_dFlowVolumeTLC, NO_VALUE);
    m_fv->m_dwStyle |= CHS_GRID;
    AddBreathing(Data(), 0.0, 20.0);
    const std::vector<CString> log = RecordWithPens(m_fv);
    EXPECT_TRUE(Calls(log, "Polyline").empty()); // no loop, no tidal loops without TLC
    EXPECT_TRUE(Calls(log, "Rectangle").size() == 1u); // the frame only, no bars
    EXPECT_FALSE(Calls(log, "LineTo").empty());
    bool legend = false;
    for (const CString& line : Calls(log, "TextOut"))
        legend = legend || QuotedText(line) == "Volume";
    EXPECT_TRUE(legend);
}

TEST_F(FlowVolumeTest, FilesTooLargeMalformedOrLinkedAreRefusedWithTheirName)
{
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"too large", [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(CSpirometryResults::MaxFileSize + 10, '\n');
         }},
        {"malformed", [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary) << "TLC\t6.1\r\n[PlotFV]\r\nVolume\tFlow\r\n0.1\r\n";
         }},
        {"a link", [](const std::filesystem::path& p) {
             const std::filesystem::path target = p.parent_path() / "elsewhere.csv";
             std::ofstream(target, std::ios::binary) << "TLC\t6.1\r\n";
             std::filesystem::create_symlink(target, p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_resultsFile);
        c.make(m_resultsFile);
        const size_t before = m_answers->Boxes().size();
        OpenTest();
        ASSERT_EQ(m_answers->Boxes().size(), before + 1);
        const std::string text = m_answers->LastText().GetString();
        EXPECT_NE(text.find("totorvi.csv"), std::string::npos) << text;
        EXPECT_EQ(m_doc->m_dFlowVolumeTLC, NO_VALUE);
        EXPECT_TRUE(m_doc->m_adFlowVolumeX.empty());
        RecordWithPens(m_fv);
        EXPECT_EQ(m_answers->Boxes().size(), before + 1);
        m_doc->OnCloseDocument();
    }
}

TEST_F(FlowVolumeTest, TheLoopStartsAtTLCAndTheBarsStandWhereTheVolumesPutThem)
{
    WriteResults(FixtureText("totorvi.csv"));
    OpenTest();
    const std::vector<CString> log = RecordWithPens(m_fv);
    // The axes: 0 .. 7 L (the litre above TLC 6.1), flow +-9 L/s (1.1 x the loop's 7.9 L/s).
    EXPECT_EQ(m_fv->GetChannel(CViewChartOnLine::Volume).m_dMin, 0.0);
    EXPECT_EQ(m_fv->GetChannel(CViewChartOnLine::Volume).m_dMax, 7.0);
    EXPECT_EQ(m_fv->GetChannel(CViewChartOnLine::Flow).m_dMax, 9.0);
    EXPECT_EQ(m_fv->GetChannel(CViewChartOnLine::Flow).m_dMin, -9.0);
    const CRect plot = m_fv->m_rcPlotD;
    // Device x of a lung volume: 7 L at the left edge, 0 L at the right.
    const auto x = [&](double litres) { return plot.left + (7.0 - litres) / 7.0 * plot.Width(); };
    const auto y = [&](double flow) { return plot.bottom - (flow + 9.0) / 18.0 * plot.Height(); };

    const auto loops = PolylinesWith(log, CViewChartFV::MaximalLoopWidth, CViewChartFV::MaximalLoopColour);
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<CPoint>& loop = loops[0];
    ASSERT_EQ(loop.size(), 121u);
    EXPECT_NEAR(loop.front().x, x(6.1), 1);
    EXPECT_NEAR(loop.front().y, y(0.0), 1);
    // Expiration runs to the right (toward smaller lung volumes) and ends at TLC - FVC.
    EXPECT_GT(loop[10].x, loop.front().x);
    EXPECT_LT(loop[10].y, y(0.0)); // expiratory flow above zero
    EXPECT_NEAR(loop[60].x, x(6.1 - 4.2), 1);
    EXPECT_NEAR(loop.back().x, x(6.1), 1);

    // TLC over the whole height from 6.1 L to 0; IC from TLC to 3.6 L; ERV from 3.6 L to 1.9 L.
    const std::vector<CString> rects = Calls(log, "Rectangle");
    ASSERT_EQ(rects.size(), 4u); // the frame and three bars
    const auto spans = [&](const CString& line, double from, double to) {
        const std::vector<CPoint> p = RecordedPoints(line);
        return std::abs(std::min(p[0].x, p[1].x) - x(from)) <= 1 && std::abs(std::max(p[0].x, p[1].x) - x(to)) <= 1;
    };
    EXPECT_TRUE(spans(rects[1], 6.1, 0.0)) << rects[1].GetString();
    EXPECT_TRUE(spans(rects[2], 6.1, 3.6)) << rects[2].GetString();
    EXPECT_TRUE(spans(rects[3], 3.6, 1.9)) << rects[3].GetString();
    std::vector<std::string> labels;
    for (const CString& line : Calls(log, "TextOut"))
        labels.push_back(QuotedText(line));
    for (const char* label : {"TLC", "IC", "ERV"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

TEST_F(FlowVolumeTest, TidalLoopsHangFromTheFunctionalResidualCapacity)
{
    WriteResults(FixtureText("totorvi.csv"));
    OpenTest();
    AddBreathing(Data(), 0.0, 40.0); // ten breaths of 4 s
    ASSERT_GE(Data().m_breathRanges.GetSize(), 9);
    const std::vector<CString> log = RecordWithPens(m_fv);
    const CRect plot = m_fv->m_rcPlotD;
    const auto x = [&](double litres) { return plot.left + (7.0 - litres) / 7.0 * plot.Width(); };
    // The last three breaths, each in the next colour of the first list.
    const COLORREF pens[] = {RGB(0, 0, 128), RGB(0, 128, 128), RGB(0, 128, 0)};
    for (COLORREF pen : pens) {
        const auto loops = PolylinesWith(log, 1, pen);
        ASSERT_EQ(loops.size(), 1u) << std::hex << pen;
        int leftmost = INT_MAX, rightmost = INT_MIN;
        for (const CPoint& p : loops[0]) {
            leftmost = std::min(leftmost, int(p.x));
            rightmost = std::max(rightmost, int(p.x));
        }
        // Volume 0 at FRC = TLC - IC = 3.6 L, a sample's volume v at 3.6 - v (up to 1.9 L).
        EXPECT_NEAR(leftmost, x(3.6), 2);
        EXPECT_NEAR(rightmost, x(3.6 - 1.5 * 4.0 / M_PI), 3);
    }
    EXPECT_TRUE(PolylinesWith(log, 1, RGB(128, 0, 0)).empty()); // no fourth breath
    // The reset empties the loops: only the maximal loop remains.
    m_fv->ResetLoops();
    EXPECT_EQ(Data().GetSize(), 0);
    EXPECT_EQ(Calls(RecordWithPens(m_fv), "Polyline").size(), 1u);
}

TEST_F(FlowVolumeTest, TheContextMenusOfferWhatEachChartDoes)
{
    OpenTest();
    const struct {
        UINT id;
        bool fv, online;
    } cases[] = {
        {ID_CHART_GRID, true, false},        {ID_CHART_PARAMETERS, false, true}, {ID_CHART_SHOW_EVENTS, false, true},
        {ID_CHART_PREDICTS, false, false},   {ID_CHART_LINEAR, false, false},    {ID_CHART_POINTING, false, false},
        {ID_CHART_PRINT, false, false},      {ID_CHART_X_PARAMETERS, false, false},
    };
    const auto fv = ContextMenuItems(m_fv);
    const auto online = ContextMenuItems(Pane<CViewChartOnLine2>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fv.at(c.id).enabled, c.fv);
        EXPECT_EQ(online.at(c.id).enabled, c.online);
    }
    m_fv->m_dwStyle |= CHS_GRID;
    EXPECT_TRUE(ContextMenuItems(m_fv).at(ID_CHART_GRID).checked);
}

TEST_F(FlowVolumeTest, AfterTheTestTheScrollBarStepsThroughTheBreaths)
{
    WriteResults(FixtureText("totorvi.csv"));
    OpenTest();
    App().m_nState = VS_TEST_OPEN | VS_RESULTS;
    AddBreathing(Data(), 0.0, 40.0);
    const int breaths = int(Data().m_breathRanges.GetSize());
    RecordWithPens(m_fv); // enters the history view
    ASSERT_TRUE(m_fv->m_bScrollMode);
    EXPECT_EQ(m_fv->GetDrawnBreath(), 0);
    // Breath 0 first, in the first colour: its samples are the first ones.
    const auto first = PolylinesWith(RecordWithPens(m_fv), 1, RGB(0, 0, 128));
    ASSERT_EQ(first.size(), 1u);
    m_fv->OnHScrollChart(SB_LINERIGHT, 0, nullptr);
    m_fv->OnHScrollChart(SB_PAGERIGHT, 0, nullptr);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), 2);
    m_fv->OnHScrollChart(SB_THUMBTRACK, CViewChartOnLine::ScrollLimit, nullptr);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), breaths - 1);
    m_fv->OnHScrollChart(SB_LINERIGHT, 0, nullptr);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), breaths - 1);
    m_fv->OnKeyDownChart('L', 1, 0);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), breaths - 2);
    for (int i = 0; i < breaths + 2; ++i)
        m_fv->OnHScrollChart(SB_LINELEFT, 0, nullptr);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), 0);
    m_fv->OnKeyDownChart('r', 1, 0);
    RecordWithPens(m_fv);
    EXPECT_EQ(m_fv->GetDrawnBreath(), 1);
}
