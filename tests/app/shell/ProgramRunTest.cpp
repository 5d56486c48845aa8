// The built program as a real process: it starts headless, shows its main window on the session
// bus, and ends cleanly when the window is told to close, or when the system tells the process to
// end (a shut-down, a kill, a closed terminal, Ctrl-C).
#include "support/TempDir.h"

#include "core/Registry.h"
#include "ipc/Bus.h"
#include "ipc/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <string.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Waits (bounded) for a top-level window of the child with the title; null when none came. Other
// tests' programs may show the same window meanwhile.
HWND WaitForWindow(const char* title, pid_t child)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        for (const WindowEntry& window : TopLevelWindows())
            if (window.pid == child && window.title == title)
                return window.hwnd;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return nullptr; // it ended without a window
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// The program started on a settings store and drive C: of the test's own, once it shows its main
// window (its handle); null when it showed none (the program is then ended).
HWND StartProgram(TempDir& dir, pid_t& child)
{
    setenv("VAMBER_SETTINGS", dir.file("settings.db").c_str(), 1);
    setenv("VAMBER_DRIVE_C", dir.file("drive_c").c_str(), 1);
    std::filesystem::create_directories(dir.file("drive_c"));
    std::string program = VAMBER_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    // As from a terminal, whatever this test's own start ignores (a background run ignores SIGINT).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&endSignals, number);
    posix_spawnattr_setsigdefault(&attributes, &endSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    unsetenv("VAMBER_SETTINGS");
    unsetenv("VAMBER_DRIVE_C");
    if (spawned != 0)
        return nullptr;
    HWND main = WaitForWindow("Garrow", child);
    if (!main) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return main;
}

// "TestTempFile" in the settings store of 'dir', set to 'value' when one is given; the stored
// value, -1 when there is none.
int CrashCopySetting(TempDir& dir, std::optional<DWORD> value = {})
{
    Registry::Close();
    setenv("VAMBER_SETTINGS", dir.file("settings.db").c_str(), 1);
    HKEY key = nullptr;
    DWORD stored = 0, type = 0, size = sizeof stored;
    int result = -1;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kelm\\Vamber\\Settings\\Advanced", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        if (value)
            RegSetValueEx(key, "TestTempFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof *value);
        if (RegQueryValueEx(key, "TestTempFile", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            result = int(stored);
        RegCloseKey(key);
    }
    Registry::Close();
    unsetenv("VAMBER_SETTINGS");
    return result;
}

TEST(ProgramRun, TheProgramShowsItsMainWindowAndEndsWhenItIsClosed)
{
    TempDir dir;
    pid_t child = 0;
    HWND main = StartProgram(dir, child);
    ASSERT_NE(main, nullptr) << "the program showed no main window";
    EXPECT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The settings were stored at the end.
    EXPECT_TRUE(std::filesystem::exists(dir.file("settings.db")));
}

class ProgramEndedBySignal : public testing::TestWithParam<int> {};

// Told to end by a signal, the program ends its session as at a shut-down: it stores its settings
// and ends well, and a second signal while it ends changes nothing.
TEST_P(ProgramEndedBySignal, StoresItsSettingsAndEndsWell)
{
    TempDir dir;
    pid_t child = 0;
    HWND main = StartProgram(dir, child);
    ASSERT_NE(main, nullptr) << "the program showed no main window";
    // The program has read its settings (no crash copies, the default); a setting changed behind
    // its back is put back by the settings it stores at its end.
    ASSERT_EQ(CrashCopySetting(dir, 1), 1);
    EXPECT_EQ(kill(child, GetParam()), 0);
    EXPECT_EQ(kill(child, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(CrashCopySetting(dir), 0) << "the settings were not stored at the end";
}

INSTANTIATE_TEST_SUITE_P(EndSignals, ProgramEndedBySignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
