/*
 * Starts the real peer program through the Windows-style process and shell calls and checks what
 * reaches it and what comes back. The peer's first argument picks its mode; in report mode it
 * writes its folder, show state and remaining arguments to a file and ends with the given exit
 * code, so a test can compare lines and code. Tests that use C: paths first put a copy of the peer
 * on a temporary drive through InstalledPeer. Handles returned by a start are closed by the test.
 */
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
        // The poll comes before each read, because a read from a pipe that no writer has opened
        // yet returns 0 and would look like the end. Once the writer has closed, poll wakes up
        // again and that 0 is the real end. The 20 seconds bound each wait, not the whole, and fd
        // is closed here.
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
    // Declared as a member so that the folder exists before the constructor body fills it and goes
    // away only after the variable is unset.
    TempDir drive{"vamber-drive"};
    InstalledPeer()
    {
        // The variable is process-wide, so one InstalledPeer at a time can be in force.
        setenv("VAMBER_DRIVE_C", drive.path().c_str(), 1);
        std::filesystem::create_directories(drive.path() + "/Kelm");
        // Copied without an extension, so finding it as Peer.exe needs the name mapping under
        // test.
        std::filesystem::copy_file(IPC_BUS_PEER, drive.path() + "/Kelm/Peer");
    }
    ~InstalledPeer() { unsetenv("VAMBER_DRIVE_C"); }
};

DWORD ExitCode(HANDLE process)
{
    // A start value that no test expects, so a failed call cannot pass for an exit code.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
}

void CloseBoth(const PROCESS_INFORMATION& pi)
{
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
}

} // namespace

TEST(ProcessTest, ArgumentsFolderShowStateAndExitCodeReachTheProgramWithoutAShell)
{
    TempDir work;
    std::string report = work.file("report.txt");
    // The line holds shell syntax on purpose. Split by blanks and quotes alone, $(touch pwned)
    // becomes two plain arguments, "" an empty one and \"q\" the letter with its quotes.
    PROCESS_INFORMATION pi =
        StartPeer("report \"" + report + "\" 7 \"two words\" $(touch pwned) a;b|c \"\" \\\"q\\\"", SW_SHOWMINIMIZED,
                  work.path().c_str());
    ASSERT_NE(pi.hProcess, nullptr);
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0) << "the main thread ended with the program";
    EXPECT_EQ(ExitCode(pi.hProcess), 7u);
    // Two of the lines come from the start itself: the folder and 2, the value of
    // SW_SHOWMINIMIZED.
    EXPECT_EQ(Lines(report), (std::vector<std::string>{work.path(), "2", "two words", "$(touch", "pwned)", "a;b|c", "",
                                                       "\"q\""}));
    // A shell would have run touch in the work folder and left this file.
    EXPECT_FALSE(std::filesystem::exists(work.file("pwned")));
    CloseBoth(pi);
}

