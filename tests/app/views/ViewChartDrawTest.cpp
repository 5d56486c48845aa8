// The chart's drawing at 1024 x 512, checked against the layout and mapping rules through the
// recording target (device coordinates of every call) and through rendered images.
#include "ChartFixture.h"

#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/NoValue.h"
#include "predict/PredictTorviParam.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Device point of a logical offset from the plot's bottom-left corner at the screen's scale.
CPoint PlotPoint(const CViewChart& chart, int x, int y)
{
    return CPoint(chart.m_rcPlotD.left + MulDiv(x, ChartTestScale::Device, ChartTestScale::Logical),
                  chart.m_rcPlotD.bottom + MulDiv(y, ChartTestScale::Device, ChartTestScale::Logical));
}

// The logical offsets of a value on an axis, by the mapping rule: (v - min) / (max - min) x length,
// truncated toward zero.
int Expected(double v, double min, double max, int length) { return int((v - min) / (max - min) * length); }

// "m:ss" as seconds.
int Seconds(const std::string& label)
{
    int m = 0, s = 0;
    return std::sscanf(label.c_str(), "%d:%d", &m, &s) == 2 ? m * 60 + s : -1;
}

// How many of the recorded rectangles of a point mark's size (the frame and the legend are larger)
// cover the device point 'at'.
long MarksAt(const std::vector<CString>& rectangles, CPoint at)
{
    return std::count_if(rectangles.begin(), rectangles.end(), [at](const CString& r) {
        const std::vector<int> v = Numbers(r);
        return v.size() == 4 && v[2] - v[0] < 16 && v[3] - v[1] < 16 && v[0] <= at.x && at.x <= v[2] &&
               v[1] <= at.y && at.y <= v[3];
    });
}

} // namespace

TEST_F(ChartTest, ThePlotLeavesOneAxisColumnPerCurveAndTheFrameEnclosesAllButTheLast)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    for (const auto& params : {std::vector<int>{}, std::vector<int>{4}, std::vector<int>{4, 6, 19}}) {
        CString selection(std::string(54, '0').c_str());
        for (int p : params)
            selection.SetAt(p, '1');
        chart->m_pParamSet->SetSelectionString(selection);
        chart->ParseParams();
        const std::vector<CString> log = Record(chart);
        const int n = int(params.size());
        const CSize ch = chart->m_charD; // the font's measured average width and height
        const int column = 2 * ch.cy;
        const CRect plot(n * column, 2 * ch.cy, Width - 2 * ch.cx, Height - column);
        SCOPED_TRACE(n);
        EXPECT_EQ(plot, chart->m_rcPlotD);

        const std::vector<CString> rectangles = Calls(log, "Rectangle");
        ASSERT_FALSE(rectangles.empty());
        const int frameLeft = plot.left - std::max(n - 1, 0) * column;
        EXPECT_EQ((std::vector<int>{frameLeft, plot.top + 1, plot.right, plot.bottom + 1}), Numbers(rectangles[0]));
        // One separator between each two axis columns, from the frame's bottom to its top.
        std::vector<int> separators;
        for (const CString& line : Calls(log, "LineTo")) {
            const std::vector<int> v = Numbers(line);
            if (v[0] == v[2] && v[1] == plot.bottom + 1 && v[3] == plot.top + 1)
                separators.push_back(v[0]);
        }
        std::vector<int> expected;
        for (int j = 1; j < n; ++j)
            expected.push_back(frameLeft + j * column);
        EXPECT_EQ(expected, separators);

        // The legend names the curves; without a curve there is no legend, the X labels stay.
        int legend = 0, xLabels = 0;
        for (const CString& line : Calls(log, "TextOut")) {
            const std::string text = QuotedText(line);
            legend += text.find("HR") != std::string::npos;
            xLabels += Seconds(text) >= 0 && RecordedPoints(line)[0].y > plot.bottom;
        }
        EXPECT_EQ(n == 0 ? 0 : 1, legend);
        EXPECT_GT(xLabels, 2);
    }
}

