/*
 * Draws up to four sampled channels as curves over a time window, each with its own y axis, first
 * live and later as a scrollable history. While live, OnUpdate hands new samples to StepThrough
 * and StepToSample, which append one segment per curve straight to the screen; DrawCurves replays
 * those segments when the window is repainted. Once results are present, a screen painting creates
 * the scroll bar, and that switches the chart to history. The live window is held in m_dLiveStart
 * and m_nLiveFirst, the history window in m_nScrollPos, m_nFirstSample and m_dWindowStart.
 * ParseParams has to follow a change of m_strChannels, because drawing uses only the lists it
 * builds.
 */
#include "views/ViewChartOnLine.h"
#include "views/ChartDrawing.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/ChartData.h"
#include "measure/rows/ChartOnLineData.h"
#include "measure/rows/ChartParamInfo.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Marker.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"
#include "documents/dialogs/DlgDisplayingParameters.h"
#include "application/VamberApp.h"
#include "views/TableView.h"

#include "../../resources/Tolmar/resource.h"
#include "../../resources/Vamber/resource.h"
#include "core/Handle.h"
#include "ui/ClientDC.h"
#include "ui/DC.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/ScrollBar.h"
#include "utilities/Profile.h"
#include "utilities/StringList.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_DYNCREATE(CViewChartOnLine, CViewChart)
IMPLEMENT_DYNCREATE(CViewChartOnLine1, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine2, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine3, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartOnLine4, CViewChartOnLine)

BEGIN_MESSAGE_MAP(CViewChartOnLine, CViewChart)
    ON_COMMAND(ID_CHART_PARAMETERS, OnParameters)
    // What an online chart does not offer: shown disabled, doing nothing.
    ON_COMMAND(ID_CHART_LINEAR, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_LINEAR, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_POINTING, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_POINTING, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_X_PARAMETERS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_X_PARAMETERS, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_PREDICTS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_PREDICTS, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_PRINT, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_PRINT, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_GRID, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_GRID, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_DETERMINE_AT, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_DETERMINE_AT, OnUpdateDisabled)
END_MESSAGE_MAP()

namespace {

constexpr char OnLineSection[] = "Settings\\ViewsOnLine\\";
// One character per channel, in the order of Channels: '1' shows it. This default shows the first
// channel alone.
constexpr char DefaultChannels[] = "1000";
constexpr int MaxChannelStringLength = 128;
// The part of the style that the online settings keep.
constexpr DWORD OnLineStyleMask = 0x83F;
constexpr int ScrollBarId = 33000;
constexpr DWORD DisplayWaitMs = 100;

// The curve colours on a dark background; printing in colour uses them too.
constexpr COLORREF DarkCurves[4] = {0x00FFFF, 0x0000FF, 0x00FF00, 0xFFFF00};

// The starting axis range of a channel. CreateChannels copies it, so zooming changes the copy and
// leaves this table as it is.
struct ChannelDefinition {
    UINT nameId;
    double min;
    double max;
};
constexpr ChannelDefinition Channels[CViewChartOnLine::ChannelCount] = {
    {IDS_CURVE_FLOW, -10.0, 10.0},
    {IDS_CURVE_VOLUME, -5.0, 5.0},
    {IDS_CURVE_FO2, 0.0, 10.0},
    {IDS_CURVE_FCO2, 0.0, 10.0},
};

// The condition for the scroll bar, and through it for leaving the live view.
bool DataComplete() { return (theApp().m_nState & VS_RESULTS) != 0; }

// The curves of all online charts of all programs are drawn under "DISPLAY_ONLINE": wait for it at
// most 100 ms and draw either way; release it only when the wait got it.
class CDisplayOnlineLock {
public:
    // The handle is null when the mutex cannot be opened; drawing then goes on without the lock.
    CDisplayOnlineLock() : m_handle(OpenMutex(SYNCHRONIZE, FALSE, CViewChartOnLine::DisplayMutexName))
    {
        if (m_handle) {
            const DWORD result = WaitForSingleObject(m_handle, DisplayWaitMs);
            // An abandoned mutex also belongs to the waiter, so it counts as owned and has to be
            // released.
            m_owned = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }
    ~CDisplayOnlineLock()
    {
        // Released before the handle is closed, and only when owned: after a timeout the mutex
        // belongs to someone else.
        if (m_owned)
            ReleaseMutex(m_handle);
        if (m_handle)
            CloseHandle(m_handle);
    }
    // A copy would release the mutex and close the handle a second time.
    CDisplayOnlineLock(const CDisplayOnlineLock&) = delete;
    CDisplayOnlineLock& operator=(const CDisplayOnlineLock&) = delete;

private:
    HANDLE m_handle;
    bool m_owned = false;
};


// "%.0f" for a whole number, "%.1f" otherwise.
CString FormatChannelValue(double v)
{
    CString text;
    text.Format(v == std::floor(v) ? "%.0f" : "%.1f", v);
    return text;
}

} // namespace

CViewChartOnLine::CViewChartOnLine()
{
    // Called from a constructor, this runs this class's version even when a derived view is being
    // built; an override takes effect only when it is called again later.
    CreateChannels();
    m_nPenWidth = 1;
    m_bScrollMode = FALSE;
    m_nScrollPos = 0;
    m_bActive = FALSE;
    // Created owned and released at once: the mutex exists while any online chart exists.
    m_hDisplayMutex = CreateMutex(nullptr, TRUE, DisplayMutexName);
    // When the mutex already existed, the request for ownership above was ignored and this release
    // simply fails.
    if (m_hDisplayMutex)
        ReleaseMutex(m_hDisplayMutex);
}

CViewChartOnLine::~CViewChartOnLine()
{
    if (m_hDisplayMutex)
        CloseHandle(m_hDisplayMutex);
}

// Replaces all the channel objects, which also undoes any SetYZoom. References obtained earlier
// from GetChannel are invalid afterwards.
void CViewChartOnLine::CreateChannels()
{
    for (int c = 0; c < ChannelCount; ++c) {
        auto channel = std::make_unique<CChartParamInfo>();
        channel->m_strName.LoadString(Channels[c].nameId);
        channel->m_dMin = Channels[c].min;
        channel->m_dMax = Channels[c].max;
        m_channels[size_t(c)] = std::move(channel);
    }
}

// ------------------------------------------------------------------------------- framework view

const char* CViewChartOnLine::SettingsPrefix() const { return OnLineSection; }

// The hint is a set of bits, so one update can both step the new samples and repaint. In the
// history view new samples are not stepped.
void CViewChartOnLine::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    if ((lHint & HINT_NEW_BREATH) && !m_bScrollMode) {
        // One incremental step per sample that arrived since the last one, in order; a container
        // that holds fewer samples than were stepped was emptied (a new test's start).
        const int n = OnLineCount();
        // After a normal step m_nLastStepped is n - 1. If 9 was stepped and only 5 samples are
        // there now, it goes back to -1 and samples 0 to 4 are stepped.
        if (m_nLastStepped >= n)
            m_nLastStepped = -1;
        StepThrough(n - 1);
    }
    if (lHint & HINT_ONLINE)
        Invalidate();
}

