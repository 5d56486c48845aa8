/*
 * Draws breathing as loops of flow against lung volume, with volume falling from left to right.
 * The first update reads a small results file, at most once per document, and stores its TLC, IC,
 * ERV and maximal loop there. The bars and all loops wait until HasVolumes finds those three
 * volumes, because without them a sample has no place on the volume axis. DrawChart widens the
 * channel limits before it paints the fixed parts, and the same limits place the loops that
 * DrawCurves adds. DrawBreathLoops records which breath it started from, so that scrolling
 * repaints only when that breath changes.
 */
#include "views/ViewChartFV.h"
#include "views/ChartDrawing.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/ChartOnLineData.h"
#include "measure/rows/ChartParamInfo.h"
#include "measure/rows/FullBreathMap.h"
#include "application/VamberApp.h"
#include "views/SpirometryResults.h"

#include "../../resources/Tolmar/resource.h"
#include "../../resources/Vamber/resource.h"
#include "core/FileSystem.h"
#include "core/Paths.h"
#include "core/Sync.h"
#include "ui/DC.h"
#include "ui/MessageBox.h"
#include "ui/ScrollBar.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CViewChartFV, CViewChartOnLine)
IMPLEMENT_DYNCREATE(CViewChartFV1, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV2, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV3, CViewChartFV)
IMPLEMENT_DYNCREATE(CViewChartFV4, CViewChartFV)

BEGIN_MESSAGE_MAP(CViewChartFV, CViewChartOnLine)
    ON_COMMAND(ID_CHART_GRID, OnGrid)
    ON_UPDATE_COMMAND_UI(ID_CHART_GRID, OnUpdateGrid)
    ON_COMMAND(ID_CHART_PARAMETERS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_PARAMETERS, OnUpdateDisabled)
    ON_COMMAND(ID_CHART_SHOW_EVENTS, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHART_SHOW_EVENTS, OnUpdateDisabled)
END_MESSAGE_MAP()

namespace {

// Dark colours for the tidal loops. SecondPens holds the bright shade of the same hue at the same
// index, so keep the two tables in step.
constexpr COLORREF FirstPens[CViewChartFV::PenCount] = {RGB(0, 0, 128),   RGB(0, 128, 128), RGB(0, 128, 0),
                                                       RGB(128, 0, 0),   RGB(128, 0, 128), RGB(128, 128, 0),
                                                       RGB(128, 128, 128)};
constexpr COLORREF SecondPens[CViewChartFV::PenCount] = {RGB(0, 0, 255),   RGB(0, 255, 255), RGB(0, 255, 0),
                                                        RGB(255, 0, 0),   RGB(255, 0, 255), RGB(255, 255, 0),
                                                        RGB(192, 192, 192)};
constexpr COLORREF FVGridColour = RGB(128, 128, 0);

// Whole values print without decimals and others with two: 2 gives "2", while 7/3, which comes up
// when AxisDivisions halves an odd range, gives "2.33".
CString FormatDivision(double v)
{
    CString text;
    text.Format(v == std::floor(v) ? "%.0f" : "%.2f", v);
    return text;
}

// The whole file, when it is a regular file of at most 'limit' bytes opened without following a
// link; 'refused' when it exists but is not such a file.
bool ReadSmallFile(const std::string& hostPath, size_t limit, std::string& text, bool& refused)
{
    refused = false;
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. O_NOFOLLOW makes a link
    // in the last path component fail with ELOOP.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a link counts as refused here. Other open failures, such as a missing file, leave
        // the flag false, and the importer then stays silent.
        refused = errno == ELOOP;
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor rather than the path, so they describe the very file that
    // is read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > limit) {
        refused = true;
        ::close(fd);
        return false;
    }
    text.resize(size_t(st.st_size));
    size_t got = 0;
    // read may deliver fewer bytes than asked for, so the loop continues from 'got' until the
    // buffer is full or no more data comes.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    // Cuts off the zero bytes left by the first resize if the file gave less than its stated size.
    text.resize(got);
    return true;
}

} // namespace

// Calls made from a constructor run this class's own versions, so an override in a derived view
// would not take effect here.
CViewChartFV::CViewChartFV()
{
    CreateChannels();
    CreatePens();
}

