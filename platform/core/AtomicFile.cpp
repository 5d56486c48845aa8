/*
 * Staged writing through one descriptor and two host paths. Open creates the temporary file, Write
 * appends to it, and then Commit syncs, closes and publishes it, or Abort closes and deletes it. A
 * failed write is remembered, so a later Commit discards the partial content instead of publishing
 * it.
 */
#include "core/AtomicFile.h"

#include "core/FileSystem.h"
#include "core/LastError.h"
#include "core/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BOOL Fail(int err)
{
    SetLastError(ErrorFromErrno(err));
    return FALSE;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Abort();
}

BOOL CAtomicFile::Open(const CString& path, int mode)
{
    Abort();
    m_target = Paths::ToHost(path);
    if (m_target.empty() || m_target.back() == '/')
        return Fail(EISDIR);
    std::string folder = FolderOf(m_target);
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string name = m_target.substr(m_target.rfind('/') + 1);
    m_temp = folder + "/." + name + ".tmp-XXXXXX";
    m_fd = mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        return Fail(errno);
    // mkostemp creates the file as 0600, so the wanted mode has to be set explicitly.
    if (mode < 0) {
        struct stat st {};
        mode = stat(m_target.c_str(), &st) == 0 ? int(st.st_mode & 07777) : FileSystem::NewFileMode(folder);
    }
    fchmod(m_fd, mode_t(mode));
    m_failed = false;
    return TRUE;
}

BOOL CAtomicFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so the loop continues from where it stopped; an
    // interrupted call is repeated.
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            return Fail(errno);
        }
        p += n;
        size -= size_t(n);
    }
    return TRUE;
}

BOOL CAtomicFile::Commit(BOOL failIfExists)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_failed) {
        Abort();
        return Fail(EIO);
    }
    int err = 0;
    if (fsync(m_fd) != 0)
        err = errno;
    if (::close(m_fd) != 0 && err == 0)
        err = errno;
    // Forgotten even when close fails, so that Abort cannot close a descriptor number that may be
    // in use again.
    m_fd = -1;
    if (err == 0) {
        // link() refuses an existing target, which gives the "fail if it exists" test and the
        // replacement in one step, with no moment at which another writer could slip in.
        if (failIfExists ? ::link(m_temp.c_str(), m_target.c_str()) != 0
                         : ::rename(m_temp.c_str(), m_target.c_str()) != 0)
            err = errno;
    }
    // After link the temporary name is a second name of the target and must go; after a successful
    // rename it no longer exists.
    if (err != 0 || failIfExists)
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (err != 0) {
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
        return FALSE;
    }
    // The target is already in place, so a failure here does not change the result.
    int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return TRUE;
}

void CAtomicFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}
