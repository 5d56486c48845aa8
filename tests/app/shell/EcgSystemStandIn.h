// The ECG system for the tests of a test with ECG: its event broker, played by the stand-in, running
// before Vamber starts the Quenor bridge, as the ECG program runs before the technician starts the
// test. Once Quenor has advised it, the broker plays its script to Quenor; each "wait" line holds
// the script until GoOn(), so that the test can let the recording start, change stage and stop
// when the program is ready for it. Quenor itself is the real bridge, installed in the maker's
// folder for Vamber to start.
#pragma once

#include "../../bridges/support/BrokerRegistration.h"
#include "EventBrokerRecords.h"

#include "core/Paths.h"

#include "ipc/Bus.h"
#include "ipc/Process.h"
#include "support/UiPump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class CEcgSystemStandIn {
public:
    // The stand-ins of the ECG side: the real Quenor and the Kestrow stand-in in the maker's folder
    // 'kelmFolder' (a host path), the broker in 'folder' with 'script'.
    CEcgSystemStandIn(const std::string& kelmFolder, const std::string& folder, const std::vector<std::string>& script)
        : m_broker(folder + "/EventBroker")
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder);
        fs::copy_file(QUENOR, kelmFolder + "/Quenor.exe", fs::copy_options::overwrite_existing);
        fs::copy_file(FAKE_STARTED, kelmFolder + "/Kestrow.exe", fs::copy_options::overwrite_existing);
        fs::copy_file(FAKE_EBROKER, m_broker, fs::copy_options::overwrite_existing);
        std::ofstream out(m_broker + ".script");
        for (const std::string& line : script)
            out << line << "\n";
    }
    ~CEcgSystemStandIn()
    {
        if (m_process && m_process->GetExitCode() == STILL_ACTIVE)
            m_process->Terminate(0);
    }

    // The ECG program installed (its broker's class registration names it) and started: false when
    // its broker did not come up.
    bool Start()
    {
        RegisterEventBroker(Paths::FromHost(m_broker));
        m_process = CProcess::Start(m_broker.c_str(), {}, "", SW_HIDE);
        return m_process && m_process->WaitForInputIdle(20000) == CProcess::Idle::Ready && Window() != nullptr;
    }
    // The script goes on past its next "wait".
    void GoOn()
    {
        constexpr UINT WM_FAKE_GO_ON = WM_APP + 1;
        ::PostMessage(Window(), WM_FAKE_GO_ON, 0, 0);
    }
    // The broker's log: "start", "advise", "sent <n>", "unadvise", "end".
    std::vector<std::string> Log() const
    {
        std::ifstream in(m_broker + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line) const
    {
        const std::vector<std::string> log = Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Runs the program's loop until Quenor has advised the broker (it has connected).
    bool WaitForQuenor() const { return UiPump::RunUntil([this] { return Logged("advise"); }); }
    // Runs the program's loop until the broker has ended (Quenor withdrew its advice).
    bool WaitForEnd() const
    {
        return UiPump::RunUntil([this] { return m_process && m_process->GetExitCode() != STILL_ACTIVE; });
    }

private:
    static HWND Window() { return FindWindow(EventBroker::ClassId, nullptr); }

    std::string m_broker;
    std::unique_ptr<CProcess> m_process;
};
