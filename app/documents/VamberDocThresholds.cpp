// The ventilatory thresholds of a test: AT by the V-slope and the ventilatory-equivalent criteria,
// RCP by the change of the EQCO2 slope, AeT by the heart rate; the threshold mode of the test
// window, the threshold cursor and the V-slope chart's lines.
#include "documents/VamberDoc.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"

#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <algorithm>
#include <cmath>

namespace {

// The moving window of the searches, in breaths.
constexpr int SearchWindow = 12;
// The AT search starts this long after the end of phase 2, s.
constexpr int ATSearchDelay = 60;
// A candidate whose RER lies outside this band scores 1000 less.
constexpr double ATRerLow = 0.98;
constexpr double ATRerHigh = 1.02;
constexpr double ATRerPenalty = 1000;
// The AT row lies in this RER band (both ends included).
constexpr double ATRowRerLow = 0.95;
constexpr double ATRowRerHigh = 1.05;
constexpr double AeTShareOfHRmax = 0.65;
// Spreads and residual sums this small beside those of the whole range are rounding: zero.
constexpr double RoundingShare = 1e-10;

// A threshold search's message: why it found nothing.
void Tell(UINT id) { MsgBox(id, MB_OK | MB_ICONINFORMATION); }

// A least-squares line y = a + b x; 'valid' is false when the x values do not spread.
struct Line {
    double a = 0;
    double b = 0;
    bool valid = false;
};

double VO2Of(const CVamberDoc::EvaluationRow& row) { return row.vo2; }
double VEOf(const CVamberDoc::EvaluationRow& row) { return row.ve; }
double VCO2Of(const CVamberDoc::EvaluationRow& row) { return row.vco2; }
double TimeOf(const CVamberDoc::EvaluationRow& row) { return row.time; }
double EQCO2Of(const CVamberDoc::EvaluationRow& row) { return row.eqco2; }

// Running sums of x and y over a range of rows, centred on the range's means, so that the
// least-squares line and the residuals of any segment come from differences of two sums: a search
// over every candidate row stays linear in the rows. The centring keeps the differences exact
// enough.
class SegmentSums {
public:
    // The sums of one segment (centred values).
    struct Segment {
        double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;
        double Sxx() const { return xx - x * x / n; }
        double Sxy() const { return xy - x * y / n; }
        double Syy() const { return yy - y * y / n; }
    };

    template <class X, class Y>
    SegmentSums(const std::vector<CVamberDoc::EvaluationRow>& rows, int from, int to, X x, Y y) : m_from(from)
    {
        for (int r = from; r <= to; ++r) {
            m_mx += x(rows[size_t(r)]);
            m_my += y(rows[size_t(r)]);
        }
        m_mx /= to - from + 1;
        m_my /= to - from + 1;
        m_running.resize(size_t(to - from + 2));
        for (int r = from; r <= to; ++r) {
            const double cx = x(rows[size_t(r)]) - m_mx, cy = y(rows[size_t(r)]) - m_my;
            const Segment& before = m_running[size_t(r - from)];
            m_running[size_t(r - from + 1)] = {before.n + 1, before.x + cx, before.y + cy, before.xx + cx * cx,
                                              before.xy + cx * cy, before.yy + cy * cy};
        }
    }

    // Rows first..last of the range, both included.
    Segment Of(int first, int last) const
    {
        const Segment& a = m_running[size_t(first - m_from)];
        const Segment& b = m_running[size_t(last - m_from + 1)];
        return {b.n - a.n, b.x - a.x, b.y - a.y, b.xx - a.xx, b.xy - a.xy, b.yy - a.yy};
    }
    // The segment's line in the rows' own values; not valid when its x values do not spread.
    Line LineOf(const Segment& s, double minimumSxx) const
    {
        Line line;
        if (s.n < 2 || s.Sxx() <= minimumSxx)
            return line;
        line.b = s.Sxy() / s.Sxx();
        line.a = m_my + s.y / s.n - line.b * (m_mx + s.x / s.n);
        line.valid = true;
        return line;
    }
    // The squared residuals of a segment about its own line.
    static double OwnResiduals(const Segment& s) { return std::max(0.0, s.Syy() - s.Sxy() * s.Sxy() / s.Sxx()); }

private:
    int m_from;
    double m_mx = 0, m_my = 0;
    std::vector<Segment> m_running;
};

// One criterion of the AT search, y on VO2 over rows s..m-1, and its best candidate so far.
template <class Y>
class ATCriterion {
public:
    ATCriterion(const std::vector<CVamberDoc::EvaluationRow>& rows, int s, int m, Y y)
        : m_rows(rows), m_s(s), m_m(m), m_y(y), m_sums(rows, s, m - 1, VO2Of, y)
    {
        const SegmentSums::Segment all = m_sums.Of(s, m - 1);
        m_minimumSxx = RoundingShare * all.Sxx();
        m_minimumResiduals = RoundingShare * all.Syy();
        m_whole = m_sums.LineOf(all, m_minimumSxx);
    }

