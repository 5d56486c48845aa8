/*
 * Asks the kernel who is at the other end of a socket and returns the process id only when the
 * user matches.
 */
#include "ipc/PeerCredentials.h"

#include <sys/socket.h>

namespace PeerCredentials {

std::optional<pid_t> Verify(int fd, uid_t uid)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    if (cred.uid != uid || cred.pid <= 0)
        return std::nullopt;
    return cred.pid;
}

} // namespace PeerCredentials
