// The drawing of CViewChart: layout, palette, frame, ticks and labels, grid, legend, predicted and
// threshold lines, the active mark, the curves and the coordinate maps. One routine for the screen
// and for paper; the device context's mapping stretches the 4096 x 2048 logical units over the
// window or over a box of the page.
#include "views/ViewChart.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/ChartData.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Marker.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/Record.h"
#include "measure/rows/NoValue.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "views/ChartDrawing.h"

#include "../../resources/Tolmar/resource.h"
#include "ui/DC.h"
#include "ui/MessageLoop.h"
#include "ui/ScrollBar.h"
#include "utilities/StringList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// DrawLineCurve treats this parameter differently when X is time.
constexpr int LoadParam = 19;
// The screen font is 13 pixels tall whatever the window's size.
constexpr int ScreenFontPixels = 13;
constexpr int ScreenLegendPixels = 14;
constexpr COLORREF GridColour = 0x008080;
// A COLORREF keeps blue in its high byte, so this is red 13, green 194 and blue 255, a light blue.
constexpr COLORREF ActiveMarkColour = 0xFFC20D;

// The values are the column numbers of Palette, so their order must match its columns.
enum Variant { ScreenDark, ScreenLight, PrintColour, PrintBlack, VariantCount };

// The palette: curves 0..7, X name, predicted X lines, frame and labels, events, AT, (unused), RCP,
// Aet; per variant.
constexpr COLORREF Palette[CViewChart::PaletteSize][VariantCount] = {
    {0x00FFFF, 0x008080, 0x000000, 0x000000}, {0x0000FF, 0x000080, 0x000080, 0x000000},
    {0x00FF00, 0x008000, 0x008000, 0x000000}, {0xFFFF00, 0x808000, 0x800000, 0x000000},
    {0x00FFFF, 0x008080, 0x000000, 0x000000}, {0x0000FF, 0x000080, 0x000080, 0x000000},
    {0x00FF00, 0x008000, 0x008000, 0x000000}, {0xFFFF00, 0x808000, 0x800000, 0x000000},
    {0xFF00FF, 0xFF00FF, 0x800080, 0x000000}, {0xFF00FF, 0xFF00FF, 0x800080, 0x000000},
    {0xFFFFFF, 0x000000, 0x000000, 0x000000}, {0xFF0000, 0xFF0000, 0xFF0000, 0x000000},
    {0x0080FF, 0x0080FF, 0x0080FF, 0x000000}, {0x79BCFF, 0x79BCFF, 0x79BCFF, 0xC5C5C5},
    {0x00FF00, 0x00FF00, 0x00FF00, 0x000000}, {0x00FFFF, 0x00FFFF, 0x00FFFF, 0x000000},
};

// Values v = from, from + step, ... below 'to'; nothing for a step that would never end.
template <typename Fn>
void ForEachStep(double from, double to, double step, Fn fn)
{
    // Written as a negated comparison so that a NaN step is refused too. The end is exclusive: 0
    // to 100 in steps of 25 gives 0, 25, 50 and 75.
    if (!(step > 0.0) || !std::isfinite(from) || !std::isfinite(to))
        return;
    for (double v = from; v < to; v += step)
        fn(v);
}

} // namespace

// ------------------------------------------------------------------------------------------ paint

void CViewChart::OnDraw(CDC* pDC)
{
    CFont font;
    CFont* old = nullptr;
    // The font comes first because the layout takes its margins from the character size; without a
    // font nothing is painted.
    if (!CreateFonts(pDC, &font, &old))
        return;
    SetColours(pDC);
    // The acquisition thread adds rows to the chart data and rescales it while a test records.
    ASSERT_INTERFACE_THREAD();
    // Held until the paint ends. DrawCurves takes the same lock again through
    // SyncWindowToScrollBar, so it has to be one that its owning thread may re-enter.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    if (CalcLayout(pDC)) {
        // The indicator's column stays in the overlay, so its position stays valid on the screen
        // (and paper never shows it).
        DrawChart(pDC);
        DrawCurves(pDC);
    }
    // The old font goes back first, because a GDI font must not be deleted while it is selected.
    pDC->SelectObject(old);
    font.DeleteObject();
    if (!pDC->IsPrinting())
        m_overlay.Invert(pDC);
}

