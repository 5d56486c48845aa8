#include "core/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kOpenByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kHeldByte = 3;

// The process's mutex objects by name. Raw pointers beside the weak ones so that a forked child
// can drop them without running destructors.
struct Entry {
    NamedMutex* object;
    std::weak_ptr<NamedMutex> weak;
};
struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, Entry> byName;
};
Registry& R()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool LockByte(int fd, short type, off_t at, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    int rc;
    do
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// True when another open file (of any process) holds a lock that conflicts with a write lock on 'at'.
bool HeldElsewhere(int fd, off_t at)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

void WriteHeld(int fd, bool held)
{
    const char b = held ? 1 : 0;
    (void)!pwrite(fd, &b, 1, kHeldByte);
}

bool ReadHeld(int fd)
{
    char b = 0;
    return pread(fd, &b, 1, kHeldByte) == 1 && b == 1;
}

// Our own folder: created 0700, refused when it is someone else's or a link.
bool PrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

// File name of a mutex: the name's bytes, with anything but letters, digits, '-', '_' and '.'
// written as %XX, and the system's session prefixes dropped (all our programs share one session).
std::string FileName(const CString& name)
{
    std::string n = name.str();
    for (const char* prefix : {"Global\\", "Local\\"})
        if (n.rfind(prefix, 0) == 0)
            n.erase(0, std::char_traits<char>::length(prefix));
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : n) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            (c == '.' && !out.empty())) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void PrepareFork() { R().lock.lock(); }
void ParentAfterFork() { R().lock.unlock(); }

} // namespace

std::string NamedMutex::Folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? std::string(runtime) + "/vamber"
                                           : "/tmp/vamber-" + std::to_string(geteuid());
    if (!PrivateFolder(base) || !PrivateFolder(base + "/mutex"))
        return {};
    return base + "/mutex";
}

std::shared_ptr<NamedMutex> NamedMutex::Open(const CString& name, bool create, bool* existed)
{
    static const int forkHandlers = pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
    (void)forkHandlers;
    if (existed)
        *existed = false;
    const std::string key = name.str();
    Registry& r = R();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(key);
    if (it != r.byName.end()) {
        if (auto live = it->second.weak.lock()) {
            if (existed)
                *existed = true;
            return live;
        }
    }

    const std::string folder = Folder();
    if (folder.empty() || name.IsEmpty())
        return nullptr;
    const std::string path = folder + "/" + FileName(name);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || !LockByte(fd, F_WRLCK, kGuardByte, true)) {
        close(fd);
        return nullptr;
    }
    const bool live = HeldElsewhere(fd, kOpenByte);
    if (!live && !create) {
        close(fd);
        return nullptr;
    }
    if (!live)
        WriteHeld(fd, false); // a new mutex: whoever held the old one, nobody has it open any more
    const bool opened = LockByte(fd, F_RDLCK, kOpenByte, false);
    LockByte(fd, F_UNLCK, kGuardByte, false);
    if (!opened) {
        close(fd);
        return nullptr;
    }
    if (existed)
        *existed = live;
    std::shared_ptr<NamedMutex> mutex(new NamedMutex(key, fd));
    r.byName[key] = Entry{mutex.get(), mutex};
    return mutex;
}

NamedMutex::~NamedMutex()
{
    {
        Registry& r = R();
        std::lock_guard guard(r.lock);
        auto it = r.byName.find(m_key);
        if (it != r.byName.end() && it->second.object == this)
            r.byName.erase(it);
    }
    if (m_fd >= 0)
        close(m_fd); // gives up every lock this process held on the mutex
}

DWORD NamedMutex::TakeFree()
{
    if (m_fd < 0 || !LockByte(m_fd, F_WRLCK, kOwnerByte, false))
        return WAIT_TIMEOUT;
    const bool abandoned = ReadHeld(m_fd);
    WriteHeld(m_fd, true);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

void NamedMutex::Free(bool abandoned)
{
    if (m_fd < 0)
        return;
    WriteHeld(m_fd, abandoned);
    LockByte(m_fd, F_UNLCK, kOwnerByte, false);
}

// A forked child shares the parent's open files, and so its locks: it must open every mutex anew.
void NamedMutex::ChildAfterFork()
{
    Registry& r = R();
    for (auto& [key, entry] : r.byName) {
        close(entry.object->m_fd);
        entry.object->m_fd = -1;
    }
    r.byName.clear();
    r.lock.unlock();
}
