// The printed report of a synthetic 60-minute test (about 3,000 breath-by-breath rows) into a PDF
// of A4 portrait pages at 600 dpi: every page kind of the print configuration, charts curve by
// curve, the whole results table over some fifty pages.
#include "BenchProgram.h"

#include "measure/rows/Marker.h"
#include "measure/rows/TestData.h"
#include "views/TableView.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

struct Fixture : BenchProgram {
    Fixture() : BenchProgram("vamber-bench-report")
    {
        app->m_strViewableParams = CString(std::string(54, '1'));
        app->m_strParamsConfig = "";
        app->m_nDocViewChartCnfg = 15;
        // The ten lowest bits are set.
        app->m_nPrintConfiguration = 0x3FF;
        app->m_nPrintColor = 0;
        doc = static_cast<CVamberDoc*>(docTemplate->OpenDocumentFile(nullptr));
        doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
        AddBreaths(*doc->m_pFullBreathMap, 0, breaths.size());
        doc->m_pTestData->SetAmbient(22, 1014, 45, COleDateTime(2026, 12, 17, 8, 0, 0));
        auto* marker = new CMarker;
        marker->m_strName = "Stop";
        doc->m_pTestData->AddMarker(marker);
        doc->m_pTestData->m_textLines.Add("A long test.");
        // The count goes back to 0 before the views are notified, the same reset that
        // BM_TableFillWholeTest makes to have the whole table written.
        doc->m_nTableRowsShown = 0;
        doc->UpdateAllViews(nullptr, HINT_AVERAGING);
        // If several views match, the last one is kept. The benchmark dereferences this pointer,
        // so the test window must have a table view.
        for (CView* view : doc->GetViews())
            if (dynamic_cast<CTableView*>(view))
                table = view;
    }
    // With the destructor deleted, a Fixture with static or automatic storage does not compile; it
    // can only live on the heap, as in Shared().
    ~Fixture() = delete;
    CVamberDoc* doc = nullptr;
    CView* table = nullptr;
};

Fixture& Shared()
{
    // The long test is built on the first call, before the timing loop starts, and later runs
    // reuse it.
    static Fixture* f = new Fixture;
    return *f;
}

void BM_FullReportToPdf(benchmark::State& state)
{
    Fixture& f = Shared();
    int pages = 0;
    for (auto _ : state) {
        // Each pass writes a new PDF into an empty memory buffer, so no disk access is timed. The
        // objects are destroyed in reverse order, still inside the timing: the device context
        // before the writer it draws on, and the writer before its buffer.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        // Without margins the whole sheet can be painted, at 600 dpi about 4960 by 7016 dots.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        CDC dc;
        dc.AttachDevice(&writer, true);
        CPrintInfo info;
        info.m_bDirect = TRUE;
        pages = RunPageLoop(*f.table, dc, info, "report");
        benchmark::DoNotOptimize(pages);
    }
    // The page count of the last pass, not a sum over the passes.
    state.counters["pages"] = pages;
    state.counters["rows"] = double(f.doc->m_pFullBreathMap->GetSize());
}
BENCHMARK(BM_FullReportToPdf)->Unit(benchmark::kMillisecond);

} // namespace