// On success the new font is selected and *ppOld holds the one the caller must select back. On
// failure the context keeps its former font and *pFont is empty, so the caller has nothing to
// undo.
BOOL CViewChart::CreateFonts(CDC* pDC, CFont* pFont, CFont** ppOld)
{
    pFont->DeleteObject();
    *ppOld = nullptr;
    const bool printing = pDC->IsPrinting();
    const CString face = LoadListItem(IDS_FONT_FACES, printing ? 1 : 0);
    // The print height is already in logical units, while the screen height starts from pixels: at
    // two logical units per pixel, 13 pixels become 26 units.
    const int height = printing ? m_nPrintFontHeight : ToLogical(pDC, 0, ScreenFontPixels).cy;
    if (!CreateChartFont(*pFont, height, 0, FW_NORMAL, face))
        return FALSE;
    *ppOld = pDC->SelectObject(pFont);
    TEXTMETRIC tm;
    if (!pDC->GetTextMetrics(&tm)) {
        pDC->SelectObject(*ppOld);
        pFont->DeleteObject();
        return FALSE;
    }
    // Both sizes are kept: margins are laid out in device units, text is placed in logical ones.
    m_charL = CSize(tm.tmAveCharWidth, tm.tmHeight);
    m_charD = m_charL;
    pDC->LPtoDP(&m_charD);
    return TRUE;
}

void CViewChart::SetColours(CDC* pDC)
{
    Variant variant = m_bLightBkGnd ? ScreenLight : ScreenDark;
    if (pDC->IsPrinting())
        variant = theApp().m_nPrintColor ? PrintColour : PrintBlack;
    for (int i = 0; i < PaletteSize; ++i)
        m_colours[i] = Palette[i][variant];
    // White on paper and black on the screen, whichever screen background is chosen.
    m_crContrast = pDC->IsPrinting() ? 0xFFFFFF : 0x000000;
    // The grid keeps its colour on any background; black printing has no colour but black.
    m_crGrid = variant == PrintBlack ? 0x000000 : GridColour;
}

// ----------------------------------------------------------------------------------------- layout

BOOL CViewChart::CalcLayout(CDC* pDC)
{
    const CSize total = GetTotalSize();
    if (total.cx == 0 && total.cy == 0)
        return FALSE;
    m_rcWholeL = CRect(0, 0, total.cx, total.cy);
    m_rcWholeD = m_rcWholeL;
    pDC->LPtoDP(&m_rcWholeD);
    // The Y labels are turned by 90 degrees, so the width of their column is measured in character
    // heights.
    m_nAxisColumnD = 2 * m_charD.cy;
    CalcPlotRect(pDC);
    // The logical size of a square of 12 by 12 device units. Its two sides differ when the mapping
    // stretches the axes unequally, and DrawAxisLabels uses their ratio for turned text.
    m_aspect = ToLogical(pDC, 12, 12);
    m_nAxisColumnL = ToLogical(pDC, m_nAxisColumnD, 0).cx;
    CalcLabelCapacity(pDC);
    // On paper the legend scales with the chart: a width of 4096 gives 40 as the argument of
    // PaperDots. On the screen it is a fixed number of pixels.
    const int legendDevice = pDC->IsPrinting() ? PaperDots(pDC, m_rcWholeL.Width() * 2 / 200) : ScreenLegendPixels;
    m_nLegendHeight = ToLogical(pDC, 0, legendDevice).cy;
    // The width serves the Y ticks, which lie flat, and the height serves the X ticks, which stand
    // upright.
    m_tick = ToLogical(pDC, m_charD.cx, m_charD.cy / 3);
    return TRUE;
}

void CViewChart::CalcPlotRect(CDC* pDC)
{
    // With characters of 8 by 16, two curves and a column of 32, an area of 1024 by 512 leaves a
    // plot from 64 to 1008 across and from 32 to 480 down.
    m_rcPlotD = CRect(m_rcWholeD.left + GetParamCount() * m_nAxisColumnD, m_rcWholeD.top + 2 * m_charD.cy,
                      m_rcWholeD.right - 2 * m_charD.cx, m_rcWholeD.bottom - m_nAxisColumnD);
    m_rcPlotL = m_rcPlotD;
    pDC->DPtoLP(&m_rcPlotL);
    m_nW = m_rcPlotL.Width();
    m_nH = m_rcPlotL.Height();
}

void CViewChart::CalcLabelCapacity(CDC* pDC)
{
    // Twice the text size is reserved per label, which leaves a gap as large as the label: a
    // length of 1000 and a text of 100 give 5. The lower bound of 1 prevents a division by zero
    // for a text without extent.
    const auto capacity = [pDC](int length, int textSize) { return length / std::max(1, 2 * textSize); };
    m_nNumberLabels = capacity(m_nW, pDC->GetTextExtent("00,0").cx);
    m_nTimeLabels = capacity(m_nW, pDC->GetTextExtent("0:00:00").cx);
    m_nYLabels = capacity(m_nH, pDC->GetTextExtent("00,0").cy);
}