    // Candidate k: its distance from the whole range's line over the residuals of the two segments'
    // lines (left over rows s..k-1 with the line of s..k, right over k..m-1). A zero residual sum
    // or distance divisor gives no score (never inf).
    void Score(int k)
    {
        const SegmentSums::Segment leftRows = m_sums.Of(m_s, k), rightRows = m_sums.Of(k, m_m - 1);
        const Line left = m_sums.LineOf(leftRows, m_minimumSxx);
        const Line right = m_sums.LineOf(rightRows, m_minimumSxx);
        if (!m_whole.valid || !left.valid || !right.valid)
            return;
        const CVamberDoc::EvaluationRow& at = m_rows[size_t(k)];
        const double atK = m_y(at) - left.a - left.b * at.vo2;
        const double residuals = std::max(0.0, SegmentSums::OwnResiduals(leftRows) - atK * atK) +
                                 SegmentSums::OwnResiduals(rightRows);
        const double divisor = std::sqrt(m_whole.a * m_whole.a + m_whole.b * m_whole.b);
        if (residuals <= m_minimumResiduals || divisor == 0)
            return;
        double score = std::fabs(m_whole.a + m_whole.b * at.vo2 - m_y(at)) / divisor / residuals;
        if (at.rer < ATRerLow || at.rer > ATRerHigh)
            score -= ATRerPenalty;
        if (score > m_best) {
            m_best = score;
            m_row = k;
        }
    }
    int Row() const { return m_row; }
    double Best() const { return m_best; }

private:
    const std::vector<CVamberDoc::EvaluationRow>& m_rows;
    int m_s, m_m;
    Y m_y;
    SegmentSums m_sums;
    double m_minimumSxx = 0;
    double m_minimumResiduals = 0;
    Line m_whole;
    int m_row = -1;
    double m_best = 0;
};

// The first row at or after t whose RER lies within low..high; the row count when none.
int FirstRowAt(const CFullBreathMap& map, double t, double low = -HUGE_VAL, double high = HUGE_VAL)
{
    for (int r = 0; r < map.GetSize(); ++r) {
        const double rer = map.GetParamValue(r, CVamberDoc::P_RER);
        if (map.GetParamValue(r, CVamberDoc::P_TIME) >= t && rer >= low && rer <= high)
            return r;
    }
    return map.GetSize();
}

} // namespace

// ------------------------------------------------------------------------------------------ AT

CVamberDoc::ATSearch CVamberDoc::SearchAT(const std::vector<EvaluationRow>& rows, int s, int m)
{
    ATSearch search;
    if (s < 0 || m > int(rows.size()) || m - s < 2)
        return search;
    ATCriterion ve(rows, s, m, VEOf);
    ATCriterion vSlope(rows, s, m, VCO2Of);
    for (int k = s + 1; k < m - 1; ++k) {
        ve.Score(k);
        vSlope.Score(k);
    }
    search.veRow = ve.Row();
    search.veScore = ve.Best();
    search.vSlopeRow = vSlope.Row();
    search.vSlopeScore = vSlope.Best();
    const auto valid = [s, m](int c) { return c >= 0 && s < c && c < m; };
    const bool veValid = valid(search.veRow);
    const bool vSlopeValid = valid(search.vSlopeRow);
    if (veValid && vSlopeValid) {
        // The nearer RER to 1.0 wins; on equal distance the V-slope.
        const double dVe = std::fabs(rows[size_t(search.veRow)].rer - 1.0);
        const double dVSlope = std::fabs(rows[size_t(search.vSlopeRow)].rer - 1.0);
        search.chosen = dVe < dVSlope ? search.veRow : search.vSlopeRow;
    } else if (vSlopeValid) {
        search.chosen = search.vSlopeRow;
    } else if (veValid) {
        search.chosen = search.veRow;
    }
    return search;
}