// ------------------------------------------------------------------------------------------ model

void CViewChartOnLine::SerializeSettings(BOOL bLoad)
{
    // The same calls serve loading and saving, chosen by bLoad. Loading replaces m_strChannels but
    // not the lists derived from it, so ParseParams must run afterwards.
    const char* section = m_strProfileSection;
    int style = int(m_dwStyle & OnLineStyleMask);
    SerialProfileInt(bLoad, section, "Style", style, style, INT_MIN, INT_MAX, true);
    // Only the bits in the mask come from the profile; the others keep their current state. A
    // style of 0x1041 with 0x802 loaded becomes 0x1842.
    if (bLoad)
        m_dwStyle = (m_dwStyle & ~OnLineStyleMask) | (DWORD(style) & OnLineStyleMask);
    SerialProfileStr(bLoad, section, "ParamsStr", m_strChannels, DefaultChannels, MaxChannelStringLength);
    int background = int(m_crBackground);
    SerialProfileInt(bLoad, section, "BackgroundColor", background, 0, 0, 1000000000, false);
    m_crBackground = COLORREF(background);
    SerialProfileInt(bLoad, section, "LightBkGnd", m_bLightBkGnd, 0, 0, 1, false);
}

// Rebuilds the shown channels, their names and the joined legend together, so that curve i, its
// colour and its name stay in step. With "1010" channels 0 and 2 become curves 0 and 1.
void CViewChartOnLine::ParseParams()
{
    m_shownChannels.RemoveAll();
    m_curveNames.RemoveAll();
    m_strLegend.Empty();
    // Bounded by both lengths: channels missing from a short string stay hidden, and surplus
    // characters are ignored.
    for (int c = 0; c < ChannelCount && c < m_strChannels.GetLength(); ++c) {
        if (m_strChannels[c] != '1')
            continue;
        CString name = GetChannel(c).m_strName;
        // The leading blanks separate the names, which DrawLegend writes end to end.
        if (c != Flow)
            name = "    " + name;
        m_shownChannels.Add(BYTE(c));
        m_curveNames.Add(name);
        m_strLegend += name;
    }
}

// An empty string leaves the selection as it was; a string of zeros does hide every channel.
void CViewChartOnLine::SetChannelString(const CString& channels)
{
    if (channels.IsEmpty())
        return;
    m_strChannels = channels;
    ParseParams();
}

