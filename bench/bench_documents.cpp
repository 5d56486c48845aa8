// Test documents on a synthetic 60-minute test of about 3,000 breaths: opening its file into the
// test window (offscreen) up to the first paint, against reading and checksumming the same bytes;
// the open test averaged again at another interval from the menu, its charts and table repainted;
// what a crash copy costs the acquisition thread per new row, early and late in a test; the two
// text exports of the whole test with 20 columns; its evaluation: the AT search and the oxygen
// debt, each with its per-breath recalculations of the rows; and the results table of the whole
// test filled, and one new row appended to it early and late in a test.
#include "BenchProgram.h"
#include "views/TableView.h"

#include "measure/phases/PhaseData.h"

#include "measure/rows/TestData.h"
#include "../resources/Vamber/resource.h"

#include "ui/Dialog.h"
#include "ui/UiHooks.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// The program with a test file of the long test.
struct Fixture : BenchProgram {
    Fixture() : BenchProgram("vamber-bench-docs")
    {
        auto* doc = static_cast<CVamberDoc*>(docTemplate->OpenDocumentFile(nullptr));
        doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
        AddBreaths(*doc->m_pFullBreathMap, 0, breaths.size());
        doc->OnSaveDocument(TestFile());
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    ~Fixture() = delete;
    static CString TestFile() { return "C:\\tests\\long.vmr"; }
    std::string TestFileHost() const { return (folder / "c" / "tests" / "long.vmr").string(); }
};

// Made once and never destroyed: Qt's objects must not be torn down after the program's end.
Fixture& Shared()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_OpenTestIntoItsWindow(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        auto* doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(Fixture::TestFile()));
        doc->GetView(0)->GetParentFrame()->UpdateWindow();
        QApplication::processEvents();
        state.PauseTiming();
        doc->OnCloseDocument();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["breaths"] = double(f.breaths.size());
}
BENCHMARK(BM_OpenTestIntoItsWindow)->Unit(benchmark::kMillisecond);

// Test > Average results: the open test's rows averaged again every 15 s, then every 30 s, and so
// on, each answered in the dialog as a user does; the charts and the table painted anew.
void BM_AverageAgainAndRepaint(benchmark::State& state)
{
    Fixture& f = Shared();
    auto* doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(Fixture::TestFile()));
    CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
    frame->UpdateWindow();
    QApplication::processEvents();
    int choice = 1; // the buttons: every breath, every 15 s, every 30 s, ...
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
        dialog.GetDlgItem(IDC_AVERAGE_EVERY_BREATH + choice)->SendMessage(BM_CLICK);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IDCANCEL;
    });
    for (auto _ : state) {
        choice = choice == 1 ? 2 : 1;
        doc->OnCmdMsg(ID_TEST_DATA_AVERAGE, CN_COMMAND, nullptr);
        frame->UpdateWindow();
        QApplication::processEvents();
    }
    UiHooks::SetModalDialogHandler(previous);
    state.counters["breaths"] = double(doc->m_pFullBreathMap->GetBreathCount());
    state.counters["rows"] = double(doc->m_pFullBreathMap->GetSize());
    if (doc->m_pFullBreathMap->GetInterval() != (choice == 1 ? 15 : 30))
        state.SkipWithError("the test was not averaged at the chosen interval");
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    QApplication::processEvents();
}
BENCHMARK(BM_AverageAgainAndRepaint)->Unit(benchmark::kMillisecond);

// The floor under the open: the file's bytes read and summed.
void BM_ReadAndChecksumTheFile(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        std::ifstream in(f.TestFileHost(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        unsigned sum = 0;
        for (char c : bytes)
            sum = sum * 31 + static_cast<unsigned char>(c);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadAndChecksumTheFile)->Unit(benchmark::kMillisecond);

// What the acquisition thread pays for the crash copy of a new row with 'range(0)' breaths in the
// test: the writer runs beside it.
void BM_CrashCopyPerRow(benchmark::State& state)
{
    Fixture& f = Shared();
    auto* doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(nullptr));
    f.AddBreaths(*doc->m_pFullBreathMap, 0, size_t(state.range(0)));
    doc->OpenCrashFile();
    for (auto _ : state)
        doc->WriteCrashFile();
    doc->CloseCrashFile();
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}
BENCHMARK(BM_CrashCopyPerRow)->Arg(100)->Arg(3000)->Unit(benchmark::kNanosecond);

// The long test with 20 columns, in its window (the exports write rows only with a results table).
CVamberDoc* OpenForExport(Fixture& f)
{
    f.app->m_strParamsConfig = "Sn\n1\nTime\n1\nTime Real\n1\nBF\n1\nHR\n1\nMET\n1\nVE\n1\nRER\n1\nTE\n1\n"
                               "TI\n1\nTTOT\n1\nTV\n1\nVO2\n1\nVCO2\n1\nVO2/HR\n1\nVO2/Kg\n1\nWATT\n1\n"
                               "Fe O2\n1\nFe CO2\n1\nEQO2\n1";
    f.app->m_strViewableParams = CString(std::string(54, '1'));
    f.app->m_strPathName = "C:\\results\\";
    // The answers of the export's message boxes, without a screen to show them.
    UiHooks::SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; });
    auto* doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(Fixture::TestFile()));
    doc->m_pPatient->m_dateOfBirth = COleDateTime(1970, 1, 1, 0, 0, 0);
    doc->m_pTestData->SetTestDate(COleDateTime(2026, 3, 4, 10, 20, 30));
    return doc;
}

