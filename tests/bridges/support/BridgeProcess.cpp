/*
 * Runs a program as a child process while the test's own message loop keeps turning. The
 * constructor spawns it with stderr sent to a fresh temporary file; Running() polls and reaps it,
 * and WaitForExit and the destructor build on that poll. m_ended and m_status carry the outcome
 * from one call to the next.
 */
#include "BridgeProcess.h"

#include "support/TempDir.h"
#include "support/UiPump.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CBridgeProcess::CBridgeProcess(const std::string& program, const std::vector<std::string>& args)
{
    char pattern[] = "/tmp/bridge-errors-XXXXXX";
    const int fd = mkstemp(pattern);
    m_errorFile = pattern;
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not grow after this.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
}

CBridgeProcess::~CBridgeProcess()
{
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
    unlink(m_errorFile.c_str());
}

bool CBridgeProcess::Running()
{
    if (m_pid <= 0 || m_ended)
        return false;
    // A child can be reaped once, so m_ended remembers it; later calls must not wait on a pid the
    // system may reuse.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_ended = true;
    return !m_ended;
}

int CBridgeProcess::WaitForExit(std::chrono::milliseconds bound)
{
    UiPump::RunUntil([&] { return !Running(); }, bound);
    if (!m_ended || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

std::string CBridgeProcess::Errors() const
{
    return ReadHostFile(m_errorFile);
}