// Here n counts the shown channels from 1, not the channel positions: "1011" with n = 2 becomes
// "0010". An n beyond the number shown hides them all. The returned string lets the caller restore
// the selection with SetChannelString.
CString CViewChartOnLine::KeepOnlyChannel(int n)
{
    const CString previous = m_strChannels;
    int counted = 0;
    for (int c = 0; c < m_strChannels.GetLength(); ++c)
        if (m_strChannels[c] == '1' && ++counted != n)
            m_strChannels.SetAt(c, '0');
    ParseParams();
    return previous;
}

void CViewChartOnLine::SetYZoom(double f)
{
    for (auto& channel : m_channels) {
        channel->m_dMin *= f;
        channel->m_dMax *= f;
    }
}

void CViewChartOnLine::OnParameters()
{
    CDlgDisplayingParameters dialog(AfxGetMainWnd());
    dialog.SetSelection(m_strChannels);
    if (dialog.DoModal() != IDOK)
        return;
    SetChannelString(dialog.GetSelection());
    Invalidate();
}

void CViewChartOnLine::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// ------------------------------------------------------------------------------------------ data

CChartOnLineData* CViewChartOnLine::OnLineData() const
{
    // Null without a document or without its breath map; OnLineCount turns that into 0, on which
    // the drawing and scrolling methods return early.
    CVamberDoc* doc = VamberDoc();
    return doc && doc->m_pFullBreathMap ? &doc->m_pFullBreathMap->GetChartOnLineData() : nullptr;
}

int CViewChartOnLine::OnLineCount() const
{
    const CChartOnLineData* data = OnLineData();
    return data ? int(data->GetSize()) : 0;
}

// An index out of range gives 0.0, which cannot be told from a measured zero, so loops over
// samples must check the count themselves.
double CViewChartOnLine::SampleValue(int i, int c) const
{
    const CChartOnLineData* data = OnLineData();
    if (!data || i < 0 || i >= data->GetSize())
        return 0.0;
    return data->GetSample(i)->GetValue(c);
}

// The plot's height runs upwards as negative y: the channel's minimum lies at 0 and its maximum at
// -m_nH. Values outside the range are held at the edge, so a curve that goes off the scale runs
// along the frame.
int CViewChartOnLine::ChannelValueToY(double v, int c) const
{
    const CChartParamInfo& channel = GetChannel(c);
    return std::clamp(MapToAxis(v, channel.m_dMin, channel.m_dMax, -m_nH), -m_nH, 0);
}

// Measured from the plot origin, so the axis columns are added. The result is not clamped; callers
// must leave out times beyond the window.
int CViewChartOnLine::TimeToWindowX(double t, double start) const
{
    return MapToAxis(t, start, start + m_dTimeWindow, m_nW - AxesWidth()) + AxesWidth();
}

// ---------------------------------------------------------------------------------------- colours

void CViewChartOnLine::SetColours(CDC* pDC)
{
    // Runs first, so that the printing colours below replace what it has set.
    CViewChart::SetColours(pDC);
    // Printing in colour takes the screen's dark-background curve colours.
    if (pDC->IsPrinting() && theApp().m_nPrintColor)
        for (int j = 0; j < 8; ++j)
            m_colours[j] = DarkCurves[j % 4];
}

// ----------------------------------------------------------------------------------- the chart

void CViewChartOnLine::DrawChart(CDC* pDC)
{
    // Has to come first on the screen, because it fills the whole area and would wipe out anything
    // drawn before it.
    DrawBackground(pDC);
    DrawAxes(pDC);
    DrawAxisLabels(pDC);
    DrawGrid(pDC);
    DrawLegend(pDC);
    if (!pDC->IsPrinting()) {
        // Painting itself makes the change to the history view: CreateScrollBar sets
        // m_bScrollMode, after which this condition is false.
        if (DataComplete() && !m_bScrollMode)
            CreateScrollBar();
        PlaceScrollBar();
    }
    if (m_dwStyle & CHS_THRESHOLDS) {
        DrawATLine(pDC);
        DrawRCPLine(pDC);
        DrawAetLine(pDC);
    }
    if (!pDC->IsPrinting() && m_bActive)
        DrawIndicator(pDC);
}

void CViewChartOnLine::DrawBackground(CDC* pDC)
{
    if (!pDC->IsPrinting())
        pDC->FillSolidRect(&m_rcWholeL, m_crBackground);
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    CBrush hollow;
    // With a hollow brush the rectangle draws only its outline and leaves the background just
    // filled.
    hollow.CreateStockObject(HOLLOW_BRUSH);
    CSelected<CPen> selectPen(pDC, &pen);
    CSelected<CBrush> selectBrush(pDC, &hollow);
    CRect frame = m_rcPlotD;
    frame.left += m_nAxisColumnD;
    frame.OffsetRect(0, 1);
    pDC->DPtoLP(&frame);
    pDC->Rectangle(&frame);
    // The frame's left edge serves as the first channel's axis; each further shown channel gets a
    // line one column to the right, where DrawAxes puts its ticks.
    for (int i = 1; i < GetParamCount(); ++i) {
        const int x = frame.left + i * m_nAxisColumnL;
        pDC->MoveTo(x, frame.bottom);
        pDC->LineTo(x, frame.top);
    }
}