void BM_TextExportFromTheMenu(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = OpenForExport(f);
    const std::filesystem::path results = f.folder / "c" / "results";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(results); // no earlier export to ask about
        state.ResumeTiming();
        doc->OnCmdMsg(ID_EXPORT_TEXT, CN_COMMAND, nullptr);
    }
    state.counters["rows"] = double(doc->m_pFullBreathMap->GetSize());
    doc->OnCloseDocument();
}
BENCHMARK(BM_TextExportFromTheMenu)->Unit(benchmark::kMillisecond);

void BM_TextExportForTheCommandLine(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = OpenForExport(f);
    const CString output = "C:\\tests\\long.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(f.app->WriteCommandLineExport(*doc, output));
    state.counters["rows"] = double(doc->m_pFullBreathMap->GetSize());
    doc->OnCloseDocument();
}
BENCHMARK(BM_TextExportForTheCommandLine)->Unit(benchmark::kMillisecond);

// A new test in its window with the first 'breaths' breaths of the long test, every catalogue
// parameter shown in its table, and that table.
CTableView* NewTestWithTable(Fixture& f, size_t breaths, CVamberDoc*& doc)
{
    f.app->m_strViewableParams = CString(std::string(54, '1'));
    f.app->m_strParamsConfig = "";
    doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(nullptr));
    doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
    f.AddBreaths(*doc->m_pFullBreathMap, 0, breaths);
    for (CView* view : doc->GetViews())
        if (auto* table = dynamic_cast<CTableView*>(view))
            return table;
    return nullptr;
}

void CloseTest(CVamberDoc* doc)
{
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    QApplication::processEvents();
}

// Every row of the long test written into the table, breath by breath, 54 columns.
void BM_TableFillWholeTest(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = nullptr;
    CTableView* table = NewTestWithTable(f, f.breaths.size(), doc);
    for (auto _ : state) {
        doc->m_nTableRowsShown = 0;
        table->OnUpdate(nullptr, HINT_CHANGED, nullptr);
    }
    state.counters["rows"] = double(doc->m_pFullBreathMap->GetSize());
    CloseTest(doc);
}
BENCHMARK(BM_TableFillWholeTest)->Unit(benchmark::kMillisecond);

// One new row during the acquisition (the grid grows by it, the row is written, the table scrolls
// to it) with 'range(0)' breaths in the test: the cost must not grow with the test.
void BM_TableAppendRow(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = nullptr;
    CTableView* table = NewTestWithTable(f, size_t(state.range(0)), doc);
    table->OnUpdate(nullptr, HINT_CHANGED, nullptr);
    CMSFlexGrid* grid = table->GetGrid();
    for (auto _ : state) {
        state.PauseTiming();
        grid->SetRows(grid->GetRows() - 1);
        doc->m_nTableRowsShown -= 1;
        state.ResumeTiming();
        table->OnUpdate(nullptr, HINT_NEW_ROW, nullptr);
    }
    state.counters["rows"] = double(doc->m_pFullBreathMap->GetSize());
    CloseTest(doc);
}
BENCHMARK(BM_TableAppendRow)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The long test as a user evaluates it: rows averaged over 30 s, its programme of rest, warm-up,
// the ramp in one-minute stages and recovery.
CVamberDoc* OpenForEvaluation(Fixture& f)
{
    UiHooks::SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; });
    auto* doc = static_cast<CVamberDoc*>(f.docTemplate->OpenDocumentFile(Fixture::TestFile()));
    const SimExerciseProtocol protocol = LongTestProtocol();
    const auto phase = [](int seconds, double load) {
        CPhase p;
        p.SetSeconds(seconds);
        p.m_nStartLoad = p.m_nEndLoad = int(load);
        return p;
    };
    std::vector<CPhase> phases{phase(int(protocol.restSeconds), 0), phase(int(protocol.warmUpSeconds), protocol.warmUpLoad)};
    for (int t = 60; t <= int(protocol.rampSeconds); t += 60)
        phases.push_back(phase(60, protocol.warmUpLoad + protocol.rampWattsPerMinute * t / 60));
    phases.push_back(phase(int(protocol.recoverySeconds), 0));
    doc->m_pPhaseData->SetProjectedPhases(phases);
    doc->m_pFullBreathMap->SetInterval(30);
    return doc;
}

void BM_FindAT(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = OpenForEvaluation(f);
    for (auto _ : state)
        doc->FindAT();
    state.counters["breaths"] = double(doc->m_pFullBreathMap->GetBreathCount());
    state.counters["found"] = doc->m_pFullBreathMap->m_dwAT ? 1 : 0;
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}
BENCHMARK(BM_FindAT)->Unit(benchmark::kMillisecond);

void BM_ComputeOxygenDebt(benchmark::State& state)
{
    Fixture& f = Shared();
    CVamberDoc* doc = OpenForEvaluation(f);
    for (auto _ : state)
        doc->ComputeOxygenDebt();
    state.counters["breaths"] = double(doc->m_pFullBreathMap->GetBreathCount());
    state.counters["computed"] = doc->m_oxygenDebt.vo2R != NO_VALUE ? 1 : 0;
    doc->OnCloseDocument();
}
BENCHMARK(BM_ComputeOxygenDebt)->Unit(benchmark::kMillisecond);

} // namespace
