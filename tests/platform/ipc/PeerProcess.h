// A peer program of the bus tests, started for one test and ended with it.
#pragma once

#include "PeerProtocol.h"

#include "ipc/Bus.h"
#include "ipc/ProcessApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Starts the peer program with a command line after its name; the process information on success.
inline PROCESS_INFORMATION StartPeer(const std::string& arguments, int showCommand = SW_HIDE,
                                     const char* folder = nullptr)
{
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(showCommand);
    PROCESS_INFORMATION pi{};
    std::string commandLine = "peer " + arguments;
    if (!CreateProcess(IPC_BUS_PEER, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &pi))
        ADD_FAILURE() << "peer did not start: " << GetLastError();
    return pi;
}

class PeerProcess {
public:
    // Starts the peer with a window of 'className' and waits until its loop runs.
    explicit PeerProcess(const std::string& className, const std::string& title = "peer")
        : m_info(StartPeer("window " + className + " \"" + title + "\""))
    {
        if (!m_info.hProcess || WaitForInputIdle(m_info.hProcess, 20000) != 0) {
            ADD_FAILURE() << "peer " << className << " did not start";
            return;
        }
        m_hwnd = FindWindow(className.c_str(), nullptr);
        EXPECT_NE(m_hwnd, nullptr);
    }
    ~PeerProcess()
    {
        if (!m_info.hProcess)
            return;
        if (TerminateProcess(m_info.hProcess, 1))
            WaitForSingleObject(m_info.hProcess, 20000);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }

    HWND hwnd() const { return m_hwnd; }
    HANDLE handle() const { return m_info.hProcess; }
    DWORD pid() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info;
    HWND m_hwnd = nullptr;
};
