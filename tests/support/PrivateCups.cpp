/*
 * Runs a print scheduler of the test's own, with its configuration, spool, logs and socket under
 * one temporary folder. The constructor writes the configuration, starts the scheduler, waits
 * until its socket accepts a connection and only then points the client library at it. A failure
 * on the way leaves a message in m_error and returns early instead of throwing. The destructor
 * stops the process and clears the server setting.
 */
#include "support/PrivateCups.h"

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

bool Connects(const std::string& socketPath)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct starts zeroed and the copy stops one byte short, so the path always ends in a
    // zero.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

std::string FindCupsd()
{
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin"}) {
        const std::string path = std::string(dir) + "/cupsd";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

} // namespace

PrivateCups::PrivateCups()
{
    const std::string cupsd = FindCupsd();
    if (cupsd.empty()) {
        m_error = "cupsd is not installed (scripts/setup installs cups-daemon)";
        return;
    }
    const std::string root = m_dir.path();
    // The scheduler runs its jobs as "lp" when started by root: the folder must be theirs to enter.
    chmod(root.c_str(), 0755);
    for (const char* sub : {"spool", "cache", "state", "log", "ppd"})
        std::filesystem::create_directories(root + "/" + sub);
    const std::string socketPath = root + "/cups.sock";
    WriteFile(root + "/cupsd.conf", "Listen " + socketPath + "\nLogLevel info\nBrowsing Off\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    // Each folder the scheduler would otherwise take from the system is redirected here.
    // FileDevice must be on for the queue's file: device to be accepted.
    WriteFile(root + "/cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\n"
                                         "CacheDir " + root + "/cache\nStateDir " + root + "/state\n"
                                         "TempDir " + root + "/spool\nErrorLog " + root + "/log/error_log\n"
                                         "AccessLog " + root + "/log/access_log\nPageLog " + root + "/log/page_log\n"
                                         "FileDevice Yes\n");
    // The queue is declared before the start, idle and accepting, so jobs can be sent at once;
    // their output goes to /dev/null.
    WriteFile(root + "/printers.conf", std::string("<Printer ") + kQueue + ">\nInfo PDF printer of the tests\n"
                                       "DeviceURI file:///dev/null\nState Idle\nAccepting Yes\n</Printer>\n");

    const std::string conf = root + "/cupsd.conf";
    const std::string files = root + "/cups-files.conf";
    // The -f keeps the scheduler in the foreground. Otherwise it would detach, and m_pid would
    // name a process that has already ended.
    const char* argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    if (posix_spawn(&m_pid, cupsd.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        m_pid = -1;
        m_error = "cupsd could not be started";
        return;
    }
    // The scheduler has no readiness signal: its socket answering is the sign.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Connects(socketPath)) {
        int status = 0;
        // Checked without blocking in each round, so a scheduler that refuses its configuration is
        // reported at once rather than after the full minute.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The process has been reaped and its number may be reused, so the destructor must not
            // signal it.
            m_pid = -1;
            m_error = "cupsd ended at its start: " + Log();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Here m_pid stays set: the process still runs, and the destructor has to stop it.
            m_error = "cupsd did not open its socket within a minute: " + Log();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The variable also reaches programs started from the tests, which the library call below does
    // not.
    setenv("CUPS_SERVER", socketPath.c_str(), 1);
    // The client library keeps the server it found first; a case before this one may have asked.
    cupsSetServer(socketPath.c_str());
}

PrivateCups::~PrivateCups()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting after the signal reaps the child and ensures the scheduler is gone before the
        // destructor returns.
        waitpid(m_pid, nullptr, 0);
    }
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
}

std::string PrivateCups::Log() const
{
    return ReadHostFile(m_dir.file("log/error_log"));
}