TEST_F(ChartTest, TimeTicksAndLabelsStandWhereTheTimeAxisPutsTheirValues)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    const std::vector<CString> log = Record(chart);
    const int tickDevice = chart->m_charD.cy / 3;
    std::vector<int> times, labelX;
    for (const CString& line : Calls(log, "TextOut")) {
        const int t = Seconds(QuotedText(line));
        const CPoint at = RecordedPoints(line)[0];
        if (t < 0 || at.y != chart->m_rcPlotD.bottom + tickDevice)
            continue;
        times.push_back(t);
        labelX.push_back(at.x);
        EXPECT_EQ(PlotPoint(*chart, Expected(t, 0, 600, chart->m_nW), 0).x, at.x) << QuotedText(line);
    }
    // Labels from 0 in equal steps below the axis maximum, fewer than the numeric capacity.
    ASSERT_GE(times.size(), 3u);
    const int step = times[1] - times[0];
    EXPECT_EQ(0, times.front());
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(step, times[i] - times[i - 1]);
    EXPECT_LT(times.back(), 600);
    EXPECT_GE(times.back() + step, 600);
    EXPECT_LT(int(times.size()), chart->m_nNumberLabels);
    // A tick under every label, the X-tick length long.
    std::set<int> ticks;
    for (const CString& line : Calls(log, "LineTo")) {
        const std::vector<int> v = Numbers(line);
        if (v[0] == v[2] && v[1] == chart->m_rcPlotD.bottom && v[3] == chart->m_rcPlotD.bottom + tickDevice)
            ticks.insert(v[0]);
    }
    EXPECT_EQ(std::set<int>(labelX.begin(), labelX.end()), ticks);
}

TEST_F(ChartTest, YLabelsStandLeftOfTheirTicksInTheirCurvesColumn)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4, 6});
    const std::vector<CString> log = Record(chart);
    // Curve j's column ends at -j column widths; its labels stand 2.5 characters and a tick further
    // left, their upward text centred on the tick.
    for (int j = 0; j < 2; ++j) {
        const int p = j == 0 ? 4 : 6;
        const double min = j == 0 ? 50 : 0, max = j == 0 ? 200 : 100;
        const int x = -j * chart->m_nAxisColumnL - int(2.5 * chart->m_charL.cx) - chart->m_tick.cx;
        std::vector<double> values;
        for (const CString& line : Calls(log, "TextOut")) {
            const CPoint at = RecordedPoints(line)[0];
            if (at.x != PlotPoint(*chart, x, 0).x)
                continue;
            const double v = std::atof(QuotedText(line).c_str());
            values.push_back(v);
            EXPECT_GE(v, min);
            EXPECT_LT(v, max);
            // Below the tick's height by half the text's length (the text runs upward from there).
            EXPECT_GT(at.y, PlotPoint(*chart, 0, Expected(v, min, max, -chart->m_nH)).y) << p;
        }
        SCOPED_TRACE(p);
        ASSERT_GE(values.size(), 3u);
        EXPECT_EQ(min, values.front());
        EXPECT_LT(int(values.size()), chart->m_nYLabels + 1);
    }
}

TEST_F(ChartTest, CurvePixelsLieOnTheSamples)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    const QImage image = Screen(chart);
    const QRgb yellow = Rgb(0x00FFFF); // curve 0 on a dark background
    for (int k = 1; k < 10; ++k) {
        const CPoint at = PlotPoint(*chart, Expected(60 * k, 0, 600, chart->m_nW),
                                    Expected(60 + 10 * k, 50, 200, -chart->m_nH));
        EXPECT_EQ(yellow, image.pixel(at.x, at.y)) << k;
    }
    // Nothing yellow far from the curve: below sample 5's point by a quarter of the plot.
    const CPoint sample5 = PlotPoint(*chart, Expected(300, 0, 600, chart->m_nW), Expected(110, 50, 200, -chart->m_nH));
    EXPECT_NE(yellow, image.pixel(sample5.x, sample5.y + chart->m_rcPlotD.Height() / 4));
}

TEST_F(ChartTest, TheLoadAgainstTimeIsAStaircaseAndAgainstAnotherParameterAPolyline)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {19});
    const auto polyline = [this, chart] {
        const std::vector<CString> lines = Calls(Record(chart), "Polyline");
        return lines.empty() ? std::vector<CPoint>{} : RecordedPoints(lines.front());
    };
    std::vector<CPoint> points = polyline();
    // The start, then for each sample the corner under the new value and the sample itself.
    ASSERT_EQ(1u + 2 * 11, points.size());
    for (int k = 0; k <= 10; ++k) {
        const CPoint sample = PlotPoint(*chart, Expected(60 * k, 0, 600, chart->m_nW),
                                        Expected(50.0 * (k / 2), 0, 300, -chart->m_nH));
        EXPECT_EQ(sample, points[size_t(2 + 2 * k)]) << k;
        EXPECT_EQ(CPoint(points[size_t(2 * k)].x, sample.y), points[size_t(1 + 2 * k)]) << k;
    }

    chart->m_nParamX = 4; // the load against the heart rate
    points = polyline();
    ASSERT_EQ(1u + 11, points.size());
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(PlotPoint(*chart, Expected(60 + 10 * k, 50, 200, chart->m_nW),
                            Expected(50.0 * (k / 2), 0, 300, -chart->m_nH)),
                  points[size_t(1 + k)]);
}

