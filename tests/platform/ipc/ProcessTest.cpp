#include "BusLoop.h"
#include "PeerProcess.h"

#include "support/TempDir.h"

#include "core/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines written into a named pipe by one writer, once it has closed it (bounded wait).
std::vector<std::string> ReadUntilClosed(int fd)
{
    std::string text;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            break;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The folder and file name of the peer program as the system writes paths (drive C:).
struct InstalledPeer {
    TempDir drive{"vamber-drive"};
    InstalledPeer()
    {
        setenv("VAMBER_DRIVE_C", drive.path().c_str(), 1);
        std::filesystem::create_directories(drive.path() + "/Kelm");
        std::filesystem::copy_file(IPC_BUS_PEER, drive.path() + "/Kelm/Peer");
    }
    ~InstalledPeer() { unsetenv("VAMBER_DRIVE_C"); }
};

} // namespace

TEST(ProcessTest, ArgumentsFolderShowStateAndExitCodeReachTheProgramWithoutAShell)
{
    TempDir work;
    std::string report = work.file("report.txt");
    const std::vector<CString> args{"report", report.c_str(), "7", "two words", "$(touch pwned)", "a;b|c", "", "\"q\""};
    auto p = CProcess::Start(PeerPath(), args, CString::FromUtf8(work.path()), SW_SHOWMINIMIZED);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Wait(20000));
    EXPECT_EQ(p->GetExitCode(), 7u);
    EXPECT_EQ(Lines(report), (std::vector<std::string>{work.path(), "2", "two words", "$(touch pwned)", "a;b|c", "", "\"q\""}));
    EXPECT_FALSE(std::filesystem::exists(work.file("pwned")));
}

TEST(ProcessTest, OnlyAbsoluteProgramsStart)
{
    for (const char* program : {"ipc_bus_peer", "peers/ipc_bus_peer", ""}) {
        errno = 0;
        EXPECT_EQ(CProcess::Start(program, {}, "", SW_SHOW), nullptr) << program;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(CProcess::Start("/nonexistent/program", {}, "", SW_SHOW), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ProcessTest, WaitForInputIdleFollowsTheProgramsReadiness)
{
    struct Case {
        const char* mode;
        DWORD bound;
        CProcess::Idle expected;
    };
    const Case cases[] = {
        {"idle", 20000, CProcess::Idle::Ready},
        {"never-idle", 200, CProcess::Idle::Timeout},
        {"no-such-mode", 20000, CProcess::Idle::Failed}, // ends at once without readiness
    };
    for (const Case& c : cases) {
        auto p = CProcess::Start(PeerPath(), {c.mode}, "", SW_HIDE);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->WaitForInputIdle(c.bound), c.expected) << c.mode;
        if (c.expected == CProcess::Idle::Ready) {
            EXPECT_EQ(p->WaitForInputIdle(0), CProcess::Idle::Ready) << "readiness is kept";
        }
        p->Terminate(1);
        ASSERT_TRUE(p->Wait(20000));
    }
}

TEST(ProcessTest, TerminateEndsTheProgramWithTheGivenCode)
{
    auto p = CProcess::Start(PeerPath(), {"idle"}, "", SW_HIDE);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->WaitForInputIdle(20000), CProcess::Idle::Ready);
    EXPECT_FALSE(p->Wait(0));
    EXPECT_EQ(p->GetExitCode(), CProcess::kStillActive);
    ASSERT_TRUE(p->Terminate(42));
    ASSERT_TRUE(p->Wait(CProcess::kInfinite));
    EXPECT_EQ(p->GetExitCode(), 42u);
    EXPECT_FALSE(p->Terminate(43)) << "an ended program cannot be ended again";
    EXPECT_EQ(p->GetExitCode(), 42u);
}

TEST(ProcessTest, ShellOpenFindsTheProgramInItsFolderOnly)
{
    InstalledPeer peer;
    TempDir work;
    std::string report = work.file("shell.fifo");
    ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
    int fifo = open(report.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::string parameters = "report \"" + report + "\" 0 AutoClose \"with blank\"";
    // "Peer.exe" as a Windows program name finds the host program "Peer".
    INT_PTR r = INT_PTR(ShellExecute(nullptr, "open", "Peer.exe", parameters.c_str(), "C:\\Kelm\\", SW_SHOWMINIMIZED));
    EXPECT_GT(r, 32);
    // The started program is not ours to wait for: its report, through a pipe, tells that it ran.
    EXPECT_EQ(ReadUntilClosed(fifo), (std::vector<std::string>{peer.drive.path() + "/Kelm", "2", "AutoClose", "with blank"}));

    EXPECT_EQ(INT_PTR(ShellExecute(nullptr, "open", "Peer", "", nullptr, SW_SHOW)), 3) << "no folder: no search of PATH";
    EXPECT_EQ(INT_PTR(ShellExecute(nullptr, "open", "Missing.exe", "", "C:\\Kelm", SW_SHOW)), 2);
    EXPECT_EQ(INT_PTR(ShellExecute(nullptr, "print", "Peer", "", "C:\\Kelm", SW_SHOW)), 31);
}

TEST(ProcessTest, AProgramStartedByTheShellComesUpOnTheBusInTheAskedState)
{
    using namespace std::chrono_literals;
    InstalledPeer peer;
    UINT hello = RegisterWindowMessage(PeerProtocol::kHello);
    std::vector<std::pair<WPARAM, LPARAM>> hellos;
    BusLoop loop([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == hello)
            hellos.emplace_back(wParam, lParam);
        return 0;
    });
    HWND self = CBus::Instance().CreateWindowHandle("ShellTest", "", WindowEntry::TopLevel);
    ASSERT_NE(self, nullptr);
    ASSERT_GT(INT_PTR(ShellExecute(self, "open", "Peer", "window ShellPeer \"Shell peer\"", "C:\\Kelm", SW_SHOWMINIMIZED)), 32);
    ASSERT_TRUE(loop.RunUntil([&] { return !hellos.empty(); }, 20s));
    EXPECT_EQ(hellos[0].first, WPARAM(SW_SHOWMINIMIZED));
    HWND peerWindow = HandleFromValue(UINT_PTR(hellos[0].second));
    EXPECT_EQ(FindWindow("ShellPeer", "Shell peer"), peerWindow);
    // Nobody waited for its readiness report; the report must not have harmed it.
    EXPECT_EQ(SendMessage(peerWindow, PeerProtocol::kTwiceplusOne, 1, 0), 3);
    EXPECT_EQ(SendMessage(peerWindow, PeerProtocol::kTwiceplusOne, 2, 0), 5);
    EXPECT_TRUE(PostMessage(peerWindow, WM_CLOSE, 0, 0));
    CBus::Instance().DestroyWindowHandle(self);
}