// ----------------------------------------------------------------------------------- the chart

void CViewChart::DrawChart(CDC* pDC)
{
    if (m_bScrollMode && m_pScrollBar && m_pScrollBar->GetScrollLimit() - 1 != SampleCount())
        UpdateScrollRange();
    // The background fills the whole area on the screen, so it has to come before everything else.
    DrawBackground(pDC);
    DrawAxes(pDC);
    DrawAxisLabels(pDC);
    if (m_dwStyle & CHS_GRID)
        DrawGrid(pDC);
    DrawLegend(pDC);
    if (m_dwStyle & CHS_PREDICTS)
        DrawPredicted(pDC);
    if (m_dwStyle & CHS_THRESHOLDS) {
        DrawATLine(pDC);
        DrawRCPLine(pDC);
        DrawAetLine(pDC);
    }
    // The scroll bar and the active mark belong to the window, not to paper.
    if (!pDC->IsPrinting()) {
        PlaceScrollBar();
        if (m_bActive)
            DrawIndicator(pDC);
    }
}

void CViewChart::DrawBackground(CDC* pDC)
{
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    // Rectangle fills with the selected brush; the hollow one leaves what lies inside the frame
    // untouched.
    CBrush hollow;
    hollow.CreateStockObject(HOLLOW_BRUSH);
    CSelected<CPen> selectPen(pDC, &pen);
    CSelected<CBrush> selectBrush(pDC, &hollow);
    if (!pDC->IsPrinting())
        pDC->FillSolidRect(&m_rcWholeL, m_crBackground);
    // The frame encloses the plot and the axis columns of all curves but the last.
    CRect frame = m_rcPlotD;
    frame.left -= std::max(GetParamCount() - 1, 0) * m_nAxisColumnD;
    frame.OffsetRect(0, 1);
    pDC->DPtoLP(&frame);
    pDC->Rectangle(&frame);
    // The last of these separators is the plot's own left edge: with three curves there are two
    // columns in the frame and lines after the first and the second.
    for (int j = 1; j < GetParamCount(); ++j) {
        const int x = frame.left + j * m_nAxisColumnL;
        pDC->MoveTo(x, frame.bottom);
        pDC->LineTo(x, frame.top);
    }
}

void CViewChart::DrawAxes(CDC* pDC)
{
    CChartData* data = ChartData();
    if (!data)
        return;
    // From here on (0, 0) is the plot's lower left corner: X runs right to m_nW, and Y runs up to
    // -m_nH. Positive Y lies below the plot, where the X ticks go.
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    CSelected<CPen> selectPen(pDC, &pen);
    const auto xTick = [pDC, this](int x) {
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, m_tick.cy);
    };
    if (m_bScrollMode && IsTimeX()) {
        ForEachScrollTick([&xTick](double, int x) { xTick(x); });
    } else {
        CChartParamInfo& axis = data->GetParamInfo(XAxisParam());
        int count = 0;
        const double step = axis.CalcAxisStep(m_nNumberLabels, count);
        ForEachStep(axis.m_dMin, axis.m_dMax, step, [&](double v) { xTick(ValueToX(v)); });
    }
    for (int j = 0; j < GetParamCount(); ++j) {
        const int p = m_drawnParams[j];
        CChartParamInfo& axis = data->GetParamInfo(p);
        int count = 0;
        const double step = axis.CalcAxisStep(m_nYLabels, count);
        // The first curve's axis is the plot's edge at 0, and later curves step one column further
        // left.
        const int x = -j * m_nAxisColumnL;
        // The zoom scales both ends and the step alike, so the number of ticks stays the same
        // while their values change. An axis of 0 to 100 with step 20 and a zoom of 0.5 gets ticks
        // at 0, 10, 20, 30 and 40, which ValueToY places on the same zoomed range.
        ForEachStep(m_dYZoom * axis.m_dMin, m_dYZoom * axis.m_dMax, m_dYZoom * step, [&](double v) {
            const int y = ValueToY(v, p);
            pDC->MoveTo(x, y);
            pDC->LineTo(x - m_tick.cx, y);
        });
    }
}

