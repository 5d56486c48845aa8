// CViewChart's time window (scroll mode over a time axis), the indicator that follows the mouse,
// and the marks set at the indicator: an event, the AT, the RCP and the Aet.
#include "views/ViewChart.h"

#include "documents/DocTorviTest.h"
#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/ChartData.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "views/ChartDrawing.h"

#include "../../resources/Vamber/resource.h"
#include "ui/ClientDC.h"
#include "ui/DC.h"
#include "ui/MessageBox.h"
#include "ui/ScrollBar.h"

#include <cstdlib>

namespace {

// The child window ID under which OnDoubleClick creates the scroll bar.
constexpr UINT ScrollBarId = 33000;
// The starting distance of the nearest-breath search in MarkThresholdAt; a row must lie closer
// than this to be taken at all.
constexpr double FarAway = 9999999.0;

// True only when every bit in 'bits' is set; one match out of several is not enough.
bool StateHas(int bits) { return (theApp().m_nState & bits) == bits; }

// Seconds since the start of the test of a result row.
double RowSeconds(const CRecord& row)
{
    return row.m_time.GetHour() * 3600.0 + row.m_time.GetMinute() * 60.0 + row.m_time.GetSecond();
}

} // namespace

// ------------------------------------------------------------------------------- time at a position

double CViewChart::ClockOffset() const
{
    // Zero unless the X parameter is the clock time, so callers can subtract it without checking
    // the axis first.
    return m_nParamX == ClockTime ? CVamberApp::GetTestTime(VamberDoc() ? VamberDoc()->m_pTestData : nullptr) : 0.0;
}

double CViewChart::TimeAtX(int x, int axisParam) const
{
    // A plot without width has no scale, and both formulas below divide by m_nW.
    if (m_nW <= 0)
        return 0.0;
    // The acquisition rescales the chart data's axes as rows come.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    if (m_bScrollMode && IsTimeX()) {
        // The cast keeps the division from truncating. With a window of 60 starting at 120 and a
        // plot 600 wide, x = 150 gives 120 + 0.25 * 60 = 135.
        const double t = m_dWindowStart + double(x) / m_nW * m_dTimeWindow;
        // The window runs in the X parameter's own values; the time axis counts from the start.
        return axisParam == ElapsedTime ? t - ClockOffset() : t;
    }
    const CChartData* data = ChartData();
    if (!data)
        return 0.0;
    // Outside the time window x is interpolated over the range of the requested axis: on an axis
    // from 0 to 300 and a plot 600 wide, x = 150 gives 75.
    const CChartParamInfo& axis = data->GetParamInfo(axisParam);
    return axis.m_dMin + (axis.m_dMax - axis.m_dMin) * x / m_nW;
}

double CViewChart::TimeByXAxis(int x) const { return TimeAtX(x, XAxisParam()); }

double CViewChart::TimeByTimeAxis(int x) const { return TimeAtX(x, ElapsedTime); }

CPoint CViewChart::ClientToPlot(CDC* pDC, CPoint point) const
{
    // The conversion runs with the plot's origin set, so the result is an offset within the plot
    // rather than within the client area.
    COriginAt origin(pDC, PlotOrigin());
    pDC->DPtoLP(&point);
    return point;
}

// ------------------------------------------------------------------------------------ time window

void CViewChart::SetScrollPosition(int position)
{
    m_pScrollBar->SetScrollPos(position);
    // The bar keeps its position within its range.
    m_nScrollPos = m_pScrollBar->GetScrollPos();
    SyncWindowToScrollBar();
}

// The first double click creates the scroll bar and enters scroll mode; later ones leave and
// re-enter it with the same bar. On entering, the clicked value becomes the middle of the window:
// a click at 100 with a window of 60 starts at the first sample whose X value is at least 70.
void CViewChart::OnDoubleClick(UINT, CPoint point)
{
    // The acquisition may be adding rows to the chart data.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int n = SampleCount();
    if (!IsTimeX() || n == 0 || m_nW <= 0)
        return;
    // Stays at n, the end of the range given to a new bar, when no sample reaches the wanted
    // window start.
    int k = n;
    {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        const CChartParamInfo& axis = ChartData()->GetParamInfo(XAxisParam());
        const double tc = axis.m_dMin + (axis.m_dMax - axis.m_dMin) * ClientToPlot(&dc, point).x / m_nW;
        for (int i = 0; i < n; ++i)
            if (XValue(i) >= tc - m_dTimeWindow / 2) {
                k = i;
                break;
            }
    }
    if (!m_pScrollBar) {
        m_pScrollBar = std::make_unique<CScrollBar>();
        m_pScrollBar->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 15, m_rcWholeD.Width(), 25), this, ScrollBarId);
        // The range has to be set before the position, because SetScrollPosition reads back what
        // the bar accepted within its range.
        m_pScrollBar->SetScrollRange(0, n);
        SetScrollPosition(k);
        m_pScrollBar->ShowWindow(SW_SHOW);
        m_bScrollMode = TRUE;
    } else if (m_bScrollMode) {
        m_pScrollBar->ShowWindow(SW_HIDE);
        m_bScrollMode = FALSE;
    } else {
        SetScrollPosition(k);
        m_pScrollBar->ShowWindow(SW_SHOW);
        m_bScrollMode = TRUE;
    }
    // SetScrollPosition has already synchronised once, but before m_bScrollMode took its new
    // value; the branch that leaves scroll mode has not synchronised at all.
    SyncWindowToScrollBar();
    Invalidate(FALSE);
}

