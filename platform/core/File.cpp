/*
 * Wraps a host descriptor in a file object that moves whole byte counts and turns host errors into
 * thrown CFileException pointers. Open gets its descriptor from OpenDescriptor, which maps the
 * flags, opens the file and takes the share locks; these belong to the open file description and
 * go away when it is closed. m_hFile alone tells whether a file is open: reading, writing and
 * positioning go through Descriptor(), which throws without one, while Flush, Close and Abort then
 * simply return. Both GetStatus forms share FillStatus, which leaves the full name to them.
 */
#include "core/File.h"

#include "core/Exceptions.h"
#include "core/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The host has no share modes, so they are kept as open-file-description locks on four bytes far
// past any real content: one byte per access (read, write) that an open holds and one per access
// that it denies to others. An open fails when another open denies an access it asks for, or holds
// an access it wants to deny.
constexpr off_t ShareLockBase = off_t(0x7FFFFFFF00000000LL);
// The values are byte offsets from ShareLockBase and also the indexes of held[] and opposite[] in
// TakeShareLocks, so the order must stay the same in all three.
enum ShareByte { AccessRead = 0, AccessWrite = 1, DenyRead = 2, DenyWrite = 3 };

// With F_OFD_SETLK true means that the lock was placed. With F_OFD_GETLK nothing is placed: the
// kernel sets l_type to F_UNLCK when no other open stands in the way, and that is what the last
// line tests.
bool LockByte(int fd, int byte, short type, int command)
{
    // Zeroing also clears l_pid, which the F_OFD_ commands require to be 0.
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = ShareLockBase + byte;
    fl.l_len = 1;
    if (fcntl(fd, command, &fl) != 0)
        return false;
    return command != F_OFD_GETLK || fl.l_type == F_UNLCK;
}

// Takes the share locks of an open; false when another open of the file conflicts.
bool TakeShareLocks(int fd, bool read, bool write, UINT share)
{
    // shareCompat is 0, so an open that names no share mode denies both reading and writing, just
    // as shareExclusive does.
    bool denyRead = share == CFile::shareCompat || share == CFile::shareExclusive || share == CFile::shareDenyRead;
    bool denyWrite = share == CFile::shareCompat || share == CFile::shareExclusive || share == CFile::shareDenyWrite;
    const bool held[4] = {read, write, denyRead, denyWrite};
    // Read locks do not exclude each other, so any number of opens can mark the same byte;
    // conflicts only show in the test below. Locks taken before a failure go when the caller
    // closes fd.
    for (int b = 0; b < 4; ++b)
        if (held[b] && !LockByte(fd, b, F_RDLCK, F_OFD_SETLK))
            return errno == EINVAL; // a file system without such locks shares freely
    // Locks are taken before the test, so of two opens racing for one file neither wins unseen.
    const int opposite[4] = {DenyRead, DenyWrite, AccessRead, AccessWrite};
    // Asking for a write lock finds any other open's mark on the byte, while the open's own marks
    // do not count. Two opens with modeRead and shareDenyWrite both hold bytes 0 and 3 and test 2
    // and 1, so they coexist; a writer holding byte 1 would make the second one fail.
    for (int b = 0; b < 4; ++b)
        if (held[b] && !LockByte(fd, opposite[b], F_WRLCK, F_OFD_GETLK))
            return false;
    return true;
}

// Counts days from 1970-01-01 with years that start in March, so that the leap day comes last. For
// 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
// 719468 gives 0.
long long DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A host time stamp as a date-time of the local time zone, as the framework's file status gives it.
COleDateTime LocalDateTime(time_t t)
{
    struct tm lt = {};
    if (!localtime_r(&t, &lt)) {
        COleDateTime invalid;
        invalid.m_status = COleDateTime::invalid;
        return invalid;
    }
    // Subtracting the day number of 1899-12-30 moves the zero day there: 1970-01-01 becomes 25569,
    // and noon adds 0.5.
    const long long days = DaysFromCivil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) - DaysFromCivil(1899, 12, 30);
    const int seconds = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    return COleDateTime(DATE(days) + seconds / 86400.0);
}

void FillStatus(const struct statx& sx, CFileStatus& rStatus)
{
    rStatus.m_mtime = LocalDateTime(sx.stx_mtime.tv_sec);
    rStatus.m_atime = LocalDateTime(sx.stx_atime.tv_sec);
    // The mask tells whether the file system really supplied a creation time; without the bit
    // stx_btime means nothing.
    if (sx.stx_mask & STATX_BTIME) {
        rStatus.m_ctime = LocalDateTime(sx.stx_btime.tv_sec);
    } else {
        rStatus.m_ctime = COleDateTime();
        rStatus.m_ctime.m_status = COleDateTime::null;
    }
    rStatus.m_size = sx.stx_size;
    rStatus.m_attribute = 0;
    if (S_ISDIR(sx.stx_mode))
        rStatus.m_attribute |= CFile::directory;
    // Only the owner's write bit counts, not whether this process may write the file.
    if (!(sx.stx_mode & S_IWUSR))
        rStatus.m_attribute |= CFile::readOnly;
}

} // namespace

