// The per-user runtime folder of the session bus: sockets, the window table, registered names and
// the clipboard live here. Only its owner may use it.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace RuntimeDir {

// Empty when the folder's status is acceptable for the given owner, else why it is refused:
// it must be a real folder (not a link), owned by 'uid', with no access for group or others.
std::string CheckStatus(const struct stat& st, uid_t uid);

// "$XDG_RUNTIME_DIR/vamber" (or "/tmp/vamber-<uid>" without XDG_RUNTIME_DIR), created with mode
// 0700 when missing. Throws std::runtime_error when it cannot be made or fails CheckStatus.
const std::string& Path();

// "<runtime folder>/p<pid><suffix>": the files through which a program is present on the bus.
std::string ProcessFile(pid_t pid, const char* suffix);

} // namespace RuntimeDir
