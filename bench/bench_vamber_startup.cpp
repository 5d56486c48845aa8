// The program's start up to its main window shown, with empty settings (as on a new machine):
// settings, templates, main window with its bars, desktop file types, notices. Headless. Measured
// twice: the application object's start inside a running process, and a whole new process (the
// loader, Qt and the program's libraries, the start, the window's first paint) as a user waits for
// it, which runs this benchmark program again as that new process.
#include "core/Registry.h"
#include "application/VamberApp.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vamber-bench-startup-" + std::to_string(getpid()));
    return folder;
}

// Once for the whole run; the folder goes when the benchmark program ends.
void PrepareEnvironment()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    });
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
    static int run = 0; // a new settings store for each start, over every repetition
    for (auto _ : state) {
        state.PauseTiming();
        setenv("VAMBER_SETTINGS", (Folder() / ("settings" + std::to_string(run++) + ".db")).c_str(), 1);
        Registry::Close();
        auto* app = new CVamberApp;
        state.ResumeTiming();

        const BOOL started = app->InitInstance();

        state.PauseTiming();
        const bool shown = started && app->m_pMainWnd && app->m_pMainWnd->IsWindowVisible();
        if (CWnd* main = app->m_pMainWnd) {
            app->m_pMainWnd = nullptr;
            main->DestroyWindow();
        }
        app->ExitInstance();
        CMessageLoop::Instance().ResetQuit();
        delete app;
        if (!shown) {
            state.SkipWithError("the main window was not shown");
            break;
        }
        state.ResumeTiming();
    }
    Registry::Close();
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// Set in the environment of the new process that starts the program once.
constexpr const char* kStartOnce = "VAMBER_BENCH_START_ONCE";

// The new process: the program started as its main does, up to the main window painted; its
// exit status 0 when the window was shown.
int StartOnce(int argc, char** argv)
{
    static int s_argc = argc;
    new QApplication(s_argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const char* args[] = {"vamber"};
    CWinApp::SetCommandLine(1, args);
    UiHooks::SetMessageBoxHandler([](const CString&, const CString&, UINT) { return 1; });
    auto* app = new CVamberApp;
    CMessageLoop::Instance();
    if (!app->InitInstance() || !app->m_pMainWnd || !app->m_pMainWnd->IsWindowVisible())
        return 1;
    QApplication::processEvents(); // the first paint
    // The end of the program is not what the user waits for.
    std::fflush(nullptr);
    _exit(0);
}

void BM_NewProcessToMainWindowShown(benchmark::State& state)
{
    PrepareEnvironment();
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("VAMBER_SETTINGS=", 0) != 0)
            variables.push_back(*v);
    variables.push_back(std::string(kStartOnce) + "=1");
    variables.emplace_back();
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    static int run = 0;
    for (auto _ : state) {
        variables.back() = "VAMBER_SETTINGS=" + (Folder() / ("process" + std::to_string(run++) + ".db")).string();
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the new process did not show the main window");
            break;
        }
    }
}
BENCHMARK(BM_NewProcessToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv(kStartOnce))
        return StartOnce(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