void CVamberDoc::FindAT()
{
    MarkBreathThreshold(&CVamberDoc::LocateAT, m_pFullBreathMap->m_dwAT, m_pFullBreathMap->m_nATIndex,
                        m_pFullBreathMap->GetATRecord());
}

CVamberDoc::BreathThreshold CVamberDoc::LocateAT(const std::vector<EvaluationRow>& rows) const
{
    BreathThreshold found;
    found.failure = found.missing = IDS_AT_NOT_FOUND;
    const std::vector<CPhase> real = m_pPhaseData->GetRealPhases();
    const std::vector<CPhase> phases = real.size() > 1 ? real : m_pPhaseData->GetProjectedPhases();
    const double startAfter = CPhaseData::EndTime(phases, 2) + ATSearchDelay;
    int s = int(rows.size());
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[size_t(r)].time > startAfter) {
            s = r;
            break;
        }
    int m = -1;
    double maxVE = 0;
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[size_t(r)].ve >= maxVE) {
            maxVE = rows[size_t(r)].ve;
            m = r;
        }
    const ATSearch search = SearchAT(rows, s, m);
    if (search.chosen < 0)
        return found;
    found.failure = 0;
    found.time = rows[size_t(search.chosen)].time;
    found.rerLow = ATRowRerLow;
    found.rerHigh = ATRowRerHigh;
    return found;
}

void CVamberDoc::MarkBreathThreshold(BreathThreshold (CVamberDoc::*locate)(const std::vector<EvaluationRow>&) const,
                                     DWORD& flag, LONG& index, CRecord& record)
{
    if (AcquisitionRuns())
        return;
    CBreathByBreathRows perBreath(*m_pFullBreathMap, CBreathByBreathRows::Always, SearchWindow);
    const BreathThreshold found = (this->*locate)(GetEvaluationRows());
    if (found.failure) {
        Tell(found.failure);
        perBreath.Restore();
        perBreath.Unlock();
        EndThresholdOperation();
        return;
    }
    // The map's own rows, averaged or not, are matched to the per-breath ones by time.
    perBreath.Restore();
    const CFullBreathMap& map = *m_pFullBreathMap;
    const int row = FirstRowAt(map, found.time, found.rerLow, found.rerHigh);
    if (row >= map.GetSize() || map.GetParamValue(row, P_TIME) < found.fromTime ||
        map.GetParamValue(row, P_TIME) > found.toTime) {
        Tell(found.missing);
        perBreath.Unlock();
        EndThresholdOperation();
        return;
    }
    perBreath.Unlock();
    SetMark(flag, index, record, row);
    EndThresholdOperation();
}

void CVamberDoc::OnUpdateFindAT(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPhaseData->GetProjectedCount() > 2 && !AcquisitionRuns());
}

// ----------------------------------------------------------------------------------------- RCP

CVamberDoc::RCPSearch CVamberDoc::SearchRCP(const std::vector<EvaluationRow>& rows, int q, int last)
{
    RCPSearch search;
    if (q < 0 || last > int(rows.size()) || last - 1 <= q)
        return search;
    const SegmentSums sums(rows, q, last - 1, TimeOf, EQCO2Of);
    const double minimumSxx = RoundingShare * sums.Of(q, last - 1).Sxx();
    for (int k = q + 1; k < last - 1; ++k) {
        const Line before = sums.LineOf(sums.Of(q, k), minimumSxx);
        const Line after = sums.LineOf(sums.Of(k, last - 1), minimumSxx);
        if (!before.valid || !after.valid)
            continue;
        const double score = std::fabs(before.b - after.b);
        if (score > search.score) {
            search.score = score;
            search.row = k;
        }
    }
    return search;
}

void CVamberDoc::FindRCP()
{
    MarkBreathThreshold(&CVamberDoc::LocateRCP, m_pFullBreathMap->m_dwRCP, m_pFullBreathMap->m_nRCPIndex,
                        m_pFullBreathMap->GetRCPRecord());
}