namespace {

// The time ticks of a window: n = the smaller of the window's whole seconds and the labels that
// fit; fn(t, x) for tick k at t0 + k x step, x from the start of the sample area.
template <typename Fn>
void ForEachTimeTick(double window, int labels, int width, double t0, Fn fn)
{
    const int seconds = int(window);
    const int n = std::min(seconds, labels);
    // No ticks without a tick count (a window under a second, or no room for a label).
    if (n <= 0)
        return;
    // The remainder is taken off so that the steps come out even. For a window of 30 s, 7 labels
    // and a width of 600: r = 2, step = 4 s and off = 40, giving ticks at 0, 4 .. 28 s, 80 units
    // apart.
    const int r = seconds % n;
    const double step = (window - r) / n;
    const double off = r / window * width;
    // The comparison is strict, so a tick falling exactly on the window's end is left out.
    for (int k = 0; t0 + k * step < t0 + window; ++k)
        fn(t0 + k * step, int((width - off) / n * k));
}

} // namespace

void CViewChartOnLine::DrawAxes(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    CSelected<CPen> selectPen(pDC, &pen);
    const int axes = AxesWidth();
    // The history view counts from the time of its first sample, the live view from zero in each
    // window. DrawAxisLabels must use the same start, or labels and ticks part.
    const double t0 = m_bScrollMode ? (OnLineCount() > 0 ? SampleValue(m_nFirstSample, COnLineSample::Time) : 0.0) : 0.0;
    ForEachTimeTick(m_dTimeWindow, m_nTimeLabels, m_nW - axes, t0, [&](double, int x) {
        pDC->MoveTo(axes + x, 0);
        pDC->LineTo(axes + x, m_tick.cy);
    });
    for (int i = 0; i < GetParamCount(); ++i) {
        const int x = (i + 1) * m_nAxisColumnL;
        // Ticks at the quarters of the height, pointing left from the channel's axis. DrawGrid
        // uses the same quarters.
        for (int q = 0; q <= 4; ++q) {
            const int y = -m_nH * q / 4;
            pDC->MoveTo(x, y);
            pDC->LineTo(x - m_tick.cx, y);
        }
    }
}

