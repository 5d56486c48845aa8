// Finding and starting the spirometry program (the stand-in, a real process on the session bus).
#include "core/Paths.h"
#include "framework/KelmApp.h"
#include "ipc/ProcessApi.h"

#include "BusLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr UINT kNotify = WM_USER + 100;
enum { Started = 1, Closing = 3 };

class ShellApp : public CKelmApp {
public:
    // Initialized on construction, so the shell message that SetUp asserts is already there.
    ShellApp() : CKelmApp("Vamber") { InitInstance(); }
};

class BrevanShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The configured program is the default "C:\Kelm\Brevan.exe": here the stand-in.
        std::filesystem::create_directories(m_program.parent_path());
        std::filesystem::create_symlink(FAKE_SPIROMETRY, m_program);
        m_observer = CBus::Instance().CreateWindowHandle("Observer", "Observer", WindowEntry::TopLevel);
        setenv("FAKE_BREVAN_NOTIFY", std::to_string(HandleValue(m_observer)).c_str(), 1);
        setenv("FAKE_BREVAN_LOG", m_log.c_str(), 1);
        ASSERT_NE(m_app.GetShellMessage(), 0u);
    }
    void TearDown() override
    {
        unsetenv("FAKE_BREVAN_NOTIFY");
        unsetenv("FAKE_BREVAN_LOG");
        CBus::Instance().DestroyWindowHandle(m_observer);
    }
    // Events are counted and never reset, so one that arrived before the call also satisfies the
    // wait.
    bool WaitFor(int what) { return m_loop.RunUntil([&] { return m_events[what] > 0; }, 20s); }

    // The order matters: m_log is built from m_dir, so the folder has to be declared first.
    TempDir m_dir;
    std::filesystem::path m_program = Paths::ToHost("C:\\Kelm\\Brevan");
    std::string m_log = m_dir.file("brevan.log");
    HWND m_observer = nullptr;
    int m_events[4] = {};
    DWORD m_pid = 0;
    BusLoop m_loop{[this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The bound keeps an unexpected event number from writing past the four counters.
        if (message == kNotify && wParam < 4) {
            ++m_events[wParam];
            m_pid = DWORD(lParam);
        }
        return 0;
    }};
    ShellApp m_app;
};

} // namespace

TEST_F(BrevanShellTest, StartsTheProgramOnceAndFindsItsWindow)
{
    EXPECT_EQ(m_app.IsBrevanRunning(), nullptr);
    ASSERT_EQ(m_app.RunBrevan(), 1);
    ASSERT_TRUE(WaitFor(Started));
    HWND brevan = m_app.IsBrevanRunning();
    ASSERT_NE(brevan, nullptr);
    DWORD owner = 0;
    GetWindowThreadProcessId(brevan, &owner);
    EXPECT_EQ(owner, m_pid);
    // Running: brought to the front, not started again (a start would fail now).
    std::filesystem::remove(m_program);
    EXPECT_EQ(m_app.RunBrevan(), 1);
    PostMessage(brevan, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor(Closing));
    // With the window closed and the link removed, the program is neither found nor startable,
    // which gives 0.
    EXPECT_EQ(m_app.RunBrevan(), 0);
}

TEST_F(BrevanShellTest, AnotherProgramAnsweringTheShellMessageIsNotAsked)
{
    // The same stand-in under another file: it would answer "BrevanShellMsg" with its window.
    const std::string other = m_dir.file("Other");
    std::filesystem::copy_file(FAKE_SPIROMETRY, other);
    std::filesystem::permissions(other, std::filesystem::perms::owner_all);
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcess(other.c_str(), ("\"" + other + "\"").c_str(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    // Without this wait the search could run before the other process had its window, and finding
    // nothing would prove nothing.
    ASSERT_EQ(WaitForInputIdle(pi.hProcess, 20000), 0u);
    EXPECT_EQ(m_app.IsBrevanRunning(), nullptr);
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    std::ifstream log(m_log);
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("shell"), std::string::npos) << all;
    EXPECT_NE(all.find("start"), std::string::npos) << all;
}
