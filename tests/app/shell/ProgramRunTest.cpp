// The built program as a real process: it starts headless, shows its main window on the session
// bus, and ends cleanly when the window is told to close.
#include "support/TempDir.h"

#include "ipc/Bus.h"
#include "ipc/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Waits (bounded) for a top-level window with the title; null when none came.
HWND WaitForWindow(const char* title, pid_t child)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (HWND hwnd = FindWindow(nullptr, title))
            return hwnd;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return nullptr; // it ended without a window
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

TEST(ProgramRun, TheProgramShowsItsMainWindowAndEndsWhenItIsClosed)
{
    TempDir dir;
    setenv("VAMBER_SETTINGS", dir.file("settings.db").c_str(), 1);
    setenv("VAMBER_DRIVE_C", dir.file("drive_c").c_str(), 1);
    std::filesystem::create_directories(dir.file("drive_c"));

    std::string program = VAMBER_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    unsetenv("VAMBER_SETTINGS");
    unsetenv("VAMBER_DRIVE_C");

    HWND main = WaitForWindow("Garrow", child);
    if (!main)
        kill(child, SIGKILL);
    ASSERT_NE(main, nullptr) << "the program showed no main window";
    EXPECT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The settings were stored at the end.
    EXPECT_TRUE(std::filesystem::exists(dir.file("settings.db")));
}

} // namespace
