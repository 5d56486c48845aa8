/*
 * Ties an flock lock to the life of an open descriptor: the constructor opens and locks, the
 * destructor closes. A failure of either step leaves m_fd at -1, so callers must check held().
 */
#include "ipc/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const std::string& path, Mode mode)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    int op = LOCK_EX | (mode == Mode::Try ? LOCK_NB : 0);
    int rc;
    while ((rc = flock(fd, op)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FileLock::IsHeld(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared request is refused only while someone holds the lock exclusively; if it is granted,
    // the close below gives it up at once.
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
