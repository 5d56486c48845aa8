// Starting other programs: by absolute path (a path of the system, mapped to the host), with the
// arguments as a list, never through a shell or a search of PATH. The started program learns its
// show state (hidden, minimised, ...) and a readiness channel from its environment; it calls
// ProgramStart::NotifyInputIdle when its message loop first goes idle, which ends the starter's
// WaitForInputIdle.
//
// A started program is a kernel object: the system's calls (ProcessApi.h) give a HANDLE for it that
// is signalled when the program has ended.
#pragma once

#include "core/Handle.h"
#include "core/String.h"
#include "ipc/Messages.h"

#include <memory>
#include <mutex>
#include <sys/types.h>
#include <vector>

class CProcess : public KernelObject {
public:
    enum class Idle { Ready, Timeout, Failed };

    // Starts 'program' (absolute after mapping) with 'args' in 'folder' (empty: ours) and the show
    // state 'showCommand' (SW_...). Null when it cannot be started; errno tells why.
    static std::unique_ptr<CProcess> Start(const CString& program, const std::vector<CString>& args,
                                           const CString& folder, int showCommand);
    // Closing the handle does not stop the program; it is reaped when it ends.
    ~CProcess() override;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    pid_t GetProcessId() const { return m_pid; }
    // True when the program has ended, waiting at most 'ms' (INFINITE: no limit) in real time.
    bool Wait(DWORD ms);
    // The exit code, STILL_ACTIVE while it runs. A program ended by Terminate has the code given there.
    DWORD GetExitCode();
    // Kills the program; its exit code becomes 'exitCode'.
    bool Terminate(UINT exitCode);
    // Waits until the program's message loop is first idle, at most 'ms'. Failed when the program
    // ended first or closed the readiness channel without using it.
    Idle WaitForInputIdle(DWORD ms);

    // Signalled once the program has ended. The host tells no one when a child ends, so waiters
    // look again every few milliseconds (Kernel.h).
    DWORD TryAcquire(DWORD) override { return Wait(0) ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
    bool ChangesOutside() const override { return true; }

private:
    CProcess() = default;
    void Reap(int status);

    pid_t m_pid = 0;
    int m_pidfd = -1;
    std::mutex m_idleMutex; // guards the readiness channel
    int m_readyFd = -1;
    bool m_ready = false;
    std::mutex m_mutex; // guards the end of the program
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
    bool m_terminated = false;
    DWORD m_terminateCode = 0;
};

// The side of a started program.
namespace ProgramStart {

// Tells the starter that the message loop is idle (the first call only; without a starter nothing).
void NotifyInputIdle();
// The show state the starter asked for, SW_SHOWNORMAL when none.
int ShowCommand();

} // namespace ProgramStart
