// The test window's four chart panes, three curves each, of a 60-minute test at interval 0 (one
// row per breath, some 3,000 rows) redrawn in a 1920 x 1080 window, each pane in its quarter:
// target under one 60 Hz frame (16 ms) for all four.
#include "BenchProgram.h"

#include "measure/rows/OnLineParamSet.h"
#include "views/ViewChart.h"

#include "ui/DC.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// The long test at interval 0 in a test window with four test chart panes, three curves each.
struct Fixture : BenchProgram {
    Fixture() : BenchProgram("vamber-bench-charts")
    {
        app->m_nDocViewChartCnfg = 15;
        doc = static_cast<CDocOnlineTest*>(docTemplate->OpenDocumentFile(nullptr));
        doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
        AddBreaths(*doc->m_pFullBreathMap, 0, breaths.size());
        app->m_nState = VS_TEST_OPEN | VS_RESULTS;
        doc->RebuildChartData();
        const int curves[4][3] = {{4, 14, 15}, {3, 6, 13}, {7, 22, 23}, {19, 17, 16}};
        int pane = 0;
        for (CView* view : doc->GetViews()) {
            auto* chart = dynamic_cast<CViewChart*>(view);
            if (!chart || pane == 4 || !(chart->IsKindOf(RUNTIME_CLASS(CViewChart1)) ||
                                         chart->IsKindOf(RUNTIME_CLASS(CViewChart2)) ||
                                         chart->IsKindOf(RUNTIME_CLASS(CViewChart3)) ||
                                         chart->IsKindOf(RUNTIME_CLASS(CViewChart4))))
                continue;
            CString selection(std::string(54, '0').c_str());
            for (int p : curves[pane])
                selection.SetAt(p, '1');
            chart->m_pParamSet->SetSelectionString(selection);
            chart->ParseParams();
            charts[pane++] = chart;
        }
    }
    ~Fixture() = delete;

    CDocOnlineTest* doc = nullptr;
    CViewChart* charts[4] = {};
};

Fixture& Shared()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_RedrawFourChartPanes(benchmark::State& state)
{
    Fixture& f = Shared();
    QImage window(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        CDC dc;
        dc.AttachImage(&window);
        for (int i = 0; i < 4; ++i) {
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(CViewChart::LogicalWidth, CViewChart::LogicalHeight);
            dc.SetViewportOrg((i % 2) * 960, (i / 2) * 540);
            dc.SetViewportExt(960, 540);
            if (f.charts[i])
                f.charts[i]->OnDraw(&dc);
        }
        dc.Flush();
        benchmark::DoNotOptimize(window.constBits());
    }
    state.counters["rows"] = double(f.doc->m_chartData.GetRecordCount());
}
BENCHMARK(BM_RedrawFourChartPanes)->Unit(benchmark::kMillisecond);

} // namespace