TEST_F(ChartTest, ValuesOffTheAxisLieOnItsEdges)
{
    FillSmallChartData();
    CChartData& data = m_doc->m_chartData;
    data.GetSeries(4).SetAt(3, 250.0); // above 200
    data.GetSeries(4).SetAt(7, 20.0);  // below 50
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    const std::vector<CPoint> points = RecordedPoints(Calls(Record(chart), "Polyline").at(0));
    EXPECT_EQ(chart->m_rcPlotD.top, points[1 + 3].y);
    EXPECT_EQ(chart->m_rcPlotD.bottom, points[1 + 7].y);
    EXPECT_EQ(PlotPoint(*chart, 0, Expected(120, 50, 200, -chart->m_nH)).y, points[1 + 6].y);
}

// A row whose value was not measured is no point of the curve: the line breaks there (a value alone
// between two gaps is marked), the points leave it out, and against another parameter a row
// without its x is left out as well. Drawn at its 0 it would read as a measured value.
TEST_F(ChartTest, AValueNotMeasuredBreaksTheCurveInsteadOfLyingAtZero)
{
    FillSmallChartData();
    CChartData& data = m_doc->m_chartData;
    data.GetSeries(4).SetAt(3, NO_VALUE);
    data.GetSeries(4).SetAt(5, NO_VALUE);
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    const auto sample = [chart](int k) {
        return PlotPoint(*chart, Expected(60 * k, 0, 600, chart->m_nW), Expected(60 + 10 * k, 50, 200, -chart->m_nH));
    };
    const auto pointsOf = [](const std::vector<CString>& calls) {
        std::vector<std::vector<CPoint>> all;
        for (const CString& call : calls)
            all.push_back(RecordedPoints(call));
        return all;
    };

    // Lines: the start and rows 0..2, then rows 6..10; row 4 alone is marked where it lies.
    std::vector<CString> log = Record(chart);
    const std::vector<std::vector<CPoint>> lines = pointsOf(Calls(log, "Polyline"));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ((std::vector<CPoint>{CPoint(chart->m_rcPlotD.left, sample(0).y), sample(0), sample(1), sample(2)}),
              lines[0]);
    EXPECT_EQ((std::vector<CPoint>{sample(6), sample(7), sample(8), sample(9), sample(10)}), lines[1]);
    EXPECT_EQ(1, MarksAt(Calls(log, "Rectangle"), sample(4)));
    EXPECT_EQ(0, MarksAt(Calls(log, "Rectangle"), sample(2)));

    // Points: a mark on every measured row, none for rows 3 and 5 where they are, nor at the
    // plot's bottom edge where a 0 would lie.
    chart->m_nChartType = CT_POINTS;
    log = Record(chart);
    const std::vector<CString> pointMarks = Calls(log, "Rectangle");
    EXPECT_TRUE(Calls(log, "Polyline").empty());
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const bool missing = k == 3 || k == 5;
        EXPECT_EQ(missing ? 0 : 1, MarksAt(pointMarks, sample(k)));
        if (missing)
            EXPECT_EQ(0, MarksAt(pointMarks, CPoint(sample(k).x, chart->m_rcPlotD.bottom - 1)));
    }

    // Against the heart rate: the load's rows without their x are left out of its line as well.
    chart->m_nChartType = CT_LINEAR;
    Choose(chart, {19});
    chart->m_nParamX = 4;
    const std::vector<std::vector<CPoint>> loadLines = pointsOf(Calls(Record(chart), "Polyline"));
    ASSERT_EQ(2u, loadLines.size()) << "broken at rows 3 and 5, row 4 alone marked";
    EXPECT_EQ(1u + 3, loadLines[0].size());
    EXPECT_EQ(5u, loadLines[1].size());
}

