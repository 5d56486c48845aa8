// The evaluation of a test's result rows: the rows of the loaded exercise, the rest, exercise and
// last-stage means and maxima, and the oxygen debt.
#include "documents/VamberDoc.h"

#include "measure/rows/BreathByBreathRows.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"

#include <algorithm>
#include <cmath>

namespace {

// Every parameter of the last-stage arrays (1..53).
constexpr int LastStageParams = 54;
// The last stage's averaging window before its end, s.
constexpr int LastStageSeconds = 30;

} // namespace

bool CVamberDoc::AcquisitionRuns() { return (theApp().m_nState & VS_ACQUISITION) != 0; }

std::vector<CPhase> CVamberDoc::PhasesWithAtLeast(int n) const
{
    std::vector<CPhase> phases = m_pPhaseData->GetRealPhases();
    if (int(phases.size()) >= n)
        return phases;
    phases = m_pPhaseData->GetProjectedPhases();
    if (int(phases.size()) >= n)
        return phases;
    return {};
}

bool CVamberDoc::IsRemovedRow(int r) const
{
    if (m_pFullBreathMap->GetInterval() != 0)
        return false;
    const CDWordArray& removed = m_pFullBreathMap->m_dwRemovedBreaths;
    // The list holds the table's row numbers, below two header rows.
    for (int i = 0; i < removed.GetSize(); ++i)
        if (removed[i] == DWORD(r + 2))
            return true;
    return false;
}

std::vector<CVamberDoc::EvaluationRow> CVamberDoc::GetEvaluationRows() const
{
    const CFullBreathMap& map = *m_pFullBreathMap;
    std::vector<EvaluationRow> rows(size_t(map.GetSize()));
    for (int r = 0; r < map.GetSize(); ++r) {
        EvaluationRow& row = rows[size_t(r)];
        row.time = map.GetParamValue(r, P_TIME);
        row.hr = map.GetParamValue(r, P_HR);
        row.ve = map.GetParamValue(r, P_VE);
        row.rer = map.GetParamValue(r, P_RER);
        row.vo2 = map.GetParamValue(r, P_VO2);
        row.vco2 = map.GetParamValue(r, P_VCO2);
        row.eqco2 = map.GetParamValue(r, P_EQCO2);
    }
    return rows;
}

// ---------------------------------------------------------------------------------- exercise rows

bool CVamberDoc::GetExerciseSpan(int& start, int& end) const
{
    const std::vector<CPhase> phases = PhasesWithAtLeast(1);
    if (phases.empty())
        return false;
    // The first phase that moves the patient is taken only while it is still 0: with phase 0 in
    // exercise, a later one becomes the first. The recovery is never examined.
    int firstMoving = 0;
    int lastMoving = 0;
    for (int i = 0; i + 1 < int(phases.size()); ++i) {
        if (!phases[size_t(i)].MovesThePatient())
            continue;
        if (firstMoving == 0)
            firstMoving = i;
        lastMoving = i;
    }
    start = firstMoving > 0 ? CPhaseData::EndTime(phases, firstMoving - 1) : 0;
    end = CPhaseData::EndTime(phases, lastMoving);
    return true;
}

void CVamberDoc::GetExerciseRows(int& first, int& last) const
{
    const CFullBreathMap& map = *m_pFullBreathMap;
    const int rows = map.GetSize();
    int start = 0, end = 0;
    if (!GetExerciseSpan(start, end)) {
        first = 0;
        last = rows - 1;
        return;
    }
    // An averaged row bears the end of its window: a row at a phase end holds breaths before it.
    // A per-breath row bears its breath's start in whole seconds: a row at a phase end holds a
    // breath that began at that end or within the second after it, in the next phase.
    const bool perBreath = map.GetInterval() == 0;
    const auto after = [&](int r, int t) {
        const double time = map.GetParamValue(r, P_TIME);
        return perBreath ? time >= t : time > t;
    };
    first = -1;
    for (int r = 0; r < rows; ++r)
        if (after(r, start)) {
            first = r;
            break;
        }
    last = rows - 1;
    for (int r = 0; r < rows; ++r)
        if (after(r, end)) {
            last = r - 1;
            break;
        }
}

// ------------------------------------------------------------------------- means and maxima

int CVamberDoc::GetRestMeans(double* pMeans, int nParams) const
{
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    const int rest = first < 0 ? 0 : std::min(first, int(m_pFullBreathMap->GetSize()));
    std::fill(pMeans + 1, pMeans + std::max(nParams, 1), 0.0);
    for (int r = 0; r < rest; ++r)
        for (int p = 1; p < nParams; ++p)
            pMeans[p] += m_pFullBreathMap->GetParamValue(r, p);
    if (rest > 0)
        for (int p = 1; p < nParams; ++p)
            pMeans[p] /= rest;
    return rest;
}

