// The check that every bus connection passes: the process at the other end of a Unix-domain
// socket must run as the same user as we do.
#pragma once

#include <optional>
#include <sys/types.h>

namespace PeerCredentials {

// The peer's process id when the peer of the connected socket 'fd' runs as 'uid'; nothing when it
// runs as another user or its credentials cannot be read.
std::optional<pid_t> Verify(int fd, uid_t uid);

} // namespace PeerCredentials
