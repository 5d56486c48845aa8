// Test documents on a synthetic 60-minute test of about 3,000 breaths: opening its file into the
// test window (offscreen) up to the first paint, against reading and checksumming the same bytes;
// and what a crash copy costs the acquisition thread per new row, early and late in a test.
#include "documents/DocOnlineTest.h"
#include "documents/TorviDocTemplate.h"
#include "measure/FullBreathMap.h"
#include "patient/PatientData.h"
#include "parameters/TestInfo.h"
#include "shell/VamberApp.h"
#include "views/BaseFlowView.h"
#include "views/ChildFrame.h"

#include "BreathGenerator.h"

#include "core/Registry.h"
#include "ui/DocManager.h"
#include "ui/MDIFrameWnd.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::vector<SimBreath> LongTest()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 300;
    protocol.warmUpSeconds = 300;
    protocol.rampSeconds = 2400;
    protocol.rampWattsPerMinute = 7;
    protocol.recoverySeconds = 600;
    SimSubject subject;
    subject.restingFrequency = 45;
    return CBreathGenerator(protocol, subject, SimAmbient{}, 0.05, 11).Generate();
}

void AddBreaths(CFullBreathMap& map, const std::vector<SimBreath>& breaths, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < breaths.size(); ++i) {
        double record[SimBreath::RecordSize];
        breaths[i].ToRecord(record);
        CSample sample(record);
        map.AddSample(sample);
    }
}

// The program's main window and the laboratory test's template, a test file of the long test.
struct Fixture {
    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("vamber-bench-docs-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "c" / "tests");
        setenv("VAMBER_SETTINGS", (folder / "settings.db").c_str(), 1);
        setenv("VAMBER_DRIVE_C", (folder / "c").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        qt = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        app = std::make_unique<CVamberApp>();
        app->SetRegistryKey("Kelm");
        app->m_dVolumeCoefEx = 1.0;
        main = new CMDIFrameWnd;
        main->LoadFrame(128);
        main->ShowWindow(SW_SHOW);
        app->m_pMainWnd = main;
        docTemplate = new CTorviDocTemplate(129, RUNTIME_CLASS(CDocOnlineTest), RUNTIME_CLASS(CChildFrame),
                                            RUNTIME_CLASS(CBaseFlowView));
        AfxGetDocManager()->AddDocTemplate(docTemplate);
        breaths = LongTest();

        auto* doc = static_cast<CVamberDoc*>(docTemplate->OpenDocumentFile(nullptr));
        doc->m_pPatient = new CPatientData;
        doc->m_pPatient->m_strLastName = "Bench";
        doc->m_pPatient->SetTestInfo(new CTestInfo);
        doc->m_pPatient->GetTestInfo()->m_strTestKind = "Torvi_Online";
        doc->m_pFullBreathMap->SetConditions(1014, 22, 75, 178);
        AddBreaths(*doc->m_pFullBreathMap, breaths, 0, breaths.size());
        doc->OnSaveDocument(TestFile());
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    ~Fixture()
    {
        AfxGetDocManager()->CloseAllDocuments(TRUE);
        main->DestroyWindow();
        app.reset();
        Registry::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static CString TestFile() { return "C:\\tests\\long.vmr"; }
    std::string TestFileHost() const { return (folder / "c" / "tests" / "long.vmr").string(); }

    std::filesystem::path folder;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<CVamberApp> app;
    CMDIFrameWnd* main = nullptr;
    CDocTemplate* docTemplate = nullptr;
    std::vector<SimBreath> breaths;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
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
    doc->m_pPatient = new CPatientData;
    AddBreaths(*doc->m_pFullBreathMap, f.breaths, 0, size_t(state.range(0)));
    doc->OpenCrashFile();
    for (auto _ : state)
        doc->WriteCrashFile();
    doc->CloseCrashFile();
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}
BENCHMARK(BM_CrashCopyPerRow)->Arg(100)->Arg(3000)->Unit(benchmark::kNanosecond);

} // namespace
