#include "ipc/Process.h"

#include "core/Clock.h"
#include "core/CodePage.h"
#include "core/Paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kShowVariable = "VAMBER_SHOW_COMMAND";
constexpr const char* kReadyVariable = "VAMBER_READY_FD";

int PidfdOpen(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

bool Starts(const char* entry, const char* name)
{
    size_t n = std::strlen(name);
    return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

// Our environment without the variables that belong to our own starter.
std::vector<std::string> ChildEnvironment(int showCommand, int readyFd)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!Starts(*e, kShowVariable) && !Starts(*e, kReadyVariable))
            env.emplace_back(*e);
    env.push_back(std::string(kShowVariable) + "=" + std::to_string(showCommand));
    env.push_back(std::string(kReadyVariable) + "=" + std::to_string(readyFd));
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Waits for 'fd' to become readable within 'ms' (INFINITE: no limit); poll's time-out is an
// int, so long waits go in steps against a monotonic deadline.
bool Readable(int fd, DWORD ms);

// Readable, with the time-out measured on the platform clock: under a virtual clock the program's
// readiness still comes in real time, so the descriptor is polled briefly, again and again, until
// it is readable or the virtual time has run out (a clock that advances itself moves on between
// polls; otherwise the test moves it).
bool ReadableOnPlatformClock(int fd, DWORD ms)
{
    if (!Clock::IsVirtual() || ms == INFINITE)
        return Readable(fd, ms);
    constexpr DWORD kPollMs = 1;
    constexpr DWORD kStepMs = 100;
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        if (Readable(fd, kPollMs))
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        if (Clock::AdvancesItself())
            Sleep(DWORD(std::min<ULONGLONG>(kStepMs, deadline - now)));
    }
}

bool Readable(int fd, DWORD ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int step = -1;
        if (ms != INFINITE) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            step = int(std::clamp<long long>(left, 0, 1 << 30));
        }
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, step);
        if (n > 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ms != INFINITE)
            return false;
    }
}

} // namespace

std::unique_ptr<CProcess> CProcess::Start(const CString& program, const std::vector<CString>& args,
                                          const CString& folder, int showCommand)
{
    std::string path = Paths::ToHost(program);
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return nullptr;
    }
    std::vector<std::string> argv{path};
    for (const CString& a : args)
        argv.push_back(CodePage::ToUtf8(a.str()));
    std::string dir = folder.IsEmpty() ? std::string() : Paths::ToHost(folder);

    // The readiness channel is a socket, so that a program whose starter went away gets an error
    // instead of SIGPIPE when it reports.
    int ready[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ready) != 0)
        return nullptr;
    std::vector<std::string> env = ChildEnvironment(showCommand, ready[1]);
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicating a descriptor onto itself clears its close-on-exec flag in the child only.
    posix_spawn_file_actions_adddup2(&actions, ready[1], ready[1]);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(ready[1]);
    if (rc != 0) {
        close(ready[0]);
        errno = rc;
        return nullptr;
    }
    std::unique_ptr<CProcess> p(new CProcess);
    p->m_pid = pid;
    p->m_readyFd = ready[0];
    p->m_pidfd = PidfdOpen(pid);
    if (p->m_pidfd < 0) {
        int error = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        p->m_ended = true;
        errno = error;
        return nullptr;
    }
    return p;
}

CProcess::~CProcess()
{
    if (m_readyFd >= 0)
        close(m_readyFd);
    std::lock_guard lock(m_mutex);
    if (!m_ended) {
        // The program goes on without us; a thread of its own reaps it when it ends.
        pid_t pid = m_pid;
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    if (m_pidfd >= 0)
        close(m_pidfd);
}

void CProcess::Reap(int status)
{
    m_ended = true;
    if (m_terminated)
        m_exitCode = m_terminateCode;
    else if (WIFEXITED(status))
        m_exitCode = DWORD(WEXITSTATUS(status));
    else
        m_exitCode = DWORD(128 + WTERMSIG(status));
}

bool CProcess::Wait(DWORD ms)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return true;
    }
    if (!Readable(m_pidfd, ms))
        return false;
    std::lock_guard lock(m_mutex);
    if (!m_ended) {
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid)
            Reap(status);
    }
    return m_ended;
}

DWORD CProcess::GetExitCode()
{
    Wait(0);
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}

bool CProcess::Terminate(UINT exitCode)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return false;
    // Signalling through the process descriptor cannot hit another program that reused the id.
    if (syscall(SYS_pidfd_send_signal, m_pidfd, SIGKILL, nullptr, 0) != 0)
        return false;
    m_terminated = true;
    m_terminateCode = exitCode;
    return true;
}

CProcess::Idle CProcess::WaitForInputIdle(DWORD ms)
{
    std::lock_guard lock(m_idleMutex);
    if (m_ready)
        return Idle::Ready;
    if (m_readyFd < 0)
        return Idle::Failed;
    if (!ReadableOnPlatformClock(m_readyFd, ms))
        return Idle::Timeout;
    char byte;
    ssize_t n;
    while ((n = read(m_readyFd, &byte, 1)) < 0 && errno == EINTR) {
    }
    close(m_readyFd);
    m_readyFd = -1;
    m_ready = n == 1;
    return m_ready ? Idle::Ready : Idle::Failed;
}

namespace ProgramStart {

void NotifyInputIdle()
{
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    const char* value = std::getenv(kReadyVariable);
    if (!value)
        return;
    char* end = nullptr;
    long fd = std::strtol(value, &end, 10);
    struct stat st {};
    // Only a socket is ours to write to: a stale number must not hit another file.
    if (end == value || *end || fd < 3 || fd > 1 << 20 || fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    char byte = 1;
    while (send(int(fd), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
    }
    close(int(fd));
}

int ShowCommand()
{
    const char* value = std::getenv(kShowVariable);
    if (!value || !*value)
        return SW_SHOWNORMAL;
    char* end = nullptr;
    long n = std::strtol(value, &end, 10);
    return *end || n < SW_HIDE || n > SW_SHOWDEFAULT ? SW_SHOWNORMAL : int(n);
}

} // namespace ProgramStart