namespace {

// Maxima from 0 up, equal values taken, over the rows that 'use' admits in from..to.
template <class Use>
void Maxima(const CFullBreathMap& map, int from, int to, double* pMax, int nParams, Use use)
{
    std::fill(pMax + 1, pMax + std::max(nParams, 1), 0.0);
    for (int r = std::max(from, 0); r <= to && r < map.GetSize(); ++r) {
        if (!use(r))
            continue;
        for (int p = 1; p < nParams; ++p) {
            const double v = map.GetParamValue(r, p);
            if (v >= pMax[p])
                pMax[p] = v;
        }
    }
}

} // namespace

void CVamberDoc::GetRestMaxima(double* pMax, int nParams) const
{
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    const int rest = first < 0 ? 0 : std::min(first, int(m_pFullBreathMap->GetSize()));
    Maxima(*m_pFullBreathMap, 0, rest - 1, pMax, nParams, [this](int r) { return !IsRemovedRow(r); });
}

void CVamberDoc::GetExerciseMaxima(double* pMax, int nParams) const
{
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    Maxima(*m_pFullBreathMap, first, last, pMax, nParams, [this](int r) { return !IsRemovedRow(r); });
}

int CVamberDoc::FindExerciseMaxRow(int nParam) const
{
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    double max = 0;
    int row = -1;
    for (int r = std::max(first, 0); r <= last && r < m_pFullBreathMap->GetSize(); ++r) {
        if (IsRemovedRow(r))
            continue;
        const double v = m_pFullBreathMap->GetParamValue(r, nParam);
        if (v >= max) {
            max = v;
            row = r;
        }
    }
    return row;
}

// ------------------------------------------------------------------------------------- last stage

int CVamberDoc::GetLastStageMeans(double* pMeans) { return LastStageValues(pMeans, true); }

void CVamberDoc::GetLastStageMaxima(double* pMax) { LastStageValues(pMax, false); }

int CVamberDoc::LastStageValues(double* pOut, bool means)
{
    std::fill(pOut + 1, pOut + LastStageParams, 0.0);
    if (AcquisitionRuns())
        return 0;
    const std::vector<CPhase> phases = PhasesWithAtLeast(3);
    if (phases.empty())
        return 0;
    CBreathByBreathRows perBreath(*m_pFullBreathMap, CBreathByBreathRows::OnlyWhenAveraged);
    const CFullBreathMap& map = *m_pFullBreathMap;
    const int stage = int(phases.size()) - 2;
    const int end = CPhaseData::EndTime(phases, stage);
    const int start = CPhaseData::EndTime(phases, stage - 1);
    int used = 0;
    int lastUsed = 0;
    for (int r = 0; r < map.GetSize(); ++r) {
        const double t = std::trunc(map.GetParamValue(r, P_TIME));
        if (t < end - LastStageSeconds || t > end || t < start || IsRemovedRow(r))
            continue;
        for (int p = 1; p < LastStageParams; ++p) {
            const double v = map.GetParamValue(r, p);
            if (means)
                pOut[p] += v;
            else if (v >= pOut[p])
                pOut[p] = v;
        }
        ++used;
        lastUsed = r;
    }
    if (means && used > 0)
        for (int p = 1; p < LastStageParams; ++p)
            pOut[p] /= used;
    return lastUsed;
}

// ------------------------------------------------------------------------------------ oxygen debt

