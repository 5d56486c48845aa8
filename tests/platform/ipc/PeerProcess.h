// A peer program of the bus tests, started for one test and ended with it.
#pragma once

#include "PeerProtocol.h"

#include "ipc/Bus.h"
#include "ipc/Process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline CString PeerPath()
{
    return CString::FromUtf8(IPC_BUS_PEER);
}

class PeerProcess {
public:
    // Starts the peer with a window of 'className' and waits until its loop runs.
    explicit PeerProcess(const std::string& className, const std::string& title = "peer")
        : m_process(CProcess::Start(PeerPath(), {"window", className.c_str(), title.c_str()}, "", SW_HIDE))
    {
        if (!m_process || m_process->WaitForInputIdle(20000) != CProcess::Idle::Ready) {
            ADD_FAILURE() << "peer " << className << " did not start";
            return;
        }
        m_hwnd = FindWindow(className.c_str(), nullptr);
        EXPECT_NE(m_hwnd, nullptr);
    }
    ~PeerProcess()
    {
        if (m_process && m_process->Terminate(1))
            m_process->Wait(20000);
    }

    HWND hwnd() const { return m_hwnd; }
    CProcess& process() { return *m_process; }

private:
    std::unique_ptr<CProcess> m_process;
    HWND m_hwnd = nullptr;
};