// Sets the smallest ranges the axes can have: ScaleAxes only widens them, so quiet breathing still
// gets flow from -2 to 2 and volume from 0 to 2.
void CViewChartFV::CreateChannels()
{
    CViewChartOnLine::CreateChannels();
    GetChannel(Flow).m_dMin = -2.0;
    GetChannel(Flow).m_dMax = 2.0;
    GetChannel(Volume).m_dMin = 0.0;
    GetChannel(Volume).m_dMax = 2.0;
}

void CViewChartFV::CreatePens()
{
    for (int i = 0; i < PenCount; ++i) {
        m_tidalPens[size_t(i)].CreatePen(PS_SOLID, 1, FirstPens[i]);
        m_brightPens[size_t(i)].CreatePen(PS_SOLID, 1, SecondPens[i]);
    }
}

CDocTorviTest* CViewChartFV::TorviDoc() const { return dynamic_cast<CDocTorviTest*>(GetDocument()); }

// Gate for everything placed by lung volume. A true result also proves that TorviDoc() is not
// null, and the drawing methods rely on this when they use the document without a test of their
// own.
bool CViewChartFV::HasVolumes() const
{
    const CDocTorviTest* doc = TorviDoc();
    return doc && doc->m_dFlowVolumeTLC != NO_VALUE && doc->m_dFlowVolumeIC != NO_VALUE &&
           doc->m_dFlowVolumeERV != NO_VALUE;
}

void CViewChartFV::OnInitialUpdate()
{
    CViewChartOnLine::OnInitialUpdate();
    // Read here, outside any painting, so its message shows once and never from a repaint.
    ImportSpirometryResults();
}

void CViewChartFV::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    // The hint is tested as a bit, so it may be combined with others. FALSE repaints without
    // erasing the background first, which avoids flicker as breaths arrive.
    if (lHint & HINT_NEW_BREATH)
        Invalidate(FALSE);
}

void CViewChartFV::ResetLoops()
{
    if (CVamberDoc* doc = VamberDoc(); doc && doc->m_pFullBreathMap) {
        // The ranges hold indexes into the samples, so both are emptied under one lock. Otherwise
        // another thread taking the same lock could find ranges that point at deleted samples.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        CChartOnLineData& data = doc->m_pFullBreathMap->GetChartOnLineData();
        data.DeleteAll();
        data.m_breathRanges.RemoveAll();
        data.m_otherRanges.RemoveAll();
    }
    if (CDocTorviTest* doc = TorviDoc()) {
        doc->m_anFlowVolumeIndex[0] = -1;
        doc->m_anFlowVolumeIndex[1] = -1;
    }
    m_nFirstDrawn = m_nLastDrawn = -1;
    // No scroll position equals -1, so the next scroll after a reset is sure to repaint.
    // m_nScrollPos itself is kept, and DrawBreathLoops clamps it to the breaths that exist.
    m_nDrawnBreath = -1;
    m_bRedrawAll = TRUE;
    Invalidate();
}

// ------------------------------------------------------------------------------------ results file

CString CViewChartFV::ResultsFilePath() const
{
    const CVamberDoc* doc = VamberDoc();
    if (!doc || !doc->m_pPatient)
        return CString();
    const CString folder = theApp().GetTestFolder(doc->m_pPatient);
    if (folder.IsEmpty())
        return CString();
    // The test folder is the patient's folder with "Vamber\" after it: the file lies beside that.
    CString patientFolder = folder.Left(folder.GetLength() - 1);
    // Dropping the closing separator first makes this find the one before the last folder:
    // "Data\P1\Vamber\" becomes "Data\P1\Vamber", and the part up to the cut is "Data\P1\". Either
    // kind of slash works, since ReverseFind gives -1 for the one that is absent.
    const int cut = std::max(patientFolder.ReverseFind('\\'), patientFolder.ReverseFind('/'));
    if (cut < 0)
        return CString();
    const CString path = patientFolder.Left(cut + 1) + ResultsFileName;
    // The result must lie under the application's data path; any other location counts as no path.
    return FileSystem::IsPathUnder(path, theApp().m_strPathName) ? path : CString();
}

