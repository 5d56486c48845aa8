// A bridge or stand-in program run as a real process by a test, with its error output kept.
#pragma once

#include "core/String.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class CBridgeProcess {
public:
    // Starts 'program' (a host path) with 'args' in the current folder; its error output goes to
    // a file that Errors() reads.
    CBridgeProcess(const std::string& program, const std::vector<std::string>& args = {});
    // A program still running is killed.
    ~CBridgeProcess();
    CBridgeProcess(const CBridgeProcess&) = delete;
    CBridgeProcess& operator=(const CBridgeProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Runs the test's loop until the program has ended (bounded); its exit code, -1 when it
    // did not end in time or was killed by a signal.
    int WaitForExit(std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool Running();
    std::string Errors() const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
    bool m_ended = false;
    std::string m_errorFile;
};
