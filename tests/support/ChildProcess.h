#pragma once

#include <functional>
#include <sys/types.h>

// A second real process, forked to run `body` and talking to its parent through two pipes: every
// step waits for the other side's byte, never for time. Both sides use Send and Receive.
class ChildProcess {
public:
    explicit ChildProcess(std::function<void(ChildProcess&)> body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends one byte to the other side; a child whose parent has gone ends.
    void Send(char c);
    // The next byte from the other side, 0 when it has gone.
    char Receive();
    // Waits for the child to end (closing our end first tells it to); its exit status.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};