TEST(ProcessTest, OnlyProgramsNamedByAbsolutePathStart)
{
    InstalledPeer peer;
    TempDir dir;
    std::string plain = dir.file("plain");
    close(open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
    struct Case {
        std::string commandLine;
        DWORD error;
    } cases[] = {
        {"ipc_bus_peer idle", ERROR_FILE_NOT_FOUND}, // would need a search of PATH
        {"peers/ipc_bus_peer idle", ERROR_FILE_NOT_FOUND},
        {"", ERROR_INVALID_PARAMETER},
        {"/nonexistent/program", ERROR_FILE_NOT_FOUND},
        {plain + " x", ERROR_ACCESS_DENIED},
        {dir.path(), ERROR_BAD_FORMAT},
        {"C:\\Kelm\\Missing.exe", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION pi{};
        // Cleared so that an error left by the previous case cannot match.
        SetLastError(0);
        EXPECT_FALSE(CreateProcess(nullptr, c.commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   nullptr, &pi))
            << c.commandLine;
        EXPECT_EQ(GetLastError(), c.error) << c.commandLine;
    }

    // A path of the system reaches the host program, ".exe" and all.
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcess(nullptr, "\"C:\\Kelm\\Peer.exe\" no-such-mode", nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, nullptr, &pi))
        << GetLastError();
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    // 2 is how the peer ends on an unknown mode, so the peer itself ran and got its argument.
    EXPECT_EQ(ExitCode(pi.hProcess), 2u);
    CloseBoth(pi);
}

TEST(ProcessTest, WaitForInputIdleFollowsTheProgramsReadiness)
{
    struct Case {
        const char* mode;
        DWORD bound;
        DWORD expected;
    };
    // The first and last bounds are generous, since those waits end by themselves; the middle one
    // is short, since it has to run out.
    const Case cases[] = {
        {"idle", 20000, 0},
        {"never-idle", 200, WAIT_TIMEOUT},
        {"no-such-mode", 20000, WAIT_FAILED}, // ends at once without readiness
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION pi = StartPeer(c.mode);
        ASSERT_NE(pi.hProcess, nullptr);
        EXPECT_EQ(WaitForInputIdle(pi.hProcess, c.bound), c.expected) << c.mode;
        if (c.expected == 0) {
            // A zero limit leaves no time for a new report, so the first one must have been
            // remembered.
            EXPECT_EQ(WaitForInputIdle(pi.hProcess, 0), 0u) << "readiness is kept";
        }
        TerminateProcess(pi.hProcess, 1);
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        CloseBoth(pi);
    }
}

TEST(ProcessTest, ARunningProgramTimesOutAWaitAndTerminateEndsItWithTheGivenCode)
{
    PROCESS_INFORMATION pi = StartPeer("idle");
    ASSERT_NE(pi.hProcess, nullptr);
    ASSERT_EQ(WaitForInputIdle(pi.hProcess, 20000), 0u);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
    EXPECT_EQ(ExitCode(pi.hProcess), STILL_ACTIVE);

    // The program's end is what a wait for any of several objects sees.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 42));
    // The event is never set, so only the process, at index 1, can end the wait.
    const HANDLE both[] = {event, pi.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, both, FALSE, 20000), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0) << "an ended program stays signalled";
    EXPECT_EQ(ExitCode(pi.hProcess), 42u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 43)) << "an ended program cannot be ended again";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ExitCode(pi.hProcess), 42u);

    // Process calls refuse handles of other objects, and closed ones.
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(event, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForInputIdle(event, 0), WAIT_FAILED);
    CloseHandle(event);
    CloseBoth(pi);
    // pi still holds the old handle values, which must not be taken for open ones.
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(pi.hProcess));
}

TEST(ProcessTest, ShellExecuteExHandsOverTheProcessWhenAsked)
{
    InstalledPeer peer;
    TempDir work;
    std::string parameters = "report \"" + work.file("report.txt") + "\" 3";
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = "Peer.exe";
    info.lpParameters = parameters.c_str();
    info.lpDirectory = "C:\\Kelm";
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteEx(&info)) << GetLastError();
    EXPECT_GT(INT_PTR(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(info.hProcess), 3u);
    EXPECT_TRUE(CloseHandle(info.hProcess));

    // info still carries the closed handle of the first start, so the null checked below has to be
    // written by the call.
    info.fMask = SEE_MASK_DEFAULT;
    info.lpParameters = "no-such-mode";
    ASSERT_TRUE(ShellExecuteEx(&info));
    EXPECT_EQ(info.hProcess, nullptr);

    info.lpFile = "Missing.exe";
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Values up to 32 in hInstApp are error codes; 2 stands for a file that was not found.
    EXPECT_EQ(INT_PTR(info.hInstApp), 2);
}

TEST(ProcessTest, ShellOpenFindsTheProgramInItsFolderOnly)
{
    InstalledPeer peer;
    TempDir work;
    std::string report = work.file("shell.fifo");
    ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
    // Opened before the program starts and without blocking: a blocking open for reading would
    // wait for a writer that does not exist yet.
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
    // The peer posts its greeting to top-level windows, so this window has to be one and must
    // exist before the start.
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
    // The shell call gave no process handle, so the close message is what ends the peer.
    EXPECT_TRUE(PostMessage(peerWindow, WM_CLOSE, 0, 0));
    CBus::Instance().DestroyWindowHandle(self);
}
