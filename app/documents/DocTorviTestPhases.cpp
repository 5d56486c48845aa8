// CDocTorviTest and the phases of a test: the real phases rebuilt from the recorded speed, slope
// and load, the programmed load written into the recorded breaths, and a real phase that a bridge
// program reports.
#include "documents/DocTorviTest.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "application/VamberApp.h"

#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <array>
#include <optional>

namespace {

enum { SPEED = 0, SLOPE = 1, LOAD = 2 };
using Values = std::array<double, 3>; // speed, slope, load

// With ramps in the programme the values change at every breath, in steps that the rounding makes
// uneven: they are compared over more than 15 s so that a steady ramp does not look like a change.
constexpr int kRampCheckStep = 15;
// A boundary within 6 s of the previous one is not made.
constexpr int kMinPhaseGap = 6;
// A rate more than twice the previous one, or of the other sign, ends a phase.
constexpr double kRatioLimit = 2.0;

Values BreathValues(const CFullBreathMap& map, int i)
{
    const CSample* breath = map.GetWorkingMap().GetSample(i);
    return {breath->GetField(CSample::Speed), breath->GetField(CSample::Slope), double(map.GetLoad(i))};
}

} // namespace

void CDocTorviTest::MakePhasesFromParams(BOOL ask)
{
    if (ask && MsgBox(IDS_ASK_REMOVE_REAL_PHASES, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CBreathMap& breaths = m_pFullBreathMap->GetWorkingMap();
    const int count = breaths.GetSize();
    // A test without recorded loads keeps the phases it has.
    if (count == 0 || m_pFullBreathMap->GetLoad(0) < 0)
        return;
    m_pPhaseData->DeleteRealPhases();

    int phases = 0;
    const auto addPhase = [this, &phases](int seconds, const Values& from, const Values& to) {
        CString name;
        name.Format(IDS_PHASE_NAME_FORMAT, phases);
        m_pPhaseData->AddRealPhase(name, seconds, 0, 0, from[LOAD], to[LOAD], 0, from[SLOPE], to[SLOPE], from[SPEED],
                                   to[SPEED]);
    };

    const int step = m_pPhaseData->HasRamps() ? kRampCheckStep : 0;
    Values current{};  // the values so far (a negative value is no value)
    Values previous{}; // at the previous check point
    Values before{};   // at the one before it
    Values start = BreathValues(*m_pFullBreathMap, 0); // at the start of the current phase
    double checkTime = breaths.GetSample(0)->GetStartSeconds();
    double checkTimeBefore = checkTime;
    int lastCheck = 0;
    int lastBoundary = 0;
    int lastSecond = 0;
    for (int i = 0; i < count; ++i) {
        const double t = breaths.GetSample(i)->GetStartSeconds();
        const int second = int(t);
        lastSecond = second;
        const Values values = BreathValues(*m_pFullBreathMap, i);
        for (int k : {SPEED, SLOPE, LOAD})
            if (values[k] != current[k] && values[k] >= 0)
                current[k] = values[k];
        if (second <= lastCheck + step)
            continue;

        const double dt = t - checkTime;
        const double dtBefore = checkTime - checkTimeBefore;
        std::array<std::optional<double>, 3> rate;
        bool changed = false; // a rate jumped or turned
        bool started = false; // a quantity that stood still began to change
        for (int k : {SPEED, SLOPE, LOAD}) {
            std::optional<double> rateBefore;
            if (dt != 0)
                rate[k] = (current[k] - previous[k]) / dt;
            if (dtBefore != 0)
                rateBefore = (previous[k] - before[k]) / dtBefore;
            const double ratio = rate[k] && rateBefore && *rateBefore != 0 ? *rate[k] / *rateBefore : 1.0;
            changed = changed || ratio > kRatioLimit || ratio < 0.0;
            started = started || (rateBefore && *rateBefore == 0 && rate[k] && *rate[k] != 0);
        }
        checkTimeBefore = checkTime;
        checkTime = t;
        if ((changed || started) && second > lastBoundary + kMinPhaseGap) {
            ++phases;
            // A quantity that begins to change ends a phase of constant values; otherwise the phase
            // was a ramp from its start values.
            addPhase(second - lastBoundary, started ? previous : start, previous);
            lastBoundary = second;
            for (int k : {SPEED, SLOPE, LOAD})
                start[k] = rate[k] && *rate[k] == 0 ? previous[k] : current[k];
        }
        before = previous;
        previous = current;
        lastCheck = second;
    }
    ++phases;
    if (lastSecond - lastBoundary > 0)
        addPhase(lastSecond - lastBoundary, start, previous);
}

void CDocTorviTest::ApplyPhaseLoads()
{
    if (m_pPhaseData->GetProjectedCount() == 0)
        return;
    const CBreathMap& breaths = m_pFullBreathMap->GetWorkingMap();
    if (breaths.GetSize() == 0)
        return;
    // Each entry carries a breath's time in its high word; the programme fills in the load below it.
    CDWordArray loadAtTimes;
    for (int i = 0; i < breaths.GetSize(); ++i)
        loadAtTimes.Add((DWORD(breaths.GetSample(i)->GetStartSeconds()) & 0xFFFF) << 16);
    m_pPhaseData->FillLoadAtTimes(loadAtTimes);
    CWordArray loads;
    for (INT_PTR i = 0; i < loadAtTimes.GetSize(); ++i)
        loads.Add(WORD(loadAtTimes[i] & 0xFFFF));
    m_pFullBreathMap->SetLoads(loads);
    ResetChartData();
    UpdateChartData();
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_CHANGED);
    SetModifiedFlag(TRUE);
}

void CDocTorviTest::AddRealPhase(const CString& name, double value1, double value2, int seconds)
{
    // A bicycle reports its load, a treadmill its speed and grade.
    if (theApp().m_nLoadType == 1)
        m_pPhaseData->AddRealPhase(name, seconds, 0, 0, value1, value1, 0, 0, 0, 0, 0);
    else
        m_pPhaseData->AddRealPhase(name, seconds, 0, 0, 0, 0, 0, value2, value2, value1, value1);
}