CVamberDoc::BreathThreshold CVamberDoc::LocateRCP(const std::vector<EvaluationRow>& rows) const
{
    BreathThreshold found;
    found.failure = IDS_RCP_NOT_FOUND;
    found.missing = IDS_RCP_OUT_OF_RANGE;
    const int count = int(rows.size());
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    int q = -1;
    double minimum = 9999999.0;
    for (int r = std::max(first, 0); r < last && r < count; ++r)
        if (rows[size_t(r)].eqco2 < minimum) {
            minimum = rows[size_t(r)].eqco2;
            q = r;
        }
    const int lastRow = last < count ? last : count - 1;
    const RCPSearch search = SearchRCP(rows, q, lastRow);
    if (search.row < 0 || !(q < search.row && search.row < lastRow - 2))
        return found;
    // The row must lie within the times of the rows searched, q .. last.
    found.failure = 0;
    found.time = rows[size_t(search.row)].time;
    found.fromTime = rows[size_t(q)].time;
    found.toTime = rows[size_t(lastRow)].time;
    return found;
}

// ----------------------------------------------------------------------------------------- AeT

void CVamberDoc::FindAeT()
{
    const CFullBreathMap& map = *m_pFullBreathMap;
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    const int from = std::max(first, 0);
    int h = -1;
    double hrMax = 0;
    for (int r = from; r < last && r < map.GetSize(); ++r) {
        if (!IsRemovedRow(r) && map.GetParamValue(r, P_HR) >= hrMax) {
            hrMax = map.GetParamValue(r, P_HR);
            h = r;
        }
    }
    if (h < from || h > last || hrMax <= 0) {
        Tell(IDS_AET_NOT_FOUND);
        return;
    }
    int row = -1;
    double nearest = 1000;
    for (int r = from; r < h; ++r) {
        const double distance = std::fabs(map.GetParamValue(r, P_HR) - AeTShareOfHRmax * hrMax);
        if (!IsRemovedRow(r) && distance < nearest) {
            nearest = distance;
            row = r;
        }
    }
    if (row < from || row > last) {
        Tell(IDS_AET_NOT_FOUND);
        return;
    }
    SetMark(m_pFullBreathMap->m_dwAeT, m_pFullBreathMap->m_nAeTIndex, m_pFullBreathMap->GetAeTRecord(), row);
    EndThresholdOperation();
}

void CVamberDoc::SetMark(DWORD& flag, LONG& index, CRecord& record, int r)
{
    // A threshold is a per-breath row, kept by its number (the threshold-row refresh after every
    // load and store reads the per-breath row at it): a row of averaged rows is marked by the last
    // breath it holds.
    CFullBreathMap& map = *m_pFullBreathMap;
    const double t = map.GetParamValue(r, P_TIME);
    CBreathByBreathRows perBreath(map, CBreathByBreathRows::OnlyWhenAveraged);
    index = map.LastRowAtOrBefore(t);
    record.Assign(*map.GetRecord(index));
    flag = 1;
    // The marks now come from the search; a mark set by hand from a chart clears this again.
    m_nAutoThresholdSearch = 1;
    SetModifiedFlag(TRUE);
}

void CVamberDoc::EndThresholdOperation()
{
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_CHANGED);
}

// ----------------------------------------------------------------------------- threshold mode

void CVamberDoc::EnterThresholdMode()
{
    m_bThresholdMode = 1;
    ShowThresholdPanes(GetSplitter(0));
    const int splitters = GetSplitterCount();
    for (int i = std::max(splitters - 2, 0); i < splitters; ++i)
        EqualizeSplitter(GetSplitter(i));
    FindAT();
    FindRCP();
    FindAeT();
}

void CVamberDoc::LeaveThresholdMode()
{
    m_bThresholdMode = 0;
    RepaintTableMarks();
    ArrangeViews();
}

// ------------------------------------------------------------------------ cursor and table rows

void CVamberDoc::SetThresholdCursor(double t)
{
    {
        // The charts' cursor follows the mouse over a test that may still record.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        const int count = m_pFullBreathMap->GetSize();
        if (count == 0)
            return;
        m_nThresholdCursorRow = FirstRowAt(*m_pFullBreathMap, t);
        int first = 0, last = 0;
        GetExerciseRows(first, last);
        if (m_nThresholdCursorRow < first || m_nThresholdCursorRow > last || m_nThresholdCursorRow >= count)
            return;
        m_nTableSelectedRow = m_nThresholdCursorRow;
        UpdateVSlopeLines();
    }
    UpdateAllViews(nullptr, HINT_THRESHOLD_CURSOR);
}