void CViewChart::ForEachScrollTick(const std::function<void(double t, int x)>& fn)
{
    // Without room for one time label the window gets no ticks.
    const int c = m_nTimeLabels;
    if (c <= 0 || !(m_dTimeWindow > 0.0))
        return;
    const double window = m_dTimeWindow;
    // The remainder is set aside so that a whole window gets whole steps. A window of 125 with
    // room for 6 labels leaves 5, so the step is 20; on a plot 1000 wide the offset is 40 and the
    // ticks are 160 apart, the last at 960 for 120. A whole window smaller than the label count
    // equals its own remainder and is divided as it is.
    const int r = int(window) % c;
    const double used = r < window ? r : 0;
    const double step = (window - used) / c;
    const double offset = r < window ? r / window * m_nW : 0.0;
    // Times are counted from the first sample shown; a negative index is read as the first sample.
    const double t0 = RawXValue(std::max(m_nFirstSample, 0));
    int k = 0;
    ForEachStep(t0, t0 + window, step, [&](double t) {
        fn(t, int((m_nW - offset) / c * k));
        ++k;
    });
}

void CViewChart::DrawAxisLabels(CDC* pDC)
{
    CChartData* data = ChartData();
    if (!data)
        return;
    COriginAt origin(pDC, PlotOrigin());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_colours[Frame]);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    int count = 0;
    if (m_bScrollMode && IsTimeX()) {
        const CChartParamInfo& axis = data->GetParamInfo(m_nParamX);
        ForEachScrollTick([&](double t, int x) { pDC->TextOut(x, m_tick.cy, axis.FormatValue(t)); });
    } else if (m_nParamX == ClockTime) {
        CChartParamInfo& elapsed = data->GetParamInfo(ElapsedTime);
        const CChartParamInfo& clock = data->GetParamInfo(ClockTime);
        // Clock labels stand at steps of the elapsed time and only their text is shifted by the
        // start: with a start of 36000 seconds the tick at 60 is labelled with the time for 36060.
        const double start = CVamberApp::GetTestTime(VamberDoc() ? VamberDoc()->m_pTestData : nullptr);
        const double step = elapsed.CalcAxisStep(m_nNumberLabels, count);
        ForEachStep(0.0, elapsed.m_dMax, step,
                    [&](double v) { pDC->TextOut(ValueToX(v), m_tick.cy, clock.FormatValue(v + start)); });
    } else {
        CChartParamInfo& axis = data->GetParamInfo(m_nParamX);
        const double step = axis.CalcAxisStep(m_nNumberLabels, count);
        ForEachStep(0.0, axis.m_dMax, step, [&](double v) { pDC->TextOut(ValueToX(v), m_tick.cy, axis.FormatValue(v)); });
    }

    // The Y labels run upward, centred on their ticks.
    CFont font;
    // The angle is in tenths of a degree, so 900 is a quarter turn. Without this font the X labels
    // remain and the Y labels are left out.
    if (!CreateChartFont(font, m_charL.cy, 900, FW_NORMAL, LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    for (int j = 0; j < GetParamCount(); ++j) {
        const int p = m_drawnParams[j];
        CChartParamInfo& axis = data->GetParamInfo(p);
        pDC->SetTextColor(CurveColour(j));
        const double step = axis.CalcAxisStep(m_nYLabels, count);
        const int x = -j * m_nAxisColumnL - int(2.5 * m_charL.cx) - m_tick.cx;
        ForEachStep(m_dYZoom * axis.m_dMin, m_dYZoom * axis.m_dMax, m_dYZoom * step, [&](double v) {
            const CString text = axis.FormatValueStep(v, m_dYZoom * step);
            // The extent is measured along X, but the turned text runs along Y, so it is converted
            // by the aspect: an extent of 80 with an aspect of 48 to 24 gives a half length of 20.
            // Adding it moves the start down, since the text runs upward from there.
            const int half = int(0.5 * pDC->GetTextExtent(text).cx * m_aspect.cy / std::max(1, int(m_aspect.cx)));
            pDC->TextOut(x, ValueToY(v, p) + half, text);
        });
    }
}

void CViewChart::DrawGrid(CDC* pDC)
{
    CChartData* data = ChartData();
    // The grid follows the first curve's axis: without a curve there is none.
    if (!data || GetParamCount() == 0)
        return;
    // A GDI pen draws dots only at a width of 1, so the grid does not use m_nPenWidth.
    CPen pen(PS_DOT, 1, m_crGrid);
    CSelected<CPen> selectPen(pDC, &pen);
    const int p = m_drawnParams[0];
    CChartParamInfo& axis = data->GetParamInfo(p);
    int count = 0;
    const double step = m_dYZoom * axis.CalcAxisStep(m_nYLabels, count);
    // Starting one step above the minimum leaves out the line that would fall on the plot's lower
    // edge.
    ForEachStep(m_dYZoom * axis.m_dMin + step, m_dYZoom * axis.m_dMax, step, [&](double v) {
        // The origin is not moved in this method, so the plot's bottom is added to the height that
        // ValueToY counts from it.
        const int y = ValueToY(v, p) + m_rcPlotL.bottom;
        pDC->MoveTo(m_rcPlotL.left, y);
        pDC->LineTo(m_rcPlotL.right, y);
    });
}

void CViewChart::DrawLegend(CDC* pDC)
{
    if (m_curveNames.IsEmpty())
        return;
    pDC->SetBkMode(TRANSPARENT);
    CFont font;
    if (!CreateChartFont(font, m_nLegendHeight, 0, FW_SEMIBOLD, "Arial"))
        return;
    const COLORREF oldColour = pDC->GetTextColor();
    {
        CSelected<CFont> selectFont(pDC, &font);
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
        // Centred by the width of m_strLegend, although the names are drawn one by one: the legend
        // sits in the middle only while that string is as wide as the names together.
        int x = (m_rcWholeL.right - pDC->GetTextExtent(m_strLegend).cx) / 2;
        const int y = m_nLegendHeight / 5;
        for (int j = 0; j < m_curveNames.GetSize(); ++j) {
            pDC->SetTextColor(CurveColour(j));
            pDC->TextOut(x, y, m_curveNames[j]);
            const CSize extent = pDC->GetTextExtent(m_curveNames[j]);
            x += extent.cx;
            // The marker does not advance x, so the next name starts right where this one ended.
            DrawLegendMarker(pDC, x, y + extent.cy / 2, j);
        }
        pDC->SetTextAlign(TA_LEFT | TA_BOTTOM);
        pDC->SetTextColor(m_colours[XName]);
        pDC->TextOut(m_rcWholeL.left, m_rcWholeL.bottom, m_pParamXSet->GetParamName(m_nParamX));
    }
    pDC->SetTextColor(oldColour);
}

void CViewChart::DrawPredicted(CDC* pDC)
{
    CChartData* data = ChartData();
    CVamberDoc* doc = VamberDoc();
    if (!data || !doc || doc->m_predictParams.GetSize() == 0)
        return;
    // The predicted entry of an axis; null when the parameter has none or it was not computed.
    const auto predicted = [doc](const CChartParamInfo& axis) -> const CPredictTorviParam* {
        // An axis finds its predicted values through its group number, which is checked against
        // the list because a parameter need not have an entry.
        const int index = axis.m_nGroup;
        if (index < 0 || index >= doc->m_predictParams.GetSize())
            return nullptr;
        const CPredictTorviParam* item = doc->m_predictParams.Get(index);
        return item && item->GetPredictValue() != NO_VALUE ? item : nullptr;
    };
    COriginAt origin(pDC, PlotOrigin());
    for (int j = 0; j < GetParamCount(); ++j) {
        const int p = m_drawnParams[j];
        const CChartParamInfo& axis = data->GetParamInfo(p);
        const CPredictTorviParam* item = predicted(axis);
        if (!item)
            continue;
        const double lo = item->GetPredictLowValue(), hi = item->GetPredictHighValue();
        // A limit outside the axis widens it; the next paint draws everything on the new range.
        if (lo < axis.m_dMin) {
            data->SetParamRange(lo, axis.m_dMax, p);
            // Asking for a repaint from within a paint ends by itself: once the axis takes in the
            // limit, the test above fails.
            Invalidate(FALSE);
        }
        if (hi > axis.m_dMax) {
            data->SetParamRange(axis.m_dMin, hi, p);
            Invalidate(FALSE);
        }
        // Three quarters of a width of 1 is 0, which GDI draws as one pixel. For the first four
        // curves the index is 4 to 7, entries that repeat the colours of 0 to 3.
        CPen pen(PS_SOLID, m_nPenWidth * 3 / 4, m_colours[j % 8 + 4]);
        CSelected<CPen> selectPen(pDC, &pen);
        for (double v : {lo, hi}) {
            const int y = MapToAxis(v, axis.m_dMin, axis.m_dMax, -m_nH);
            if (y >= -m_nH && y <= 0) {
                pDC->MoveTo(0, y);
                pDC->LineTo(m_nW, y);
            }
        }
    }
    const CChartParamInfo& xAxis = data->GetParamInfo(m_nParamX);
    if (const CPredictTorviParam* item = predicted(xAxis)) {
        CPen pen(PS_SOLID, m_nPenWidth, m_colours[PredictedX]);
        CSelected<CPen> selectPen(pDC, &pen);
        // The X axis is not widened for its limits: one that falls outside the plot is simply not
        // drawn.
        for (double v : {item->GetPredictLowValue(), item->GetPredictHighValue()}) {
            const int x = MapToAxis(v, xAxis.m_dMin, xAxis.m_dMax, m_nW);
            if (x >= 0 && x <= m_nW) {
                pDC->MoveTo(x, 0);
                pDC->LineTo(x, -m_nH);
            }
        }
    }
}

// The three threshold labels sit at different heights so that close lines keep readable names.
// With a plot of 1600 and a legend height of 60, AT stands at -800, RCP above it at -860 and Aet
// below it at -740.
void CViewChart::DrawATLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwAT)
        DrawThresholdLine(pDC, doc->m_pFullBreathMap->GetATRecord(), PS_DASHDOT, m_colours[ATLine], "AT", -m_nH / 2);
}

