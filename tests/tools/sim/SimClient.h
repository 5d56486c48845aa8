// The program's side of a simulator's line in the simulator tests, on plain POSIX calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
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