TEST_F(ChartTest, APredictedLimitBelowTheAxisWidensItAndTheChartPaintsAgain)
{
    FillSmallChartData();
    // Predicted VO2, VE and HR (index 2): the heart rate's lower limit lies below its axis.
    CObArray& predicted = m_doc->m_predictParams;
    while (predicted.GetSize() < 3)
        predicted.Add(new CPredictTorviParam("", NO_VALUE, NO_VALUE, NO_VALUE));
    CPredictTorviParam* hr = m_doc->m_predictParams.Get(2);
    hr->SetPredictValue(170.0);
    hr->SetPredictLowValue(40.0);
    hr->SetPredictHighValue(180.0);
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    chart->m_dwStyle |= CHS_PREDICTS;
    chart->Invalidate();
    chart->UpdateWindow();
    EXPECT_EQ(40.0, m_doc->m_chartData.GetParamInfo(4).m_dMin);
    EXPECT_EQ(200.0, m_doc->m_chartData.GetParamInfo(4).m_dMax);
    CRect pending;
    EXPECT_TRUE(chart->GetUpdateRect(&pending)); // the repaint on the widened range is asked for

    // The repaint: the Y axis now starts at 40, the two limit lines lie across the plot.
    const std::vector<CString> log = Record(chart);
    bool label40 = false;
    for (const CString& line : Calls(log, "TextOut"))
        label40 |= QuotedText(line) == "40";
    EXPECT_TRUE(label40);
    std::vector<int> limitLines;
    for (const CString& line : Calls(log, "LineTo")) {
        const std::vector<int> v = Numbers(line);
        if (v[1] == v[3] && v[0] == chart->m_rcPlotD.left && v[2] == chart->m_rcPlotD.right)
            limitLines.push_back(v[1]);
    }
    EXPECT_EQ((std::vector<int>{PlotPoint(*chart, 0, 0).y, PlotPoint(*chart, 0, Expected(180, 40, 200, -chart->m_nH)).y}),
              limitLines);
}

TEST_F(ChartTest, BlackPrintingHoldsOnlyBlackAndWhite)
{
    FillSmallChartData();
    App().m_nPrintColor = 0;
    m_doc->m_pFullBreathMap->m_dwAT = 1;
    m_doc->m_pFullBreathMap->GetATRecord() = Row(300, {});
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4, 6, 19});
    chart->m_dwStyle |= CHS_GRID | CHS_THRESHOLDS | CHS_EVENTS;
    chart->m_bActive = TRUE; // the screen's active mark stays off paper
    const QImage paper = Paper(chart);
    int inked = 0;
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x) {
            const QRgb c = paper.pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
            inked += qRed(c) < 128;
        }
    EXPECT_GT(inked, 2000); // curves, frame and text were drawn

    App().m_nPrintColor = 1; // colour printing keeps the colours
    const QImage colour = Paper(chart);
    bool coloured = false;
    for (int y = 0; y < colour.height() && !coloured; ++y)
        for (int x = 0; x < colour.width() && !coloured; ++x)
            coloured = colour.pixel(x, y) == Rgb(0x000080);
    EXPECT_TRUE(coloured);
}

TEST_F(ChartTest, PrintingOneCurveLeavesTheScreenAsItWas)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4, 6, 19});
    const QImage before = Screen(chart);
    COnLineParamSet* saved = chart->KeepOnlyCurve(2);
    EXPECT_EQ(1, chart->GetParamCount());
    EXPECT_EQ(6, chart->m_drawnParams[0]);
    Paper(chart);
    chart->SetDrawnParams(saved);
    EXPECT_EQ(3, chart->GetParamCount());
    EXPECT_TRUE(before == Screen(chart));
}

TEST_F(ChartTest, TheActiveChartIsMarkedOnTheScreenOnly)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    chart->m_bActive = TRUE;
    const std::vector<CString> fills = Calls(Record(chart), "FillRect");
    ASSERT_EQ(2u, fills.size());
    EXPECT_EQ((std::vector<int>{0, 0, Width, 3}), Numbers(fills[0]));
    EXPECT_EQ((std::vector<int>{Width - 3, 0, Width, Height}), Numbers(fills[1]));

    chart->m_bActive = FALSE;
    EXPECT_TRUE(Calls(Record(chart), "FillRect").empty());
}

TEST_F(ChartTest, ActivatingAPaneMovesTheMark)
{
    CViewChart* first = Pane<CViewChart1>();
    CViewChart* second = Pane<CViewChart2>();
    CFrameWnd* frame = first->GetParentFrame();
    frame->SetActiveView(first);
    EXPECT_TRUE(first->m_bActive);
    frame->SetActiveView(second);
    EXPECT_FALSE(first->m_bActive);
    EXPECT_TRUE(second->m_bActive);
}