void CViewChart::DrawRCPLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwRCP)
        DrawThresholdLine(pDC, doc->m_pFullBreathMap->GetRCPRecord(), PS_DASHDOTDOT, m_colours[RCPLine], "RCP",
                          -m_nH / 2 - m_nLegendHeight);
}

void CViewChart::DrawAetLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwAeT)
        DrawThresholdLine(pDC, doc->m_pFullBreathMap->GetAeTRecord(), PS_DASH, m_colours[AetLine], "Aet",
                          -m_nH / 2 + m_nLegendHeight);
}

void CViewChart::DrawThresholdLine(CDC* pDC, const CRecord& point, int penStyle, COLORREF colour, const char* label,
                                   int labelY)
{
    CChartData* data = ChartData();
    if (!data)
        return;
    int x = 0;
    // On a time axis the record's elapsed time is used whichever time parameter is shown, because
    // TimeToX deals with the scroll window and the time of day.
    if (IsTimeX()) {
        x = TimeToX(point.GetParamValue(ElapsedTime));
    } else {
        const CChartParamInfo& axis = data->GetParamInfo(m_nParamX);
        x = MapToAxis(point.GetParamValue(m_nParamX), axis.m_dMin, axis.m_dMax, m_nW);
    }
    // Only within the plot: a threshold outside the time window is not drawn.
    if (x < 0 || x > m_nW)
        return;
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(penStyle, m_nPenWidth, colour);
    CSelected<CPen> selectPen(pDC, &pen);
    pDC->MoveTo(x, 0);
    pDC->LineTo(x, -m_nH);
    CFont font;
    // Without the font the line is still there, only unnamed.
    if (!CreateChartFont(font, m_nLegendHeight, 0, FW_NORMAL, "Arial"))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colour);
    pDC->TextOut(x + 10, labelY, label);
}