void CViewChartOnLine::DrawAxisLabels(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_colours[Frame]);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    // Takes the place of the document's time axis when there is no chart data, so that the times
    // can still be formatted.
    CChartParamInfo ownTimeAxis;
    ownTimeAxis.m_byIndex = ElapsedTime;
    const CChartData* data = ChartData();
    const CChartParamInfo& timeAxis = data ? data->GetParamInfo(ElapsedTime) : ownTimeAxis;
    const int axes = AxesWidth();
    const double t0 = m_bScrollMode ? (OnLineCount() > 0 ? SampleValue(m_nFirstSample, COnLineSample::Time) : 0.0) : 0.0;
    ForEachTimeTick(m_dTimeWindow, m_nTimeLabels, m_nW - axes, t0, [&](double t, int x) {
        // Only the text is rounded to a whole second; the label stays at its tick's exact place.
        const CString text = timeAxis.FormatValueStep(std::round(t), 1.0);
        // In the history view a label that would reach past the plot's right edge is left out.
        if (m_bScrollMode && axes + x + pDC->GetTextExtent(text).cx / 2 > m_nW)
            return;
        pDC->TextOut(axes + x, m_tick.cy, text);
    });

    CFont font;
    if (!CreateChartFont(font, m_charL.cy, 900, FW_NORMAL, LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    // With little room only the minimum, middle and maximum are labelled: -10, 0, 10 instead of
    // -10, -5, 0, 5, 10.
    const int divisions = m_nYLabels < 4 ? 2 : 4;
    for (int i = 0; i < GetParamCount(); ++i) {
        const CChartParamInfo& channel = GetChannel(m_shownChannels[i]);
        // The numbers take their curve's colour, which shows the axis a curve belongs to.
        pDC->SetTextColor(CurveColour(i));
        const int x = (i + 1) * m_nAxisColumnL - int(2.5 * m_charL.cx) - m_tick.cx;
        for (int j = 0; j <= divisions; ++j) {
            const double v = channel.m_dMin + (channel.m_dMax - channel.m_dMin) / divisions * j;
            const CString text = FormatChannelValue(v);
            // The text runs along the axis, so it is centred on its tick by half its width,
            // converted from horizontal to vertical units by m_aspect.
            const int half = int(0.5 * pDC->GetTextExtent(text).cx * m_aspect.cy / std::max(1, int(m_aspect.cx)));
            pDC->TextOut(x, -m_nH * j / divisions + half, text);
        }
    }
}

void CViewChartOnLine::DrawGrid(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(PS_DOT, 1, m_crGrid);
    CSelected<CPen> selectPen(pDC, &pen);
    // Only the three inner quarters are drawn; the bottom and the top are lines of the frame.
    for (int q = 1; q <= 3; ++q) {
        const int y = -m_nH * q / 4;
        if (-y >= m_nH - m_nH / 8)
            break;
        pDC->MoveTo(AxesWidth(), y);
        pDC->LineTo(m_nW, y);
    }
}

void CViewChartOnLine::DrawLegend(CDC* pDC)
{
    if (m_curveNames.IsEmpty())
        return;
    CFont font;
    if (!CreateChartFont(font, m_nLegendHeight, 0, FW_SEMIBOLD, LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    // The joined names are measured at once to centre the row, then written one by one in their
    // colours. The font must already be selected, or the widths would not match the text drawn.
    int x = m_rcPlotL.left + (m_rcWholeL.Width() - pDC->GetTextExtent(m_strLegend).cx) / 2;
    for (int i = 0; i < m_curveNames.GetSize(); ++i) {
        pDC->SetTextColor(CurveColour(i));
        pDC->TextOut(x, 5, m_curveNames[i]);
        x += pDC->GetTextExtent(m_curveNames[i]).cx;
    }
}

namespace {

// What sets the three threshold lines apart. The steps keep their labels from overlapping when the
// times are close: with a height of 400 and a legend height of 20, "AT" stands at -200, "RCP"
// above it at -220 and "Aet" below it at -180.
struct ThresholdLook {
    int penStyle;
    int colourEntry;
    const char* label;
    int legendSteps; // label y = -h/2 + legendSteps x legend height
};

} // namespace

static void DrawOnLineThreshold(CViewChartOnLine& chart, CDC* pDC, const CRecord& row, const ThresholdLook& look)
{
    const int width = chart.m_nW - chart.AxesWidth();
    const double t = std::trunc(row.GetParamValue(ElapsedTime));
    // Here x counts from the start of the sample area, without the axis columns, to match the
    // origin set below. TimeToWindowX would add those columns a second time.
    const int x = MapToAxis(t, chart.m_dWindowStart, chart.m_dWindowStart + chart.m_dTimeWindow, width);
    // A threshold outside the window is not drawn (it would cross the axes).
    if (x < 0 || x > width)
        return;
    COriginAt origin(pDC, chart.SampleAreaOrigin());
    CPen pen(look.penStyle, 1, chart.m_colours[look.colourEntry]);
    CSelected<CPen> selectPen(pDC, &pen);
    pDC->MoveTo(x, 0);
    pDC->LineTo(x, -chart.m_nH);
    CFont font;
    if (!CreateChartFont(font, chart.m_nLegendHeight, 0, FW_NORMAL, "Arial"))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetTextColor(chart.m_colours[AetLine]);
    pDC->TextOut(x + 10, -chart.m_nH / 2 + look.legendSteps * chart.m_nLegendHeight, look.label);
}

void CViewChartOnLine::DrawATLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    // A zero m_dwAT means there is no such threshold, and the record is then not asked for. The
    // other two thresholds follow the same rule.
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwAT)
        DrawOnLineThreshold(*this, pDC, doc->m_pFullBreathMap->GetATRecord(), {PS_DASHDOT, ATLine, "AT", 0});
}

void CViewChartOnLine::DrawRCPLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwRCP)
        DrawOnLineThreshold(*this, pDC, doc->m_pFullBreathMap->GetRCPRecord(), {PS_DASHDOTDOT, RCPLine, "RCP", -1});
}

void CViewChartOnLine::DrawAetLine(CDC* pDC)
{
    CVamberDoc* doc = VamberDoc();
    if (doc && doc->m_pFullBreathMap && doc->m_pFullBreathMap->m_dwAeT)
        DrawOnLineThreshold(*this, pDC, doc->m_pFullBreathMap->GetAeTRecord(), {PS_DASHDOTDOT, AetLine, "Aet", 1});
}

// ------------------------------------------------------------------------------------------ curves