void CVamberDoc::SelectTableRowAtTime(double t)
{
    {
        // The charts' indicator follows the mouse over a test that may still record.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        const int row = FirstRowAt(*m_pFullBreathMap, t);
        if (row >= m_pFullBreathMap->GetSize())
            return;
        m_nTableSelectedRow = row;
    }
    UpdateAllViews(nullptr, HINT_THRESHOLD_CURSOR);
}

void CVamberDoc::RepaintTableMarks()
{
    m_nTableSelectedRow = -1;
    UpdateAllViews(nullptr, HINT_THRESHOLD_CURSOR);
}

// ---------------------------------------------------------------------------------- V-slope lines

void CVamberDoc::GetVSlopeLineFromStart(double* x0, double* y0, double* x1, double* y1, int nRow) const
{
    PutVSlopeLine(x0, y0, x1, y1, nRow, false);
}

void CVamberDoc::GetVSlopeLineFromRow(double* x0, double* y0, double* x1, double* y1, int nRow) const
{
    PutVSlopeLine(x0, y0, x1, y1, nRow, true);
}

void CVamberDoc::PutVSlopeLine(double* x0, double* y0, double* x1, double* y1, int nRow, bool fromRow) const
{
    if (m_pFullBreathMap->GetSize() == 0)
        return;
    *x0 = *y0 = *x1 = *y1 = NO_VALUE;
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    if (nRow <= first)
        return;
    // The lower line is fitted up to the row, the upper one from it: the V-slope compares the two.
    const VSlopeLine line = fromRow ? VSlopeLineOver(nRow, last) : VSlopeLineOver(first, std::min(nRow, last));
    *x0 = line.x0, *y0 = line.y0, *x1 = line.x1, *y1 = line.y1;
}

VSlopeLine CVamberDoc::VSlopeLineOver(int from, int to) const
{
    const std::vector<EvaluationRow> all = GetEvaluationRows();
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    std::vector<EvaluationRow> rows;
    double maxVO2 = -1.0, maxVCO2 = -1.0;
    for (int r = std::max(first, 0); r <= last && r < int(all.size()); ++r) {
        if (IsRemovedRow(r))
            continue;
        maxVO2 = std::max(maxVO2, all[size_t(r)].vo2);
        maxVCO2 = std::max(maxVCO2, all[size_t(r)].vco2);
        if (r >= from && r <= to)
            rows.push_back(all[size_t(r)]);
    }
    if (rows.empty())
        return VSlopeLine{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    const SegmentSums sums(rows, 0, int(rows.size()) - 1, VO2Of, VCO2Of);
    const Line fit = sums.LineOf(sums.Of(0, int(rows.size()) - 1), 0.0);
    if (!fit.valid)
        return VSlopeLine{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    return VSlopeEndPoints(fit.a, fit.b, maxVO2, maxVCO2);
}

VSlopeLine CVamberDoc::VSlopeEndPoints(double a, double b, double maxVO2, double maxVCO2)
{
    VSlopeLine line{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    if (b == 0)
        return line; // a flat line crosses no axis to draw from
    line.x0 = -a / b;
    line.y0 = a;
    if (line.x0 >= 0)
        line.y0 = 0;
    else if (a >= 0)
        line.x0 = 0;
    line.y1 = a + b * maxVO2;
    line.x1 = (maxVCO2 - a) / b;
    if (line.y1 <= maxVCO2)
        line.x1 = maxVO2;
    else if (line.x1 <= maxVO2)
        line.y1 = maxVCO2;
    return line;
}

void CVamberDoc::UpdateVSlopeLines()
{
    m_vSlopeFromStart = m_vSlopeFromRow = VSlopeLine{NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE};
    VSlopeLine& s = m_vSlopeFromStart;
    VSlopeLine& r = m_vSlopeFromRow;
    GetVSlopeLineFromStart(&s.x0, &s.y0, &s.x1, &s.y1, m_nThresholdCursorRow);
    GetVSlopeLineFromRow(&r.x0, &r.y0, &r.x1, &r.y1, m_nThresholdCursorRow);
}