void CViewChart::PlaceScrollBar()
{
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd() && m_bScrollMode) {
        m_pScrollBar->SetWindowPos(&wndTop, 0, 14, m_rcWholeD.Width(), 7, SWP_SHOWWINDOW);
        m_pScrollBar->ShowWindow(SW_SHOW);
    }
}

void CViewChart::UpdateScrollRange()
{
    const int n = SampleCount();
    if (!m_pScrollBar || !IsTimeX() || n <= 0)
        return;
    const int oldLimit = m_pScrollBar->GetScrollLimit();
    // The position keeps its share of the range: 50 of 200 becomes 100 of 400. The division is
    // done in double, as whole numbers would turn 50 / 200 into 0.
    const int position = oldLimit > 0 ? int(double(m_nScrollPos) / oldLimit * n) : 0;
    // The range is set before the position, because a scroll bar limits the position to its
    // current range.
    m_pScrollBar->SetScrollRange(0, n);
    m_nScrollPos = position;
    m_pScrollBar->SetScrollPos(position);
    SyncWindowToScrollBar();
}

void CViewChart::SyncWindowToScrollBar()
{
    // The acquisition may be adding rows to the chart data.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int n = SampleCount();
    const int limit = m_pScrollBar ? m_pScrollBar->GetScrollLimit() : 0;
    // At the far end the position would name the sample after the last, so it is limited to n - 1.
    // The upper bound is kept at 0 or more, since std::clamp needs it no lower than the lower
    // bound when there are no samples.
    m_nFirstSample = limit > 0 ? std::clamp(int(double(m_nScrollPos) / limit * n), 0, std::max(n - 1, 0)) : 0;
    m_dWindowStart = RawXValue(m_nFirstSample);
}

void CViewChart::DrawIndicator(CDC* pDC)
{
    CBrush brush(ActiveMarkColour);
    // Converted from pixels, so both strips are three pixels thick whatever the window's size.
    const CSize s = ToLogical(pDC, 3, 3);
    const CRect top(m_rcWholeL.left, m_rcWholeL.top, m_rcWholeL.right, m_rcWholeL.top + s.cy);
    const CRect right(m_rcWholeL.right - s.cx, m_rcWholeL.top, m_rcWholeL.right, m_rcWholeL.bottom);
    pDC->FillRect(&top, &brush);
    pDC->FillRect(&right, &brush);
}

