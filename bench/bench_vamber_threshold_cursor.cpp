// One step of the threshold cursor on a 60-minute test at interval 0 (some 3,000 rows): the mouse
// moves over the first threshold chart, the document picks the row, the lower charts move their
// line and fit and invert the two V-slope bands, the table highlights the row. Target: under one
// 60 Hz frame (16 ms).
#include "BenchProgram.h"

#include "measure/phases/Phase.h"
#include "measure/phases/PhaseData.h"
#include "views/ViewChartAT.h"

#include <benchmark/benchmark.h>

namespace {

CPhase Stage(int seconds, int load)
{
    CPhase phase;
    phase.SetSeconds(seconds);
    phase.m_nStartLoad = phase.m_nEndLoad = load;
    return phase;
}

struct Fixture : BenchProgram {
    Fixture() : BenchProgram("vamber-bench-threshold-cursor")
    {
        doc = static_cast<CDocOnlineTest*>(docTemplate->OpenDocumentFile(nullptr));
        doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
        const SimExerciseProtocol protocol = LongTestProtocol();
        std::vector<CPhase> phases{Stage(int(protocol.restSeconds), 0), Stage(int(protocol.warmUpSeconds), 25)};
        for (int t = 0; t < int(protocol.rampSeconds); t += 60)
            phases.push_back(Stage(60, int(protocol.warmUpLoad + protocol.rampWattsPerMinute * (t + 60) / 60)));
        phases.push_back(Stage(int(protocol.recoverySeconds), 0));
        doc->m_pPhaseData->SetProjectedPhases(phases);
        AddBreaths(*doc->m_pFullBreathMap, 0, breaths.size());
        app->m_nState = VS_TEST_OPEN | VS_RESULTS;
        app->m_strViewAT3Config = "0010000000000000000000";
        doc->RebuildChartData();
        for (CView* view : doc->GetViews()) {
            view->MoveWindow(0, 0, 1280, 400);
            if (auto* chart = dynamic_cast<CViewChart*>(view))
                chart->OnInitialUpdate();
            view->Invalidate();
            view->UpdateWindow();
            if (auto* at1 = dynamic_cast<CViewChartAT1*>(view))
                chart = at1;
        }
    }
    ~Fixture() = delete;

    CDocOnlineTest* doc = nullptr;
    CViewChartAT1* chart = nullptr;
};

Fixture& Shared()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_ThresholdCursorStep(benchmark::State& state)
{
    Fixture& f = Shared();
    // Two points in the ramp, about a third and two thirds of the way along the plot.
    const CRect& plot = f.chart->m_rcPlotD;
    const int xs[2] = {plot.left + plot.Width() * 2 / 5, plot.left + plot.Width() * 3 / 5};
    int i = 0;
    for (auto _ : state) {
        f.chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(xs[i], plot.CenterPoint().y));
        i ^= 1;
    }
    state.counters["rows"] = double(f.doc->m_pFullBreathMap->GetSize());
    state.counters["cursor row"] = double(f.doc->m_nThresholdCursorRow);
}
BENCHMARK(BM_ThresholdCursorStep)->Unit(benchmark::kMillisecond);

} // namespace