TEST_F(ChartTest, TheOverlayOutlivesRepaintsAndNeverReachesPaper)
{
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {}); // an empty, black plot
    chart->MoveWindow(0, 0, Width, Height);
    chart->Invalidate();
    chart->UpdateWindow();
    const CRect column(2000, 200, 2040, 1800); // logical
    const QPoint inside(2020 * Width / CViewChart::LogicalWidth, 1000 * Height / CViewChart::LogicalHeight);
    const auto shown = [chart, inside] { return chart->BackingImage().pixel(inside); };
    ASSERT_EQ(qRgb(0, 0, 0), shown());

    chart->InvertOnScreen(column);
    EXPECT_EQ(qRgb(255, 255, 255), shown());
    chart->Invalidate(); // a repaint, as a hint or a resize makes
    chart->UpdateWindow();
    EXPECT_EQ(qRgb(255, 255, 255), shown());

    std::vector<CString> paper;
    QImage page(Width, Height, QImage::Format_RGB32);
    CDC dc;
    dc.AttachDevice(&page, true);
    dc.SetRecorder(&paper);
    DrawOnPaper(chart, dc, CPoint(0, 0), CSize(Width, Height), 96);
    EXPECT_TRUE(Calls(paper, "InvertRect").empty());

    chart->InvertOnScreen(column); // inverted again: gone
    chart->Invalidate();
    chart->UpdateWindow();
    EXPECT_EQ(qRgb(0, 0, 0), shown());
}

// ---- mends of the mapping and of the edge cases the drawing rules leave open -----------------

TEST(ChartMapping, AxisMapNeverDividesByAnEmptyRangeNorOverflows)
{
    struct Case {
        double v, min, max, length;
        int expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{0.5, 0, 1, 100, 50}, Case{0.999, 0, 1, 100, 99}, Case{-0.5, 0, 1, 100, -50},
                          Case{-0.005, 0, 1, 100, 0}, Case{0.5, 0, 1, -200, -100}, Case{5, 3, 3, 100, 0},
                          Case{5, 4, 3, 100, 0}, Case{nan, 0, 1, 100, 0}, Case{1, nan, 2, 100, 0},
                          Case{1, 0, inf, 100, 0}, Case{inf, 0, 1, 100, 1000000}, Case{1e300, 0, 1, 100, 1000000},
                          Case{-1e300, 0, 1, 100, -1000000}, Case{1e-300, 0, 1e-310, 100, 1000000}})
        EXPECT_EQ(c.expected, MapToAxis(c.v, c.min, c.max, c.length)) << c.v << " " << c.min << ".." << c.max;
}

TEST_F(ChartTest, AFlatAxisDrawsItsCurveOnTheBottomEdge)
{
    FillSmallChartData();
    m_doc->m_chartData.SetParamRange(80, 80, 4);
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    const std::vector<CPoint> points = RecordedPoints(Calls(Record(chart), "Polyline").at(0));
    for (const CPoint& p : points)
        EXPECT_EQ(chart->m_rcPlotD.bottom, p.y);
}

TEST_F(ChartTest, ATimeWindowWithoutRoomForALabelHasNoTicks)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {4});
    chart->m_bScrollMode = TRUE;
    chart->m_dTimeWindow = 120;
    for (const int width : {Width, 90}) {
        const std::vector<CString> log = Record(chart, width, Height);
        int ticks = 0;
        for (const CString& line : Calls(log, "LineTo")) {
            const std::vector<int> v = Numbers(line);
            ticks += v[0] == v[2] && v[1] == chart->m_rcPlotD.bottom && v[3] > v[1];
        }
        SCOPED_TRACE(width);
        EXPECT_EQ(chart->m_nTimeLabels > 0, ticks > 0);
        EXPECT_EQ(width == Width, chart->m_nTimeLabels > 0);
    }
}

TEST_F(ChartTest, TheGridFollowsTheFirstCurveAndIsNotDrawnWithoutOne)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    chart->m_dwStyle |= CHS_GRID;
    const auto gridLines = [this, chart] {
        int lines = 0;
        for (const CString& line : Calls(Record(chart), "LineTo")) {
            const std::vector<int> v = Numbers(line);
            lines += v[1] == v[3] && v[0] == chart->m_rcPlotD.left && v[2] == chart->m_rcPlotD.right;
        }
        return lines;
    };
    Choose(chart, {});
    EXPECT_EQ(0, gridLines());
    Choose(chart, {4});
    EXPECT_GT(gridLines(), 2);
}

TEST_F(ChartTest, CurvesPastTheEighthReuseThePalette)
{
    FillSmallChartData();
    CViewChart* chart = Pane<CViewChart1>();
    Choose(chart, {3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 19});
    const QImage image = Screen(chart); // eleven curves and axis columns, drawn without fault
    EXPECT_EQ(11, chart->GetParamCount());
    for (int j = 8; j < 11; ++j)
        EXPECT_EQ(chart->CurveColour(j - 8), chart->CurveColour(j));
    EXPECT_FALSE(image.isNull());
}