void CViewChartFV::ImportSpirometryResults()
{
    CDocTorviTest* doc = TorviDoc();
    if (!doc || (doc->m_dwFlowVolumeState & CDocTorviTest::FlowVolumeImported))
        return;
    // Marked before the attempt, not after it, so a missing or refused file is not tried again and
    // its message does not return. The mark sits in the document, so another view of the same
    // document skips the import too.
    doc->m_dwFlowVolumeState |= CDocTorviTest::FlowVolumeImported;
    const CString path = ResultsFilePath();
    if (path.IsEmpty())
        return;
    std::string text;
    bool refused = false;
    const bool read = ReadSmallFile(Paths::ToHost(path), CSpirometryResults::MaxFileSize, text, refused);
    CSpirometryResults results;
    // A file that was read but does not parse is handled like one that could not be accepted: the
    // user is told, and the document keeps its former values.
    if (read && !results.Parse(text))
        refused = true;
    if (refused) {
        CString format, message;
        format.LoadString(IDS_FV_RESULTS_FILE_REFUSED);
        message.Format(format, path.GetString());
        MsgBox(message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!read)
        return; // no file: nothing to place, and nothing to say
    // From here on nothing can fail, so curve and volumes enter the document together. X and Y are
    // parallel arrays: entry i of both makes one point of the maximal loop.
    doc->m_adFlowVolumeX = std::move(results.m_volumes);
    doc->m_adFlowVolumeY = std::move(results.m_flows);
    doc->m_dFlowVolumeMinX = results.m_dMinVolume;
    doc->m_dFlowVolumeMaxX = results.m_dMaxVolume;
    doc->m_dFlowVolumeIC = results.m_dIC;
    doc->m_dFlowVolumeERV = results.m_dERV;
    doc->m_dFlowVolumeTLC = results.m_dTLC;
    MsgBox(IDS_FV_PREDICT_VALUES_USED, MB_OK | MB_ICONINFORMATION);
    Invalidate();
}

// -------------------------------------------------------------------------------------------- axes

int CViewChartFV::AxisDivisions(double min, double max, int capacity)
{
    // Converting an infinite or NaN value to int is undefined, so such limits get a single
    // division.
    if (!std::isfinite(min) || !std::isfinite(max))
        return 1;
    int n = int(std::ceil(max) - std::floor(min));
    while (n > std::max(capacity, 1))
        n /= 2;
    return std::max(n, 1);
}

// Measures from the upper limit, so the largest volume falls on the left edge and the smallest on
// the right, at m_nW.
int CViewChartFV::VolumeToX(double litres) const
{
    const CChartParamInfo& axis = GetChannel(Volume);
    return MapToAxis(axis.m_dMax - litres, 0.0, axis.m_dMax - axis.m_dMin, m_nW);
}

int CViewChartFV::FlowToY(double flow) const { return ChannelValueToY(flow, Flow); }

void CViewChartFV::ScaleAxes()
{
    const CDocTorviTest* doc = TorviDoc();
    if (!doc)
        return;
    double largest = 0.0;
    // The maximal loop and the recorded samples share one flow axis, so the peak is taken over
    // both, by size and regardless of sign.
    for (double f : doc->m_adFlowVolumeY)
        largest = std::max(largest, std::fabs(f));
    if (const CChartOnLineData* data = OnLineData())
        for (int i = 0; i < data->GetSize(); ++i)
            largest = std::max(largest, std::fabs(data->GetSample(i)->GetValue(Flow)));
    CChartParamInfo& flow = GetChannel(Flow);
    // The axis grows only when a peak passes a limit, then takes 10% headroom, rounds up and stays
    // symmetric about zero. A peak of 3.4 gives 3.74 and so -4 to 4; a peak of exactly 2 leaves -2
    // to 2.
    if (largest > flow.m_dMax || -largest < flow.m_dMin) {
        flow.m_dMax = std::ceil(1.1 * largest);
        flow.m_dMin = -flow.m_dMax;
    }
    if (!HasVolumes())
        return;
    CChartParamInfo& volume = GetChannel(Volume);
    const double tlc = doc->m_dFlowVolumeTLC;
    // What remains below IC and ERV: with TLC 6.3, IC 3.1 and ERV 1.4 it is 1.8. The axis then
    // runs to floor(6.3) + 1 = 7, while its lower end stays at 0 because floor(1.8) = 1 is not
    // smaller.
    const double residual = tlc - doc->m_dFlowVolumeIC - doc->m_dFlowVolumeERV;
    volume.m_dMax = std::max(volume.m_dMax, std::floor(tlc) + 1.0);
    volume.m_dMin = std::min(volume.m_dMin, std::floor(residual));
}

void CViewChartFV::DrawAxes(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    // Declared before selectPen so that it is destroyed after it; a GDI pen must not be deleted
    // while it is still selected into a device context.
    CPen pen(PS_SOLID, 1, m_colours[Frame]);
    CSelected<CPen> selectPen(pDC, &pen);
    const CChartParamInfo& volume = GetChannel(Volume);
    const CChartParamInfo& flow = GetChannel(Flow);
    const int nx = AxisDivisions(volume.m_dMin, volume.m_dMax, m_nNumberLabels);
    const int ny = AxisDivisions(flow.m_dMin, flow.m_dMax, m_nYLabels);
    for (int k = 0; k <= nx; ++k) {
        // The step is a whole number of pixels, so the last tick can stop short of the edge: a
        // width of 500 with 7 divisions steps by 71 and ends at 497.
        const int x = m_nW / nx * k;
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, m_tick.cy);
    }
    for (int k = 0; k <= ny; ++k) {
        // Device y grows downwards and the origin is at the foot of the plot, so heights above the
        // axis are negative throughout these methods.
        const int y = -(m_nH / ny * k);
        pDC->MoveTo(0, y);
        pDC->LineTo(-m_tick.cx, y);
    }
}