void CViewChartOnLine::DrawCurves(CDC* pDC)
{
    const int n = OnLineCount();
    if (n == 0)
        return;
    COriginAt origin(pDC, PlotOrigin());
    const int axes = AxesWidth();
    if (m_bScrollMode) {
        // The window is taken from the scroll bar's position again at each painting, so the curves
        // match the bar even when the number of samples has changed.
        SyncHistoryWindow();
        const int f = m_nFirstSample;
        for (int p = 0; p < GetParamCount(); ++p) {
            const int c = m_shownChannels[p];
            CPen pen(PS_SOLID, m_nPenWidth, CurveColour(p));
            CSelected<CPen> selectPen(pDC, &pen);
            // Starts at the left edge with the value of the sample before the window, so the curve
            // enters from the edge instead of beginning at the first sample.
            pDC->MoveTo(axes, ChannelValueToY(SampleValue(f < 1 ? 0 : f - 1, c), c));
            // Stops at the first sample beyond the window, which relies on the sample times
            // ascending.
            for (int i = f; i < n && SampleValue(i, COnLineSample::Time) <= m_dWindowStart + m_dTimeWindow; ++i)
                pDC->LineTo(TimeToWindowX(SampleValue(i, COnLineSample::Time), m_dWindowStart),
                            ChannelValueToY(SampleValue(i, c), c));
        }
        const CVamberDoc* doc = VamberDoc();
        const CTestData* test = doc ? doc->m_pTestData : nullptr;
        if ((m_dwStyle & CHS_EVENTS) && test && !doc->m_bRunning) {
            CPen pen(PS_SOLID, 1, m_colours[Events]);
            CSelected<CPen> selectPen(pDC, &pen);
            for (int k = 0; k < test->GetMarkerCount(); ++k) {
                const COleDateTime& time = test->GetMarker(k)->m_time;
                // Only the time of day counts, in seconds: 0:02:05 gives 125. The date is ignored.
                const double t = time.GetHour() * 3600.0 + time.GetMinute() * 60.0 + time.GetSecond();
                const int x = TimeToWindowX(t, m_dWindowStart);
                if (x < axes || x > m_nW)
                    continue;
                pDC->MoveTo(x, 0);
                pDC->LineTo(x, -m_nH);
            }
        }
        return;
    }
    // A full redraw is pending: the next StepToSample wipes the area and starts a new window, so
    // the old segments are not replayed.
    if (m_bRedrawAll)
        return;
    CDisplayOnlineLock lock;
    const int first = m_nLiveFirst;
    for (int p = 0; p < GetParamCount(); ++p) {
        const int c = m_shownChannels[p];
        const double startValue = SampleValue(first > 1 && first < n ? first : 0, c);
        pDC->MoveTo(axes, ChannelValueToY(startValue, c));
        CPen pen(PS_SOLID, 1, CurveColour(p));
        CSelected<CPen> selectPen(pDC, &pen);
        // Local end points, so that a repaint does not disturb m_anLastX and m_anLastY, from which
        // the next live step continues.
        int x = 0, y = 0;
        for (int i = first; i < n; ++i)
            DrawSampleSegment(pDC, i, &x, &y, c);
    }
}

// Draws from the device context's current position, so the caller must have moved to the previous
// point. The end point goes back through x and y; for sample 0 both stay unchanged.
void CViewChartOnLine::DrawSampleSegment(CDC* pDC, int i, int* x, int* y, int c)
{
    if (i == 0 || OnLineCount() == 0)
        return;
    *x = TimeToWindowX(SampleValue(i, COnLineSample::Time), m_dLiveStart);
    *y = ChannelValueToY(SampleValue(i, c), c);
    pDC->LineTo(*x, *y);
}

// --------------------------------------------------------------------------------------- live view

void CViewChartOnLine::RequestFullRedraw() { m_bRedrawAll = TRUE; }

void CViewChartOnLine::DrawNewSample()
{
    const int n = OnLineCount();
    // One sample alone has no earlier point to draw a segment from.
    if (n < 2)
        return;
    // Only the newest sample: the ones before it are taken as stepped.
    m_nLastStepped = n - 2;
    StepThrough(n - 1);
}

// Wipes and draws everything except the curves, so the caller has to set the live window and the
// curves' last points anew.
void CViewChartOnLine::EraseChartArea(CDC* pDC)
{
    CRect client;
    if (GetSafeHwnd()) {
        GetClientRect(&client);
        pDC->DPtoLP(&client);
    } else {
        // Without a window there is no client area to ask for, and the layout's own rectangle is
        // used.
        client = m_rcWholeL;
    }
    pDC->FillSolidRect(&client, m_crBackground);
    // What was inverted on the screen went with the wipe.
    m_overlay.Clear();
    DrawChart(pDC);
}

// On true the chart's font is still selected and the caller must select *ppOld again when done.
// When only the layout fails, that has already been done here.
bool CViewChartOnLine::PrepareDrawing(CDC* pDC, CFont* pFont, CFont** ppOld)
{
    if (!CreateFonts(pDC, pFont, ppOld))
        return false;
    SetColours(pDC);
    if (CalcLayout(pDC))
        return true;
    pDC->SelectObject(*ppOld);
    return false;
}

