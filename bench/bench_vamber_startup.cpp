// The program's start up to its main window shown, with empty settings (as on a new machine):
// settings, templates, main window with its bars, desktop file types, notices. Headless.
#include "core/Registry.h"
#include "shell/VamberApp.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vamber-bench-startup-" + std::to_string(getpid()));
    return folder;
}

void PrepareEnvironment()
{
    const std::filesystem::path folder = Folder();
    for (const char* sub : {"data", "run", "drive_c"})
        std::filesystem::create_directories(folder / sub);
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    setenv("VAMBER_DRIVE_C", (folder / "drive_c").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vamber";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const char* args[] = {"vamber"};
    CWinApp::SetCommandLine(1, args);
    // The start's notice (no reference tables here) is answered without a screen.
    UiHooks::SetMessageBoxHandler([](const CString&, const CString&, UINT) { return 1; });
}

void BM_StartToMainWindowShown(benchmark::State& state)
{
    PrepareEnvironment();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setenv("VAMBER_SETTINGS", (Folder() / ("settings" + std::to_string(run++) + ".db")).c_str(), 1);
        Registry::Close();
        auto* app = new CVamberApp;
        state.ResumeTiming();

        const BOOL started = app->InitInstance();

        state.PauseTiming();
        if (!started || !app->m_pMainWnd || !app->m_pMainWnd->IsWindowVisible())
            state.SkipWithError("the main window was not shown");
        if (CWnd* main = app->m_pMainWnd) {
            app->m_pMainWnd = nullptr;
            main->DestroyWindow();
        }
        app->ExitInstance();
        CMessageLoop::Instance().ResetQuit();
        delete app;
        state.ResumeTiming();
    }
    Registry::Close();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