void CViewChart::OnHScrollChart(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (!m_pScrollBar)
        return;
    int position = m_nScrollPos;
    switch (nSBCode) {
    case SB_THUMBTRACK:
        position = int(nPos);
        break;
    // Line and page codes both move by a single position. The result may step outside the range,
    // for example to -1 at the left end; SetScrollPosition then takes over the position that the
    // bar kept.
    case SB_LINELEFT:
    case SB_PAGELEFT:
        position = m_nScrollPos - 1;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        position = m_nScrollPos + 1;
        break;
    default:
        break;
    }
    SetScrollPosition(position);
    Invalidate(TRUE);
}

// The keys L and R page by about one window length, measured in X values and not in a number of
// samples, because samples need not be evenly spaced.
void CViewChart::OnKeyDownChart(UINT nChar, UINT, UINT)
{
    // The acquisition may be adding rows to the chart data.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int n = SampleCount();
    if (!m_bScrollMode || !m_pScrollBar || n == 0 || (nChar != 'L' && nChar != 'R'))
        return;
    int k = m_nFirstSample;
    int next = 0;
    if (nChar == 'L') {
        // Walks back past the samples that lie within one window length before the current start.
        // The loop can end at k = -1, so the result is limited to sample 0.
        if (k < n)
            while (k >= 0 && RawXValue(k) >= m_dWindowStart - m_dTimeWindow)
                --k;
        next = std::max(k - 1, 0);
    } else {
        // Finds the last sample not later than one window length after the start. With samples
        // every 10 s, a start of 120 s at sample 12 and a window of 60 s, k stops at 19 and the
        // next page starts at sample 18, at 180 s.
        while (k < n && RawXValue(k) <= m_dWindowStart + m_dTimeWindow)
            ++k;
        next = k >= n ? n - 1 : k - 1;
        // A gap longer than the window would leave the page where it is: with samples at 0 s and
        // 100 s and a window of 60 s the search gives sample 0 again. Moving on by one sample gets
        // across the gap.
        if (next <= m_nScrollPos && m_nScrollPos + 1 < n)
            next = m_nScrollPos + 1;
    }
    // Position and first sample are set directly, without SetScrollPosition, so the window starts
    // exactly at the X value of the chosen sample.
    m_nScrollPos = m_nFirstSample = next;
    m_dWindowStart = RawXValue(next);
    m_pScrollBar->SetScrollPos(next);
    Invalidate(FALSE);
}

// Here t counts seconds from the start of the test, so it is compared with the rows' own times and
// not with X values, which may be clock times. It becomes the middle of the window: t = 300 with a
// window of 60 looks for the first row at or after 270 s.
void CViewChart::ScrollToTime(double t)
{
    CVamberDoc* doc = VamberDoc();
    if (!m_bScrollMode || !m_pScrollBar || !doc)
        return;
    int k = 0;
    {
        CSingleLock lock(&theApp().m_csShared, TRUE); // the acquisition may be appending rows
        const CFullBreathMap& map = *doc->m_pFullBreathMap;
        // Used when all rows are earlier than the wanted window start, or when there are none.
        k = map.GetSize();
        for (int r = 0; r < map.GetSize(); ++r)
            if (RowSeconds(*map.GetRecord(r)) >= t - m_dTimeWindow / 2) {
                k = r;
                break;
            }
    }
    SetScrollPosition(k);
    Invalidate(FALSE);
}

void CViewChart::OnSynchroTable()
{
    if (auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument()))
        doc->ScrollTableViews(m_nFirstSample);
}

// Passes on the middle of the window, which is also how ScrollToTime reads its argument, so a
// chart with another window length is centred on the same moment.
void CViewChart::OnSynchroCharts()
{
    // The charts scroll to a time since the start, whatever time their axis shows.
    if (auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument()))
        doc->SyncChartsToTime(m_dWindowStart - ClockOffset() + m_dTimeWindow / 2);
}

