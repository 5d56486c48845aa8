/*
 * Forks the child and leaves each side one reading and one writing end, so the same Send and
 * Receive serve both.
 */
#include "ChildProcess.h"

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(std::function<void(ChildProcess&)> body)
{
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        // Each side drops the ends it does not use: a read reports end of file only once no
        // process holds the write end.
        close(down[1]);
        close(up[0]);
        m_in = down[0];
        m_out = up[1];
        body(*this);
        // Skips the exit handlers and buffered output inherited from the parent.
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    m_out = down[1];
    m_in = up[0];
}

ChildProcess::~ChildProcess()
{
    Wait();
    close(m_in);
}

void ChildProcess::Send(char c)
{
    if (write(m_out, &c, 1) != 1 && m_pid == 0)
        _exit(2);
}

char ChildProcess::Receive()
{
    char c = 0;
    return read(m_in, &c, 1) == 1 ? c : 0;
}

int ChildProcess::Wait()
{
    int status = 0;
    if (m_pid > 0) {
        if (m_out >= 0) {
            // Closing first lets a child blocked in Receive get 0 and end; waiting first could
            // hang both.
            close(m_out);
            m_out = -1;
        }
        if (waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
    }
    return status;
}