void CViewChartFV::DrawGrid(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(PS_DOT, 1, m_crGrid == 0 ? 0 : FVGridColour);
    CSelected<CPen> selectPen(pDC, &pen);
    const int nx = AxisDivisions(GetChannel(Volume).m_dMin, GetChannel(Volume).m_dMax, m_nNumberLabels);
    const int ny = AxisDivisions(GetChannel(Flow).m_dMin, GetChannel(Flow).m_dMax, m_nYLabels);
    const int sy = m_nH / ny;
    // Stops half a step below the top so that no line crowds the upper edge: height 300 with 7
    // divisions steps by 42, draws up to 252 and drops 294. The sy > 0 test prevents an endless
    // loop when the plot is lower than its number of divisions.
    for (int y = sy; sy > 0 && y < m_nH - sy / 2; y += sy) {
        pDC->MoveTo(0, -y);
        pDC->LineTo(m_nW, -y);
    }
    const int sx = m_nW / nx;
    for (int x = sx; sx > 0 && x < m_nW; x += sx) {
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, -m_nH);
    }
}

void CViewChartFV::DrawAxisLabels(CDC* pDC)
{
    COriginAt origin(pDC, PlotOrigin());
    pDC->SetBkMode(TRANSPARENT);
    const CChartParamInfo& volume = GetChannel(Volume);
    const CChartParamInfo& flow = GetChannel(Flow);
    const int nx = AxisDivisions(volume.m_dMin, volume.m_dMax, m_nNumberLabels);
    const int ny = AxisDivisions(flow.m_dMin, flow.m_dMax, m_nYLabels);
    pDC->SetTextColor(m_colours[1]);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    // Label k counts from the right edge, where the axis minimum lies, because volume grows to the
    // left.
    for (int k = 0; k <= nx; ++k)
        pDC->TextOut(m_nW - m_nW / nx * k, m_tick.cy,
                     FormatDivision(volume.m_dMin + k * (volume.m_dMax - volume.m_dMin) / nx));
    CFont font;
    // The 900 is in tenths of a degree, so the flow labels read upwards. If the font cannot be
    // made they are left out, but the volume labels are already drawn.
    if (!font.CreateFont(m_charL.cy, 0, 900, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetTextColor(m_colours[0]);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    const int x = -int(2.5 * m_charL.cx) - m_tick.cx;
    for (int k = 0; k <= ny; ++k) {
        const CString text = FormatDivision(flow.m_dMin + k * (flow.m_dMax - flow.m_dMin) / ny);
        // Rotated text starts at its anchor and runs up, so the anchor is lowered by half the text
        // length to centre it on the tick. The length is measured horizontally and m_aspect
        // converts it to vertical units; an extent of 30 with equal aspects gives 15.
        const int half = int(0.5 * pDC->GetTextExtent(text).cx * m_aspect.cy / std::max(1, int(m_aspect.cx)));
        pDC->TextOut(x, -(m_nH / ny * k) + half, text);
    }
}

void CViewChartFV::DrawLegend(CDC* pDC)
{
    if (m_curveNames.IsEmpty())
        return;
    CFont font;
    if (!font.CreateFont(m_nLegendHeight, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                         LoadListItem(IDS_FONT_FACES, 1)))
        return;
    CSelected<CFont> selectFont(pDC, &font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    // The width of m_strLegend centres the row as a whole; the names are then drawn one by one,
    // each in its curve's colour and each starting where the one before ended.
    int x = (m_rcWholeL.Width() - pDC->GetTextExtent(m_strLegend).cx) / 2;
    for (int i = 0; i < m_curveNames.GetSize(); ++i) {
        pDC->SetTextColor(CurveColour(i));
        pDC->TextOut(x, 5, m_curveNames[i]);
        x += pDC->GetTextExtent(m_curveNames[i]).cx;
    }
    pDC->SetTextColor(m_colours[1]);
    pDC->SetTextAlign(TA_LEFT | TA_BOTTOM);
    pDC->TextOut(m_rcWholeL.left, m_rcWholeL.bottom, GetChannel(Volume).m_strName);
}

// ------------------------------------------------------------------------------------------- chart

void CViewChartFV::DrawChart(CDC* pDC)
{
    // Must come first: ticks, labels, bars and loops all take their positions from the channel
    // limits set here.
    ScaleAxes();
    CViewChart::DrawBackground(pDC);
    DrawAxes(pDC);
    DrawAxisLabels(pDC);
    DrawLegend(pDC);
    // A printed page gets no scroll bar, and printing must not create or move the one on screen.
    if (!pDC->IsPrinting()) {
        if ((theApp().m_nState & VS_RESULTS) && !m_bScrollMode)
            CreateScrollBar();
        PlaceScrollBar();
    }
    DrawVolumeBars(pDC);
    // After the bars, which are filled with the background and would hide it.
    if (m_dwStyle & CHS_GRID)
        DrawGrid(pDC);
    // Drawn last so that neither the filled bars nor the grid covers it.
    DrawMaximalLoop(pDC);
}

COLORREF CViewChartFV::BarColour(COLORREF background, BOOL light)
{
    // Scaling would leave black unchanged and navy almost as dark, so both get a fixed grey.
    if (background == RGB(0, 0, 0) || background == RGB(0, 0, 128))
        return RGB(50, 50, 50);
    // Light backgrounds get a darker shade and others a brighter one: a component of 240 becomes
    // 120 when light, and 100 becomes 180 otherwise.
    const double factor = light ? 0.5 : 1.8;
    const auto part = [factor](int value) { return BYTE(int(value * factor) & 0xFF); };
    return RGB(part(GetRValue(background)), part(GetGValue(background)), part(GetBValue(background)));
}

void CViewChartFV::DrawVolumeBars(CDC* pDC)
{
    if (!HasVolumes())
        return;
    const CDocTorviTest* doc = TorviDoc();
    const double tlc = doc->m_dFlowVolumeTLC, ic = doc->m_dFlowVolumeIC, erv = doc->m_dFlowVolumeERV;
    COriginAt origin(pDC, PlotOrigin());
    const COLORREF colour = BarColour(m_crBackground, m_bLightBkGnd);
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(m_crBackground);
    CSelected<CPen> selectPen(pDC, &pen);
    CSelected<CBrush> selectBrush(pDC, &brush);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(colour);
    pDC->SetTextAlign(TA_CENTER | TA_TOP);
    const int text = m_charL.cy;
    const int barHeight = int(1.1 * text);
    // Bars run from the larger volume to the smaller, which is left to right on this axis. A label
    // wider than its bar can move up one bar height: with text 20 high the bar is 22, and the
    // label top goes from -21 to -43, clear of the bars.
    const auto bar = [&](double from, double to, int top, int bottom, const char* label, bool raiseWhenWide) {
        const CRect rect(VolumeToX(from), top, VolumeToX(to), bottom);
        pDC->Rectangle(&rect);
        const int width = pDC->GetTextExtent(label).cx;
        int y = (top + bottom) / 2 - text / 2;
        if (raiseWhenWide && width > std::abs(rect.Width()))
            y -= barHeight;
        pDC->TextOut((rect.left + rect.right) / 2, y, label);
    };
    // The full-height bar comes first because its fill would cover the other two. With TLC 6, IC 3
    // and ERV 1.5, IC spans 6 to 3 and ERV 3 to 1.5, leaving 1.5 to 0 open at the right.
    bar(tlc, 0.0, -m_nH, 0, "TLC", false);
    bar(tlc, tlc - ic, -barHeight, 0, "IC", false);
    bar(tlc - ic, tlc - ic - erv, -barHeight, 0, "ERV", true);
}

void CViewChartFV::DrawMaximalLoop(CDC* pDC)
{
    const CDocTorviTest* doc = TorviDoc();
    if (!doc || doc->m_adFlowVolumeX.empty() || !HasVolumes())
        return;
    const size_t count = std::min(doc->m_adFlowVolumeX.size(), doc->m_adFlowVolumeY.size());
    std::vector<POINT> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The curve's smallest volume is pinned to TLC and the rest falls from there: with TLC 6
        // and a minimum of 0.2, a point at 1.2 lands at 5.
        const double lung = doc->m_dFlowVolumeTLC - (doc->m_adFlowVolumeX[i] - doc->m_dFlowVolumeMinX);
        points.push_back(POINT{VolumeToX(lung), FlowToY(doc->m_adFlowVolumeY[i])});
    }
    COriginAt origin(pDC, PlotOrigin());
    CPen pen(PS_SOLID, MaximalLoopWidth, MaximalLoopColour);
    CSelected<CPen> selectPen(pDC, &pen);
    pDC->Polyline(points.data(), int(points.size()));
}

// Returns a breath index, not a sample index: the first breath that starts at or after sample
// 'target', or else the one 'shown' places before the last. With 10 breaths and shown = 4 that is
// 5, so breaths 5 to 9 follow. -1 means there is no data.
int CViewChartFV::FindBreathSample(int target, int breaths, int shown) const
{
    const CChartOnLineData* data = OnLineData();
    if (!data || breaths <= 0)
        return -1;
    for (int b = 0; b < breaths && b < data->m_breathRanges.GetSize(); ++b)
        if (data->m_breathRanges[b].first >= target)
            return b;
    return std::max(breaths - 1 - shown, 0);
}

void CViewChartFV::DrawBreathLoops(CDC* pDC)
{
    const CVamberDoc* doc = VamberDoc();
    const CChartOnLineData* data = OnLineData();
    if (!doc || !data || !HasVolumes() || ((theApp().m_nState & VS_ACQUISITION) && m_bScrollMode))
        return;
    const int breaths = int(data->m_breathRanges.GetSize());
    const int n = int(data->GetSize());
    if (breaths == 0 || n == 0)
        return;
    // After the test the breaths from the scroll position, during it the last ones.
    const int first = m_bScrollMode ? std::clamp(m_nScrollPos, 0, breaths - 1)
                                    : FindBreathSample(n, breaths, BreathsShown - 1);
    const int last = std::min(first + BreathsShown, breaths);
    const CDocTorviTest* torvi = TorviDoc();
    // Sample volumes are relative to this level and are subtracted from it: with TLC 6 and IC 3
    // the level is 3, and a sample of 0.5 lies at 2.5, to the right of it.
    const double frc = torvi->m_dFlowVolumeTLC - torvi->m_dFlowVolumeIC;
    COriginAt origin(pDC, PlotOrigin());
    m_nFirstDrawn = -1;
    for (int b = first; b < last; ++b) {
        const COnLineRange range = data->m_breathRanges[b];
        // A breath that starts below 0 has no samples.
        if (range.first < 0 || range.first >= n)
            continue;
        // The pen follows the breath's place in the window, not its number, so a breath changes
        // colour as the window scrolls.
        CSelected<CPen> selectPen(pDC, &m_tidalPens[size_t((b - first) % PenCount)]);
        std::vector<POINT> points;
        // range.last is inclusive and may lie beyond the stored samples, so it is clipped to the
        // last one.
        for (int i = range.first; i <= std::min<int>(range.last, n - 1); ++i) {
            const COnLineSample* s = data->GetSample(i);
            points.push_back(POINT{VolumeToX(frc - s->GetValue(Volume)), FlowToY(s->GetValue(Flow))});
        }
        if (points.size() > 1)
            pDC->Polyline(points.data(), int(points.size()));
        if (m_nFirstDrawn < 0)
            m_nFirstDrawn = range.first;
        // First and last drawn are sample indexes, while m_nDrawnBreath below is a breath index.
        m_nLastDrawn = std::min<int>(range.last, n - 1);
    }
    m_nDrawnBreath = first;
}

void CViewChartFV::DrawNumberedRanges(CDC* pDC)
{
    const CChartOnLineData* data = OnLineData();
    if (!data || !HasVolumes())
        return;
    const CDocTorviTest* doc = TorviDoc();
    const double frc = doc->m_dFlowVolumeTLC - doc->m_dFlowVolumeIC;
    const int n = int(data->GetSize());
    COriginAt origin(pDC, PlotOrigin());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_colours[Frame]);
    pDC->SetTextAlign(TA_LEFT | TA_BOTTOM);
    // A skipped range still uses up its number and pen, so the labels match positions in
    // m_otherRanges rather than a count of the loops drawn.
    for (int k = 0; k < data->m_otherRanges.GetSize(); ++k) {
        const COnLineRange range = data->m_otherRanges[k];
        if (range.first < 0 || range.first >= n)
            continue;
        std::vector<POINT> points;
        for (int i = range.first; i <= std::min<int>(range.last, n - 1); ++i) {
            const COnLineSample* s = data->GetSample(i);
            points.push_back(POINT{VolumeToX(frc - s->GetValue(Volume)), FlowToY(s->GetValue(Flow))});
        }
        CSelected<CPen> selectPen(pDC, &m_brightPens[size_t(k % PenCount)]);
        if (points.size() > 1)
            pDC->Polyline(points.data(), int(points.size()));
        CString number;
        number.Format("%d", k + 1);
        pDC->TextOut(points.front().x, points.front().y, number);
    }
}

void CViewChartFV::DrawCurves(CDC* pDC)
{
    // Tidal loops go first so that the numbered ones and their labels lie on top.
    DrawBreathLoops(pDC);
    DrawNumberedRanges(pDC);
}

void CViewChartFV::OnHScrollChart(UINT code, UINT pos, CScrollBar*)
{
    const CChartOnLineData* data = OnLineData();
    const int breaths = data ? int(data->m_breathRanges.GetSize()) : 0;
    // Breaths can be scrolled only in scroll mode; this also keeps the divisions by 'breaths'
    // below away from zero.
    if (!m_bScrollMode || breaths == 0 || !m_pScrollBar)
        return;
    int breath = m_nScrollPos;
    switch (code) {
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Computed in double so that the product cannot overflow. The thumb at its far end gives
        // 'breaths', one past the last, which the clamp below brings back.
        breath = int(double(pos) * breaths / ScrollLimit);
        break;
    case SB_LINELEFT:
    case SB_PAGELEFT:
        --breath;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        ++breath;
        break;
    default:
        return;
    }
    m_nScrollPos = std::clamp(breath, 0, breaths - 1);
    // Rounded up so that the thumb maps back to the same breath. If ScrollLimit were 100, breath 1
    // of 3 would sit at 33.3: 34 converts back to 1, but 33 would give 0.
    m_pScrollBar->SetScrollPos(std::min(int(std::ceil(double(m_nScrollPos) * ScrollLimit / breaths)), ScrollLimit));
    // Pushing against either end leaves the drawn breath unchanged and so costs no repaint.
    if (m_nScrollPos != m_nDrawnBreath)
        Invalidate();
}

// L and R go through the scroll handler, so they obey the same conditions and limits and move the
// thumb too. The handler ignores its scroll bar argument and uses m_pScrollBar, so null will do.
void CViewChartFV::OnKeyDownChart(UINT key, UINT, UINT)
{
    if (key == 'L' || key == 'l')
        OnHScrollChart(SB_LINELEFT, 0, nullptr);
    else if (key == 'R' || key == 'r')
        OnHScrollChart(SB_LINERIGHT, 0, nullptr);
}