void CViewChart::OnUpdateSynchro(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bScrollMode && m_bActive && IsTimeX()); }

void CViewChart::OnUpdateSynchroCharts(CCmdUI* pCmdUI)
{
    // Must come first: the search below can only withdraw the enabling, never grant it.
    OnUpdateSynchro(pCmdUI);
    // The other charts follow in their own time window only.
    bool others = false;
    if (CVamberDoc* doc = VamberDoc())
        for (CView* view : doc->GetViews())
            if (auto* chart = dynamic_cast<CChartPane*>(view); chart && view != this && chart->HasTimeWindow())
                others = true;
    if (!others)
        pCmdUI->Enable(FALSE);
}

// -------------------------------------------------------------------------------------- indicator

void CViewChart::OnIndicator()
{
    // Switching on draws nothing yet; the indicator appears with the first mouse move inside the
    // plot.
    if (!m_bIndicatorMode) {
        m_bIndicatorMode = TRUE;
        return;
    }
    m_bIndicatorMode = FALSE;
    HideIndicator();
    if (CVamberDoc* doc = VamberDoc())
        doc->RepaintTableMarks();
    Invalidate(TRUE);
}

void CViewChart::OnUpdateIndicator(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(StateHas(VS_RESULTS));
    pCmdUI->SetCheck(m_bIndicatorMode);
}

// Inverting the same rectangle a second time restores the pixels, so m_rcIndicator must hold
// exactly what was last inverted. An empty rectangle means that no indicator is on the screen.
void CViewChart::HideIndicator()
{
    if (!m_rcIndicator.IsRectEmpty())
        InvertOnScreen(m_rcIndicator);
    m_rcIndicator.SetRectEmpty();
    m_ptIndicator = CPoint(OffScreen, OffScreen);
}

// Returns TRUE only when the indicator has moved to another column, so callers update phase and
// table only then.
BOOL CViewChart::TrackIndicator(CPoint point)
{
    if (!m_bIndicatorMode || !GetSafeHwnd())
        return FALSE;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    const CPoint p = ClientToPlot(&dc, point);
    // Both plot edges are excluded. An unchanged column must be refused too: PlaceIndicator would
    // invert it once as the new and once as the old one, and the indicator would vanish.
    if (p.x <= 0 || p.x >= m_nW || std::abs(p.x - m_ptIndicator.x) < 1)
        return FALSE;
    PlaceIndicator(&dc, PlotOrigin(), p);
    return TRUE;
}

// Takes 'at' as an offset from 'origin' and leaves the inverted column in m_rcIndicator, in the
// logical coordinates of the device context as it was passed in.
void CViewChart::PlaceIndicator(CDC* pDC, CPoint origin, CPoint at)
{
    CPoint right(at.x, 0);
    {
        COriginAt plot(pDC, origin);
        pDC->LPtoDP(&right);
    }
    // The column is built in device units, so it is one pixel wide whatever the mapping scale.
    CRect column(right.x - 1, m_rcPlotD.top, right.x, m_rcPlotD.bottom);
    pDC->DPtoLP(&column);
    // A mapping with an upward y axis swaps top and bottom. Such a rectangle would count as empty,
    // and the indicator would never be erased.
    column.NormalizeRect();
    InvertOnScreen(column);
    if (!m_rcIndicator.IsRectEmpty())
        InvertOnScreen(m_rcIndicator);
    m_rcIndicator = column;
    m_ptIndicator = at;
}

void CViewChart::OnMouseMoveChart(UINT, CPoint point)
{
    if (!TrackIndicator(point))
        return;
    MoveIndicator();
    // Table rows are found by the time since the start, so this is done only for a time axis, and
    // with the elapsed time even where the axis shows clock time.
    if (IsTimeX())
        if (CVamberDoc* doc = VamberDoc())
            doc->SelectTableRowAtTime(TimeByTimeAxis(m_ptIndicator.x));
}

void CViewChart::MoveIndicator()
{
    if (auto* doc = dynamic_cast<CDocTorviTest*>(GetDocument()))
        doc->ShowPhaseAtTime(TimeByXAxis(m_ptIndicator.x), TRUE);
}

// ----------------------------------------------------------------------------------------- marks