bool CVamberDoc::SumOxygenDebt(const std::vector<EvaluationRow>& rows, const std::vector<int>& durations,
                               OxygenDebtSums& sums)
{
    const int count = int(durations.size());
    if (rows.empty() || count < 3)
        return false;
    int total = 0;
    for (int i = 0; i + 1 < count; ++i)
        total += durations[size_t(i)];
    if (rows.back().time < total)
        return false; // the test did not reach its recovery
    double vo2L = 0, veL = 0, vo2R = 0, veR = 0;
    const int rest = durations[0];

    // The rest level.
    double restVO2 = 0, restVE = 0;
    size_t i = 0;
    for (; i < rows.size() && rows[i].time < rest; ++i) {
        restVO2 += rows[i].vo2;
        restVE += rows[i].ve;
    }
    if (i > 0) {
        restVO2 /= double(i);
        restVE /= double(i);
    }

    // The exercise stages: O2 above rest, and the requirement of each stage at the uptake of the
    // row that passes its end. A row passing a stage end adds nothing to the sums, and a row
    // passing two ends advances the stage once.
    double previous = i < rows.size() ? rows[i].time : 0;
    double requirement = 0;
    int k = 1;
    double end = rest + durations[1];
    while (i < rows.size()) {
        const EvaluationRow& row = rows[i];
        if (row.time < end) {
            const double dt = row.time - previous;
            vo2L += (row.vo2 - restVO2) * dt / 60;
            veL += (row.ve - restVE) * dt / 60;
            previous = row.time;
            ++i;
            continue;
        }
        ++k;
        requirement += (row.vo2 - restVO2) * durations[size_t(k - 1)] / 60;
        previous = row.time;
        end += durations[size_t(k)];
        if (k == count - 1)
            break; // the recovery starts at this row
        ++i;
    }

    // The recovery: O2 above rest until its end.
    for (; i < rows.size() && rows[i].time < end; ++i) {
        const double dt = rows[i].time - previous;
        vo2R += (rows[i].vo2 - restVO2) * dt / 60;
        veR += (rows[i].ve - restVE) * dt / 60;
        previous = rows[i].time;
    }

    const double span = std::trunc(rows.back().time - rows.front().time);
    const double measured = total < span ? total : span;
    sums.vo2L = vo2L;
    sums.veL = veL;
    sums.vo2R = vo2R;
    sums.veR = veR;
    sums.vo2OD = requirement - vo2L;
    sums.vo2B = measured * restVO2 / 60;
    sums.veB = measured * restVE / 60;
    sums.vo2A = sums.vo2OD - vo2R;
    sums.vo2T = sums.vo2B + vo2R + vo2L;
    sums.veT = veR + veL + sums.veB;
    return true;
}

void CVamberDoc::ComputeOxygenDebt()
{
    if (AcquisitionRuns())
        return;
    CBreathByBreathRows perBreath(*m_pFullBreathMap);
    const CFullBreathMap& map = *m_pFullBreathMap;
    const std::vector<CPhase> phases = map.GetSize() > 20 ? PhasesWithAtLeast(3) : std::vector<CPhase>();
    if (!phases.empty()) {
        std::vector<int> durations;
        for (const CPhase& phase : phases)
            durations.push_back(phase.GetSeconds());
        // Rows removed by the user stay out of the sums.
        std::vector<EvaluationRow> rows;
        const std::vector<EvaluationRow> all = GetEvaluationRows();
        for (int r = 0; r < int(all.size()); ++r)
            if (!IsRemovedRow(r))
                rows.push_back(all[size_t(r)]);
        OxygenDebtSums sums = m_oxygenDebt;
        if (!SumOxygenDebt(rows, durations, sums))
            return; // stopped before the recovery: every value stays as it was
        m_oxygenDebt = sums;
    }

    // The last stage's uptake, how soon the recovery halves it, and how fast the exercise brought
    // the uptake up to it.
    m_dLastStageVO2 = 0;
    m_nVO2HalfTime = 0;
    m_nVO2TimeConstant = -1;
    double means[LastStageParams] = {};
    const int lastRow = GetLastStageMeans(means);
    m_dLastStageVO2 = means[P_VO2];
    if (m_dLastStageVO2 <= 0)
        return;
    for (int r = lastRow; r < map.GetSize(); ++r) {
        if (IsRemovedRow(r) || map.GetParamValue(r, P_VO2) > 0.5 * m_dLastStageVO2)
            continue;
        m_nVO2HalfTime =
            int(std::trunc(map.GetParamValue(r, P_TIME))) - int(std::trunc(map.GetParamValue(lastRow, P_TIME)));
        break;
    }
    m_nVO2TimeConstant = VO2TimeConstant(lastRow);
}

int CVamberDoc::VO2TimeConstant(int lastStageRow) const
{
    // A mono-exponential rise from the rest level reaches 1 - 1/e (63 %) of its way to the
    // steady state after one time constant: the first row that reaches it, from the start of
    // the exercise up to the last stage, gives it.
    int start = 0, end = 0;
    if (!GetExerciseSpan(start, end))
        return -1;
    double rest[P_VO2 + 1] = {};
    if (GetRestMeans(rest, P_VO2 + 1) == 0 || rest[P_VO2] >= m_dLastStageVO2)
        return -1;
    const double level = rest[P_VO2] + (1 - std::exp(-1.0)) * (m_dLastStageVO2 - rest[P_VO2]);
    int first = 0, last = 0;
    GetExerciseRows(first, last);
    const CFullBreathMap& map = *m_pFullBreathMap;
    for (int r = std::max(first, 0); r <= lastStageRow && r < map.GetSize(); ++r)
        if (!IsRemovedRow(r) && map.GetParamValue(r, P_VO2) >= level)
            return int(std::trunc(map.GetParamValue(r, P_TIME))) - start;
    return -1;
}
