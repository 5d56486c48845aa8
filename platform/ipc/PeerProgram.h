// Who another program of the session is, as the kernel knows it: a process and the program it
// runs, named by the canonical path of its executable. A window's class and title are whatever its
// maker chose, so any program can take the class a peer is looked for by; the process that owns a
// window, and the executable of that process, are not chosen by it. A message is taken from a peer
// only when its sender is that peer's process and still runs that program.
#pragma once

#include "core/String.h"
#include "ipc/Messages.h"

#include <string>
#include <sys/types.h>

// One peer: a process and the program it ran when it became known.
class CKnownPeer {
public:
    CKnownPeer() = default;
    CKnownPeer(pid_t pid, std::string image) : m_pid(pid), m_image(std::move(image)) {}
    // Process 'pid' with the program it runs now; an empty peer when there is none.
    static CKnownPeer Of(pid_t pid);

    bool IsKnown() const { return m_pid > 0 && !m_image.empty(); }
    pid_t Process() const { return m_pid; }
    const std::string& Image() const { return m_image; }
    // 'sender' is this peer's process, still running the same program (a process id given again
    // to another program is not the peer).
    bool IsSender(pid_t sender) const;
    // The peer's process still runs its program.
    bool IsRunning() const { return IsSender(m_pid); }

private:
    pid_t m_pid = 0;
    std::string m_image;
};

namespace PeerProgram {

// The canonical host path of the executable that process 'pid' runs; empty when the process is
// gone or cannot be looked at.
std::string ImageOf(pid_t pid);
// 'program' (a path of the system, "C:\KELM\Tombel.exe", or an absolute host path) as the host's
// canonical path; empty when it is relative or names no file.
std::string Canonical(const CString& program);
// The newest top-level window of 'className' whose process runs the program 'image' (a canonical
// host path), with that process in 'peer'; null when there is none, whoever else took the class.
HWND FindWindowOf(const char* className, const std::string& image, CKnownPeer& peer);

} // namespace PeerProgram