CFile::CFile(int hFile) : m_hFile(hFile)
{
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

// Uses Abort because Close can throw, which a destructor must not do. An error on closing is lost
// here, so a caller who needs to know of it must call Close first.
CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

int CFile::OpenDescriptor(const CString& name, UINT nOpenFlags, CFileException* pError)
{
    auto fail = [&](int err) {
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = name;
        }
        return -1;
    };
    const UINT access = nOpenFlags & 3;
    if (access == 3)
        return fail(EINVAL);
    const bool read = access != modeWrite;
    const bool write = access != modeRead;
    // A file opened for writing only is still opened for reading too, because the read locks of
    // TakeShareLocks need a readable descriptor.
    int flags = O_CLOEXEC | (write ? O_RDWR : O_RDONLY);
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);

    const std::string host = Paths::ToHost(name);
    int fd = ::open(host.c_str(), flags, 0666);
    if (fd < 0 && errno == EACCES && access == modeWrite)
        fd = ::open(host.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666); // a write-only file: no share locks then
    if (fd < 0)
        return fail(errno);
    struct stat st = {};
    // The host lets a folder be opened for reading, so folders have to be turned away here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    // F_GETFL shows whether the write-only fallback was used. 0x70 cuts the share mode out of the
    // flags.
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY && !TakeShareLocks(fd, read, write, nOpenFlags & 0x70)) {
        ::close(fd);
        return fail(EWOULDBLOCK);
    }
    return fd;
}

// A file still open is closed first, and that Close can throw. If the new open fails, the object
// stays closed and keeps its former m_strFileName.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull)
        Close();
    int fd = OpenDescriptor(lpszFileName, nOpenFlags, pError);
    if (fd < 0)
        return FALSE;
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    m_strFileName = lpszFileName;
    return TRUE;
}

int CFile::Descriptor() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    return m_hFile;
}

// Must directly follow the failed call, since any call in between may change errno.
void CFile::ThrowErrno() const
{
    CFileException::ThrowOsError(errno, m_strFileName);
}

// Returns less than nCount only at the end of the file: with 60 bytes left and 100 asked for, one
// pass reads 60, the next reads 0 and the result is 60.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    const int fd = Descriptor();
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::read(fd, static_cast<char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno();
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    const int fd = Descriptor();
    UINT done = 0;
    // The host may take only part of the data, so the rest is offered again. When this throws, the
    // first part may already be in the file.
    while (done < nCount) {
        ssize_t n = ::write(fd, static_cast<const char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno();
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Checked before nFrom is used as the index into whence.
    if (nFrom > end)
        AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
    off_t pos = ::lseek(Descriptor(), off_t(lOff), whence[nFrom]);
    if (pos < 0)
        ThrowErrno();
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetPosition() const
{
    off_t pos = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno();
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st = {};
    if (fstat(Descriptor(), &st) != 0)
        ThrowErrno();
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > ULONGLONG(LLONG_MAX) || ::ftruncate(Descriptor(), off_t(dwNewLen)) != 0)
        ThrowErrno();
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    // Pipes and terminals cannot be synced; their data is already with the peer.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno();
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    // Cleared before the descriptor is closed, so that after a throw the object counts as closed
    // and the destructor does not close a number that may by then belong to another file.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno();
}

void CFile::Abort()
{
    if (m_hFile == hFileNull)
        return;
    ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const
{
    // ReverseFind gives -1 when nothing is found, so a bare name is taken from 0. In
    // "C:\dir\a.txt" the last separator is at 6 and the name starts at 7.
    int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    int colon = m_strFileName.ReverseFind(':');
    return m_strFileName.Mid(std::max(slash, colon) + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot at position 0 starts no extension: ".profile" stays whole, while "a.tar.gz" becomes
    // "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct statx sx = {};
    if (m_hFile == hFileNull || statx(m_hFile, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return FALSE;
    FillStatus(sx, rStatus);
    rStatus.m_szFullName = m_strFileName;
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    const std::string host = Paths::ToHost(lpszFileName);
    struct statx sx = {};
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return FALSE;
    FillStatus(sx, rStatus);
    rStatus.m_szFullName = lpszFileName;
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    const std::string from = Paths::ToHost(lpszOldName);
    const std::string to = Paths::ToHost(lpszNewName);
    // As the framework's rename, an existing target is not replaced.
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // EINVAL is also the answer of a file system that does not know RENAME_NOREPLACE, so the
    // target is looked up by hand. lstat makes a dangling link count as existing too.
    if (rc != 0 && errno == EINVAL) {
        struct stat st = {};
        if (::lstat(to.c_str(), &st) == 0)
            errno = EEXIST;
        else
            rc = ::rename(from.c_str(), to.c_str());
    }
    if (rc != 0)
        CFileException::ThrowOsError(errno, lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (::unlink(Paths::ToHost(lpszFileName).c_str()) != 0)
        CFileException::ThrowOsError(errno, lpszFileName);
}