void CViewChartOnLine::StepToSample(CDC* pDC, int s)
{
    // A segment needs a sample before it.
    if (s < 1 || s >= OnLineCount())
        return;
    const double t = SampleValue(s, COnLineSample::Time);
    // Set by RequestFullRedraw, which draws nothing itself. This sample becomes the start of a new
    // window and only gives the curves their first points; the next sample draws the first
    // segment.
    if (m_bRedrawAll) {
        EraseChartArea(pDC);
        m_bRedrawAll = FALSE;
        // Every channel is set, not just the shown ones: the last points are indexed by channel,
        // and the selection can change without a full redraw.
        for (int c = 0; c < ChannelCount; ++c) {
            m_anLastX[c] = AxesWidth();
            m_anLastY[c] = ChannelValueToY(SampleValue(s, c), c);
        }
        m_dLiveStart = t;
        m_nLiveFirst = s;
        return;
    }
    // The window is full, so this sample begins the next one at the left edge. With a start of 100
    // and a window of 30 s, a sample at 130 still fits and one at 130.2 starts a new window.
    if (t - m_dLiveStart > m_dTimeWindow) {
        m_dLiveStart = t;
        m_nLiveFirst = s;
        EraseChartArea(pDC);
        // Only x goes back to the axis. The last y values are kept, so each curve continues from
        // the height where the previous window ended.
        for (int& x : m_anLastX)
            x = AxesWidth();
    }
    COriginAt origin(pDC, PlotOrigin());
    CDisplayOnlineLock lock;
    for (int p = 0; p < GetParamCount(); ++p) {
        const int c = m_shownChannels[p];
        CPen pen(PS_SOLID, 1, CurveColour(p));
        CSelected<CPen> selectPen(pDC, &pen);
        // Each curve resumes at its own last point, since the pen position was left by another
        // curve or belongs to an earlier device context.
        pDC->MoveTo(m_anLastX[c], m_anLastY[c]);
        DrawSampleSegment(pDC, s, &m_anLastX[c], &m_anLastY[c], c);
    }
}

// Draws all outstanding samples with one prepared device context instead of preparing one per
// sample.
void CViewChartOnLine::StepThrough(int last)
{
    if (m_nLastStepped < last && GetSafeHwnd()) {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        CFont font;
        CFont* old = nullptr;
        if (PrepareDrawing(&dc, &font, &old)) {
            for (int s = m_nLastStepped + 1; s <= last; ++s)
                StepToSample(&dc, s);
            dc.SelectObject(old);
        }
    }
    // Set even when nothing could be drawn, without a window for instance. Those samples are not
    // stepped later; a repaint takes them from the container.
    m_nLastStepped = last;
}

// ------------------------------------------------------------------------------------ history view

void CViewChartOnLine::CreateScrollBar()
{
    // Does nothing once the bar exists, so each painting may call it.
    if (m_pScrollBar || !DataComplete() || !GetSafeHwnd())
        return;
    auto bar = std::make_unique<CScrollBar>();
    if (!bar->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | SBS_HORZ, CRect(0, 15, m_rcWholeD.Width(), 25), this,
                     ScrollBarId))
        return;
    // Stored only after the window was created; on failure the chart stays live and a later
    // painting tries again.
    m_pScrollBar = std::move(bar);
    m_pScrollBar->SetScrollRange(0, ScrollLimit);
    m_bScrollMode = TRUE;
    // Brings the new bar to the position already held in m_nScrollPos.
    ApplyScrollPosition(m_nScrollPos);
    m_pScrollBar->ShowWindow(SW_SHOW);
}

void CViewChartOnLine::SyncHistoryWindow()
{
    const int n = OnLineCount();
    const int limit = m_pScrollBar ? m_pScrollBar->GetScrollLimit() : 0;
    const int position = m_pScrollBar ? m_pScrollBar->GetScrollPos() : 0;
    // The bar's share of its limit, applied to the number of samples: position 500 of 1000 with 50
    // samples gives sample 25. The far end would give 50 and is clamped to 49. Without a bar or
    // samples the window starts at sample 0.
    m_nFirstSample = n > 0 && limit > 0 ? std::clamp(int(double(position) / limit * n), 0, n - 1) : 0;
    m_dWindowStart = n > 0 ? SampleValue(m_nFirstSample, COnLineSample::Time) : 0.0;
}

// Scrolling, keys and ScrollToTime all set the position here, which keeps m_nScrollPos, the bar
// and the window in agreement. For a bar limit of 1000 and 300 samples, position 7 gives 23.3,
// rounded up to 24, and 24 leads back to sample 7; 23 would lead to 6.
void CViewChartOnLine::ApplyScrollPosition(int position)
{
    const int n = OnLineCount();
    // Without samples the bar stays at 0.
    m_nScrollPos = n > 0 ? std::clamp(position, 0, n - 1) : 0;
    if (m_pScrollBar) {
        // Rounded up, so that the sample the bar gives back is the scroll position and not the one
        // before it (the bar has more positions than there are samples in a short test).
        const int bar = n > 0 ? int(std::ceil(double(m_nScrollPos) * ScrollLimit / n)) : 0;
        m_pScrollBar->SetScrollPos(std::min(bar, ScrollLimit));
    }
    SyncHistoryWindow();
}

