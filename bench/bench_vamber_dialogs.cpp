// Opening and closing the program's largest dialog, the phase programme editor (57 controls, every
// one a window with its handle, text, place and state), offscreen: created, initialised and shown,
// then ended at once.
#include "measure/dialogs/TestPhasesDlg.h"
#include "application/VamberApp.h"
#include "ui/UiHooks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Fixture {
    Fixture()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        folder = std::filesystem::temp_directory_path() / ("vamber-bench-dialogs-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        setenv("VAMBER_SETTINGS", (folder / "settings.db").c_str(), 1);
        qt = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDCANCEL; });
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    QApplication* qt = nullptr; // kept: the windows' widgets need it until the end
    CVamberApp app;
};

void BM_OpenAndCloseTheLargestDialog(benchmark::State& state)
{
    static Fixture fixture;
    for (auto _ : state) {
        CTestPhasesDlg dialog;
        if (dialog.DoModal() != IDCANCEL)
            state.SkipWithError("the dialog did not open");
    }
}
BENCHMARK(BM_OpenAndCloseTheLargestDialog)->Unit(benchmark::kMillisecond);

} // namespace