void CViewChart::OnInsertEvent()
{
    CVamberDoc* doc = VamberDoc();
    if (!m_bIndicatorMode || !IsTimeX() || !doc || !doc->m_pTestData)
        return;
    // Fractions of a second are dropped. 3725.8 s becomes 3725 and is split into 1 h, 2 min and 5
    // s.
    const int t = int(TimeByTimeAxis(m_ptIndicator.x));
    // 30 December 1899 is day zero of COleDateTime, so the value holds a time of day alone.
    const COleDateTime time(1899, 12, 30, t / 3600, t % 3600 / 60, t % 60);
    // A marker added to a stored test must reach its file.
    if (doc->m_pTestData->InsertEvent(time, &theApp().m_csShared) >= 0)
        doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr, HINT_EVENT);
}

void CViewChart::OnUpdateInsertEvent(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bIndicatorMode && IsTimeX()); }

void CViewChart::OnInsertAT() { MarkThresholdAt(ThresholdAT, TimeByXAxis(m_ptIndicator.x), XAxisParam()); }

void CViewChart::OnInsertRCP() { MarkThresholdAt(ThresholdRCP, TimeByXAxis(m_ptIndicator.x), XAxisParam()); }

void CViewChart::OnInsertAet() { MarkThresholdAt(ThresholdAet, TimeByXAxis(m_ptIndicator.x), XAxisParam()); }

// 't' is a value of 'param', not necessarily a time: the breath is sought by its distance along
// whatever parameter the X axis shows. The mark is set only if that breath lies within the
// exercise rows.
void CViewChart::MarkThresholdAt(Threshold which, double t, int param)
{
    CVamberDoc* doc = VamberDoc();
    // The rows are computed anew below, which a test that records cannot have.
    if (!doc || doc->IsAcquiring())
        return;
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    bool found = false;
    {
        // The crash copy may be storing the test meanwhile.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        // One row per breath while the nearest breath is found; the map's rows come back after.
        CBreathByBreathRows perBreath(map);
        int nearest = -1;
        double best = FarAway;
        for (int r = 0; r < map.GetSize(); ++r) {
            const double distance = std::abs(map.GetParamValue(r, param) - t);
            // The strict comparison lets the earliest of several equally near breaths win.
            if (distance < best) {
                best = distance;
                nearest = r;
            }
        }
        int first = -1, last = -1;
        doc->GetExerciseRows(first, last);
        // The bounds stay at -1 when no exercise rows are reported, and then no breath is
        // accepted.
        if (nearest >= 0 && first >= 0 && nearest >= first && nearest <= last) {
            // The AT is the default target; the branches below redirect all three pointers
            // together, so flag, index and record belong to the same threshold.
            DWORD* flag = &map.m_dwAT;
            LONG* index = &map.m_nATIndex;
            CRecord* record = &map.GetATRecord();
            if (which == ThresholdRCP) {
                flag = &map.m_dwRCP;
                index = &map.m_nRCPIndex;
                record = &map.GetRCPRecord();
            } else if (which == ThresholdAet) {
                flag = &map.m_dwAeT;
                index = &map.m_nAeTIndex;
                record = &map.GetAeTRecord();
            }
            *index = nearest;
            // Copied while perBreath is still alive, because 'nearest' counts its rows and not
            // those that come back afterwards.
            record->Assign(*map.GetRecord(nearest));
            *flag = 1;
            found = true;
        }
    }
    // The lock has been released by now, so the message box does not hold up the acquisition while
    // it waits for the user.
    if (found) {
        m_dwStyle |= CHS_THRESHOLDS;
        doc->SetModifiedFlag(TRUE);
    } else {
        AfxMessageBox(IDS_BREATH_NOT_FOUND, MB_OK);
    }
    // From here on both outcomes continue alike, since the rows were replaced for the search even
    // if no breath was accepted.
    doc->m_nAutoThresholdSearch = 0;
    // The rows were computed anew: the tables refill.
    doc->m_nTableRowsShown = 0;
    doc->UpdateAllViews(nullptr, HINT_CHANGED);
}

// Besides the indicator and the results, this asks for more than one phase, projected or real.
// Without a document or phase data the answer is FALSE.
BOOL CViewChart::CanMarkThreshold() const
{
    const CVamberDoc* doc = VamberDoc();
    const CPhaseData* phases = doc ? doc->m_pPhaseData : nullptr;
    const bool phased = phases && (phases->GetProjectedCount() > 1 || phases->GetRealCount() > 1);
    return m_bIndicatorMode && StateHas(VS_RESULTS) && phased;
}

void CViewChart::OnUpdateInsertAT(CCmdUI* pCmdUI) { pCmdUI->Enable(CanMarkThreshold()); }

void CViewChart::OnUpdateInsertRCPOrAet(CCmdUI* pCmdUI) { pCmdUI->Enable(CanMarkThreshold()); }