// ------------------------------------------------------------------------------------------ curves

void CViewChart::DrawCurves(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    for (int j = 0; j < GetParamCount(); ++j) {
        if (m_nChartType == CT_LINEAR)
            DrawLineCurve(pDC, m_drawnParams[j], j);
        else
            DrawPointCurve(pDC, m_drawnParams[j], j);
    }
    // Event lines need a time axis and wait until the test is no longer running.
    CVamberDoc* doc = VamberDoc();
    if ((m_dwStyle & CHS_EVENTS) && IsTimeX() && doc && !doc->m_bRunning)
        DrawEventLines(pDC);
}

void CViewChart::DrawEventLines(CDC* pDC)
{
    const CTestData* test = VamberDoc() ? VamberDoc()->m_pTestData : nullptr;
    if (!test)
        return;
    CPen pen(PS_SOLID, 1, m_colours[Events]);
    CSelected<CPen> selectPen(pDC, &pen);
    for (int i = 0; i < test->GetMarkerCount(); ++i) {
        const COleDateTime& time = test->GetMarker(i)->m_time;
        // The marker's hours, minutes and seconds are read as a duration: 0:02:05 becomes 125
        // seconds, the elapsed time TimeToX expects.
        const int x = TimeToX(time.GetHour() * 3600.0 + time.GetMinute() * 60.0 + time.GetSecond());
        if (x < 0 || x > m_nW)
            continue;
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, -m_nH);
    }
}