void CViewChartOnLine::OnHScrollChart(UINT code, UINT pos, CScrollBar*)
{
    const int n = OnLineCount();
    if (!m_bScrollMode || n == 0)
        return;
    int position = m_nScrollPos;
    switch (code) {
    case SB_THUMBTRACK:
        // Turns the thumb's place on the bar into a sample index; the product is formed as a
        // double, so it cannot overflow.
        position = int(double(pos) * n / ScrollLimit);
        break;
    case SB_LINELEFT:
    // Clicking beside the thumb moves by one sample, just as the arrows do.
    case SB_PAGELEFT:
        position -= 1;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        position += 1;
        break;
    default:
        // Other codes, such as the end of scrolling, change nothing and cause no repaint.
        return;
    }
    ApplyScrollPosition(position);
    Invalidate();
}

void CViewChartOnLine::OnKeyDownChart(UINT key, UINT, UINT)
{
    const int n = OnLineCount();
    if (!m_bScrollMode || n == 0)
        return;
    const auto time = [this](int i) { return SampleValue(i, COnLineSample::Time); };
    int k = std::clamp(m_nFirstSample, 0, n - 1);
    int target = 0;
    if (key == 'L' || key == 'l') {
        // Goes back to the first sample earlier than one window before the present start, then one
        // more. With a sample each second, a start of 100 and a window of 30, k stops at 69 and
        // the target is 68.
        while (k >= 0 && time(k) >= m_dWindowStart - m_dTimeWindow)
            --k;
        target = std::max(k - 1, 0);
    } else if (key == 'R' || key == 'r') {
        while (k < n && time(k) < m_dWindowStart + m_dTimeWindow)
            ++k;
        // The last sample inside the present window becomes the first of the next, so the two join
        // without a gap: from 100 with a 30 s window and a sample each second, 129. At the end of
        // the data it is the last sample.
        target = k < n ? k - 1 : n - 1;
        // Makes sure the key moves on when samples lie further apart than the window, where the
        // target would be the present position again.
        if (target <= m_nScrollPos && m_nScrollPos + 1 < n)
            target = m_nScrollPos + 1;
    } else {
        return;
    }
    ApplyScrollPosition(target);
    Invalidate();
}

// Starts the window half its length before t, which puts t in the middle: for t = 100 and a window
// of 30 s, at the first sample from 85 on. Near the start or end of the data t lies off centre.
void CViewChartOnLine::ScrollToTime(double t)
{
    const int n = OnLineCount();
    if (!m_bScrollMode || n == 0)
        return;
    int k = 0;
    while (k < n && SampleValue(k, COnLineSample::Time) < t - m_dTimeWindow / 2)
        ++k;
    ApplyScrollPosition(std::min(k, n - 1));
    Invalidate();
}

void CViewChartOnLine::OnSynchroTable()
{
    auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument());
    if (!doc || !doc->m_pFullBreathMap)
        return;
    const CFullBreathMap& map = *doc->m_pFullBreathMap;
    int r = 0;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE); // the acquisition may be appending rows
        while (r < map.GetSize() && map.GetParamValue(r, ElapsedTime) < m_dWindowStart)
            ++r;
    }
    // The row just before the window's start is scrolled to, as context; rows 0 and 1 are used as
    // they are. When all rows are earlier, this also brings the index back to the last row, given
    // at least two.
    const int row = r >= 2 ? r - 1 : r;
    for (CView* view : doc->GetViews())
        if (auto* table = dynamic_cast<CTableView*>(view))
            table->ScrollToRow(row);
}

// ------------------------------------------------------------------------- indicator and markings

double CViewChartOnLine::TimeAtX(int x, int) const
{
    // The reverse of the time axis, for an x counted from the start of the sample area: with a
    // width of 600, a window of 30 s and a start of 100, x = 200 gives 110. Without any width the
    // window's start is returned.
    const int width = m_nW - AxesWidth();
    return width > 0 ? double(x) / width * m_dTimeWindow + m_dWindowStart : m_dWindowStart;
}

void CViewChartOnLine::OnMouseMoveChart(UINT, CPoint point)
{
    if (!m_bIndicatorMode || !GetSafeHwnd())
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    // Converted with the sample area's origin in force, so that x counts from the first sample
    // column. The block restores the origin before PlaceIndicator, which is given it separately.
    CPoint logical = point;
    {
        COriginAt samples(&dc, SampleAreaOrigin());
        dc.DPtoLP(&logical);
    }
    // Positions on or outside the sample area's edges are ignored, as are moves that leave x
    // unchanged.
    if (logical.x <= 0 || logical.x >= m_nW - AxesWidth() || std::abs(logical.x - m_ptIndicator.x) < 1)
        return;
    PlaceIndicator(&dc, SampleAreaOrigin(), logical);
    MoveIndicator();
}

void CViewChartOnLine::MoveIndicator()
{
    CViewChart::MoveIndicator();
    // Only in the history view does the table's selected row follow the indicator, since
    // m_dWindowStart, on which TimeAtX relies, is set from the samples there.
    if (m_bScrollMode)
        if (CVamberDoc* doc = VamberDoc())
            doc->SelectTableRowAtTime(TimeAtX(m_ptIndicator.x, ElapsedTime));
}
