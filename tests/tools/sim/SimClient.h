// The program's side of a simulator's line in the simulator tests, on plain POSIX calls, and what
// the simulator programs left in the settings store.
#pragma once

#include "core/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
constexpr auto kBound = std::chrono::seconds(20);

class Client {
public:
    explicit Client(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    ~Client() { ::close(m_fd); }
    bool IsOpen() const { return m_fd >= 0; }

    void Send(const Bytes& bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // Reads until 'n' bytes came or 'bound' passed.
    Bytes Receive(size_t n, std::chrono::milliseconds bound = kBound)
    {
        Bytes out;
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (out.size() < n) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                break;
            std::uint8_t buffer[256];
            ssize_t got = ::read(m_fd, buffer, std::min(sizeof buffer, n - out.size()));
            if (got > 0)
                out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }
    // What is there now, without waiting.
    Bytes Pending()
    {
        Bytes out(4096);
        ssize_t got = ::read(m_fd, out.data(), out.size());
        out.resize(got > 0 ? size_t(got) : 0);
        return out;
    }

private:
    int m_fd;
};


extern char** environ;

// A simulator program run as a person runs it, its standard output on a pipe.
class RunnerProcess {
public:
    explicit RunnerProcess(std::vector<const char*> argv)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    ~RunnerProcess()
    {
        if (m_pid > 0)
            Terminate();
        if (m_out >= 0)
            close(m_out);
    }
    bool IsRunning() const { return m_pid > 0; }

    // The next line the program printed (without its end), empty when none came within the bound.
    std::string ReadLine()
    {
        std::string line;
        char c;
        pollfd p{m_out, POLLIN, 0};
        while (line.size() < 4096 && poll(&p, 1, int(std::chrono::milliseconds(kBound).count())) > 0 &&
               read(m_out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Sends SIGTERM and waits for the program to end; its exit status, -1 when it did not exit.
    int Terminate()
    {
        kill(m_pid, SIGTERM);
        return Wait();
    }
    // Waits for the program to end by itself; its exit status, -1 when it did not exit.
    int Wait()
    {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, 0);
        m_pid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// A string value as another program stored it; none when the key or value is missing.
inline std::optional<std::string> StoredString(HKEY root, const std::string& key, const char* name)
{
    Registry::Close(); // what the program wrote, not what this process had read
    HKEY handle = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    char value[512] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG result = RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::optional<std::string>(value) : std::nullopt;
}