// Turns a series into runs of neighbouring measured points, so that no line crosses a gap.
// Unscrolled values 5, 6, missing, 8 give one run with 5 and 6 and another with 8. The first run
// may open with an extra point at X 0, and leadIn tells the caller about it. No returned run is
// empty, and without samples there are no runs.
std::vector<std::vector<POINT>> CViewChart::CurveRuns(int p, bool* leadIn)
{
    std::vector<std::vector<POINT>> runs(1);
    if (leadIn)
        *leadIn = false;
    const int n = SampleCount();
    if (n == 0)
        return {};
    const auto measured = [this, p](int k) {
        // A missing X value matters only when X is not time.
        return SeriesValue(p, k) != NO_VALUE && (IsTimeX() || XValue(k) != NO_VALUE);
    };
    // A value beyond its axis is drawn on the plot's upper or lower edge, not outside it.
    const auto y = [this, p](int k) { return std::clamp(SampleToY(k, p), -m_nH, 0); };
    // A gap opens a new run only if the current one has points, so several missing samples in a
    // row make a single break. The run left open at the end is removed below.
    const auto add = [&](int k, int x) {
        if (measured(k))
            runs.back().push_back(POINT{x, y(k)});
        else if (!runs.back().empty())
            runs.emplace_back();
    };
    const bool scrolled = m_bScrollMode && IsTimeX();
    // The first sample and the window's start must match the scroll bar before they are used
    // below.
    if (scrolled)
        SyncWindowToScrollBar();
    // The sample just before the window is placed at X 0, so a line enters from the left edge;
    // unscrolled, the first sample plays that part.
    const int first = scrolled ? std::max(m_nFirstSample - 1, 0) : 0;
    add(first, 0);
    if (leadIn)
        *leadIn = !runs.front().empty();
    if (scrolled) {
        // The loop stops at the first sample past the window, which relies on time not running
        // backwards.
        for (int k = m_nFirstSample; k < n && RawXValue(k) <= m_dWindowStart + m_dTimeWindow; ++k)
            add(k, SampleToXScrolled(k));
    } else {
        for (int k = 0; k < n; ++k)
            add(k, SampleToX(k));
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

void CViewChart::DrawLineCurve(CDC* pDC, int p, int j)
{
    CPen pen(PS_SOLID, m_nPenWidth, CurveColour(j));
    CSelected<CPen> selectPen(pDC, &pen);
    for (std::vector<POINT>& points : CurveRuns(p)) {
        // A value between two that were not measured has no line to lie on: it is marked.
        if (points.size() == 1) {
            DrawPointMarker(pDC, points[0].x, points[0].y, j);
            continue;
        }
        // The load against time is a staircase: each step holds its value until the next sample.
        if (p == LoadParam && IsTimeX()) {
            std::vector<POINT> stairs{points.front()};
            for (size_t i = 1; i < points.size(); ++i) {
                stairs.push_back(POINT{points[i - 1].x, points[i].y});
                stairs.push_back(points[i]);
            }
            points.swap(stairs);
        }
        // A run has at least two points here, as single ones were marked above; Polyline could not
        // draw one point.
        pDC->Polyline(points.data(), int(points.size()));
    }
}

void CViewChart::DrawPointCurve(CDC* pDC, int p, int j)
{
    bool leadIn = false;
    const std::vector<std::vector<POINT>> runs = CurveRuns(p, &leadIn);
    CPen pen(PS_SOLID, m_nPenWidth, CurveColour(j));
    CSelected<CPen> selectPen(pDC, &pen);
    // The lead-in is skipped: it stands at the left edge and not at its sample's own X, so a
    // marker there would show a measurement that was not made at that time.
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t i = r == 0 && leadIn ? 1 : 0; i < runs[r].size(); ++i)
            DrawPointMarker(pDC, runs[r][i].x, runs[r][i].y, j);
}

void CViewChart::DrawPointMarker(CDC* pDC, int x, int y, int j)
{
    const int pixels = pDC->IsPrinting() ? PaperDots(pDC, 12) : 4;
    // Width and height are converted separately, which keeps the marker square on the device even
    // where the mapping stretches the axes unequally.
    const CSize s = ToLogical(pDC, pixels, pixels);
    CBrush brush(CurveColour(j));
    CSelected<CBrush> selectBrush(pDC, &brush);
    const int left = x - s.cx / 2, top = y - s.cy / 2;
    pDC->Rectangle(left, top, left + s.cx, top + s.cy);
}

// ------------------------------------------------------------------------------ coordinate maps

int CViewChart::SampleCount() const
{
    // Without chart data the count is 0, so the loops over samples do nothing.
    const CChartData* data = ChartData();
    return data ? data->GetRecordCount() : 0;
}

// Missing data, an unknown parameter or an index out of range gives 0, not NO_VALUE, so CurveRuns
// counts such a sample as measured.
double CViewChart::SeriesValue(int p, int k) const
{
    const CChartData* data = ChartData();
    if (!data || p < 0 || p >= ONLINE_PARAM_COUNT)
        return 0.0;
    const CChartSeries& series = data->GetSeries(p);
    // The serial number has no series: its samples read as 0.
    return k >= 0 && k < series.GetSize() ? series[k] : 0.0;
}

// Reads the parameter whose range scales the axis, while RawXValue reads the chosen X parameter
// itself. The scroll window is kept in raw values, so the two must not be mixed.
double CViewChart::XValue(int k) const { return SeriesValue(XAxisParam(), k); }

double CViewChart::RawXValue(int k) const { return SeriesValue(m_nParamX, k); }

int CViewChart::SampleToX(int k) { return ValueToX(XValue(k)); }

int CViewChart::SampleToY(int k, int p) { return ValueToY(SeriesValue(p, k), p); }

int CViewChart::ValueToX(double v)
{
    const CChartData* data = ChartData();
    if (!data)
        return 0;
    const CChartParamInfo& axis = data->GetParamInfo(XAxisParam());
    return MapToAxis(v, axis.m_dMin, axis.m_dMax, m_nW);
}

int CViewChart::ValueToY(double v, int p)
{
    const CChartData* data = ChartData();
    if (!data || p < 0 || p >= ONLINE_PARAM_COUNT)
        return 0;
    const CChartParamInfo& axis = data->GetParamInfo(p);
    // The length is negative because Y grows upward from the plot's origin. With an axis of 0 to
    // 100 and a zoom of 0.5 the value 50 reaches the upper edge.
    return MapToAxis(v, m_dYZoom * axis.m_dMin, m_dYZoom * axis.m_dMax, -m_nH);
}

int CViewChart::SampleToXScrolled(int k)
{
    // A sample before the window gives a negative X and one after it an X beyond m_nW; callers
    // that must stay inside the plot test for both.
    return MapToAxis(RawXValue(k), m_dWindowStart, m_dWindowStart + m_dTimeWindow, m_nW);
}

// Takes seconds since the start of the test, as threshold records and event markers hold them, not
// a time of day.
int CViewChart::TimeToX(double seconds)
{
    if (m_bScrollMode && IsTimeX()) {
        // The window runs in the X parameter's own values: the time of day when that is the axis.
        return MapToAxis(seconds + ClockOffset(), m_dWindowStart, m_dWindowStart + m_dTimeWindow, m_nW);
    }
    const CChartData* data = ChartData();
    if (!data)
        return 0;
    // Unscrolled, the elapsed time's range is used even if the axis is labelled with the time of
    // day, since those labels stand at elapsed positions too.
    const CChartParamInfo& axis = data->GetParamInfo(ElapsedTime);
    return MapToAxis(seconds, axis.m_dMin, axis.m_dMax, m_nW);
}
