/*
 * Finds or creates the per-user folder and builds paths inside it. The first call of Path runs
 * MakeAndCheck, which has CheckStatus judge the folder, and later calls return the stored string.
 * ProcessFile goes through Path, so it can throw too.
 */
#include "ipc/RuntimeDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace RuntimeDir {
namespace {

std::string MakeAndCheck()
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::string path = base && *base ? std::string(base) + "/vamber" : "/tmp/vamber-" + std::to_string(geteuid());
    // A folder that already exists is no error here; the status check below decides whether it is
    // accepted.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create the runtime folder " + path + ": " + std::strerror(errno));
    struct stat st {};
    // lstat does not follow links, so a link fails the folder test.
    if (lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot read the runtime folder " + path + ": " + std::strerror(errno));
    std::string why = CheckStatus(st, geteuid());
    if (!why.empty())
        throw std::runtime_error("refusing the runtime folder " + path + ": " + why);
    return path;
}

} // namespace

std::string CheckStatus(const struct stat& st, uid_t uid)
{
    if (!S_ISDIR(st.st_mode))
        return "not a folder";
    if (st.st_uid != uid)
        return "owned by another user";
    if ((st.st_mode & 077) != 0)
        return "open to other users (mode must be 0700)";
    return {};
}

const std::string& Path()
{
    // Checked once per process: the folder does not change owner while the session lives.
    static std::once_flag once;
    static std::string path;
    // A throw leaves the flag unset, so the next call tries again.
    std::call_once(once, [] { path = MakeAndCheck(); });
    return path;
}

std::string ProcessFile(pid_t pid, const char* suffix)
{
    return Path() + "/p" + std::to_string(pid) + suffix;
}

} // namespace RuntimeDir
