/*
 * Carries out the system's file and folder calls on the host: a path is mapped to a host path, the
 * host call is made, and Fail or Succeed turns the outcome into the last error and a BOOL. File
 * contents, in copies and in WriteFileAtomic, go through a CAtomicFile that is opened, written and
 * then committed. New folders and files get their mode from the folder above, where the
 * set-group-ID bit marks a shared one. ListFolder returns its entries sorted, and CFileFind keeps
 * that order.
 */
#include "core/FileSystem.h"

#include "core/AtomicFile.h"
#include "core/CodePage.h"
#include "core/LastError.h"
#include "core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the error as a value, so that a caller can save errno before a cleanup call overwrites it.
BOOL Fail(int err)
{
    SetLastError(ErrorFromErrno(err));
    return FALSE;
}

// Clears the last error, so that one left by an earlier call is not taken for this one's.
BOOL Succeed()
{
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::string Host(LPCTSTR path)
{
    return Paths::ToHost(CString(path));
}

// Host paths end in '/' when written with a trailing backslash; system calls on folders accept
// that, but rename and link of a file do not, so it is dropped where a single object is named.
std::string WithoutTrailingSlash(std::string p)
{
    // The size test keeps the root folder "/" from becoming an empty path.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

BOOL CopyHostFile(const std::string& from, const CString& to, BOOL failIfExists)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(errno);
    struct stat st {};
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Picked up before close, which may change errno. st starts zeroed, so after a failed
        // fstat it does not look like a folder.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        return Fail(err);
    }
    CAtomicFile out;
    BOOL ok = out.Open(to);
    char buffer[64 * 1024];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = Fail(errno);
            break;
        }
        if (n == 0)
            break;
        ok = out.Write(buffer, size_t(n));
    }
    ::close(in);
    // After a failed open, read or write the copy is given up without a Commit.
    if (!ok)
        return FALSE;
    // Whether an existing target stops the copy is decided only here, after all the data has been
    // written.
    return out.Commit(failIfExists) ? Succeed() : FALSE;
}

// Expects a path without a trailing slash: "/a/b" gives "/a", "/a" gives "/" and "a" gives ".",
// but "/a/b/" would give "/a/b".
std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool InSharedFolder(const std::string& hostFolder)
{
    struct stat st {};
    // A folder that cannot be examined counts as not shared, which leads to the narrower modes.
    return ::stat(hostFolder.c_str(), &st) == 0 && (st.st_mode & S_ISGID);
}

// One folder with its mode; errno tells why not. It is made for its user alone first and only
// then opened to the group, so that it is never more open than it will be.
bool MakeFolder(const std::string& host)
{
    // The umask cuts the mode given to mkdir but not the one given to chmod, so the final mode
    // needs the second call. If chmod fails, the folder stays open to its user alone.
    if (::mkdir(host.c_str(), 0700) != 0)
        return false;
    ::chmod(host.c_str(), mode_t(FileSystem::NewFolderMode(ParentOf(host))));
    return true;
}

int CompareNames(const CString& a, const CString& b)
{
    // The host can hold both "a.txt" and "A.txt"; the second comparison gives such names a fixed
    // order.
    int c = a.CompareNoCase(b);
    return c != 0 ? c : a.Compare(b);
}

} // namespace

BOOL CreateDirectory(LPCTSTR path, LPVOID)
{
    if (!MakeFolder(WithoutTrailingSlash(Host(path))))
        return Fail(errno == ENOENT ? ENOTDIR : errno); // a missing parent is "path not found"
    return Succeed();
}

BOOL RemoveDirectory(LPCTSTR path)
{
    // rmdir answers ENOTDIR for a plain file, but CreateDirectory uses that number for "path not
    // found", so EISDIR is reported instead.
    if (::rmdir(Host(path).c_str()) != 0)
        return Fail(errno == ENOTDIR ? EISDIR : errno);
    return Succeed();
}

BOOL DeleteFile(LPCTSTR path)
{
    std::string host = Host(path);
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder is removed like a file and not refused
    // as a folder.
    if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    if (::unlink(host.c_str()) != 0)
        return Fail(errno);
    return Succeed();
}

BOOL MoveFile(LPCTSTR from, LPCTSTR to)
{
    return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileEx(LPCTSTR from, LPCTSTR to, DWORD flags)
{
    std::string src = WithoutTrailingSlash(Host(from));
    std::string dst = WithoutTrailingSlash(Host(to));
    // With RENAME_NOREPLACE the host checks for an existing target and renames in one step.
    unsigned how = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), how) == 0)
        return Succeed();
    int err = errno;
    // EXDEV means that the two paths lie on different file systems, the one case where copying can
    // help.
    if (err != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED))
        return Fail(err);
    // CopyHostFile refuses folders, so only files can be moved between file systems.
    if (!CopyHostFile(src, CString(to), !(flags & MOVEFILE_REPLACE_EXISTING)))
        return FALSE;
    // The source goes only after the copy is committed. If this fails, the call returns FALSE and
    // both files exist.
    if (::unlink(src.c_str()) != 0)
        return Fail(errno);
    return Succeed();
}

BOOL CopyFile(LPCTSTR from, LPCTSTR to, BOOL failIfExists)
{
    return CopyHostFile(Host(from), CString(to), failIfExists);
}

DWORD GetFileAttributes(LPCTSTR path)
{
    std::string host = Host(path);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    std::string name = WithoutTrailingSlash(host);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
    name = name.substr(name.rfind('/') + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    SetLastError(ERROR_SUCCESS);
    // A result of 0 is never returned; a file without any other attribute is reported as normal.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromUnix(long long seconds, long nanoseconds)
{
    constexpr long long kEpochDifference = 11644473600LL; // 1601-01-01 to 1970-01-01 in seconds
    // A FILETIME counts 100 ns ticks from 1601, so 0 seconds and 150 ns give 116444736000000001.
    unsigned long long ticks = (unsigned long long)(seconds + kEpochDifference) * 10000000ULL +
                               (unsigned long long)(nanoseconds / 100);
    FILETIME ft;
    ft.dwLowDateTime = DWORD(ticks & 0xFFFFFFFFULL);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return ft;
}

namespace FileSystem {

BOOL Exists(const CString& path)
{
    // Also sets the last error. A dangling link counts as missing, as does a path that may not be
    // examined.
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL IsDirectory(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CreateDirectories(const CString& path)
{
    const std::string host = WithoutTrailingSlash(Paths::ToHost(path));
    int err = 0;
    // Every folder from the top down: each takes its mode from the one above it.
    for (size_t end = host.find('/', 1); err == 0; end = host.find('/', end + 1)) {
        // For "/a/b/c" the passes take "/a", "/a/b" and, with end at npos, the whole path.
        const std::string folder = host.substr(0, end);
        struct stat st {};
        // EEXIST is no error here: someone else may have made the folder between stat and mkdir.
        if (::stat(folder.c_str(), &st) != 0 && !MakeFolder(folder) && errno != EEXIST)
            err = errno;
        // Must leave before the loop's step, where npos + 1 would wrap to 0 and start the search
        // again.
        if (end == std::string::npos)
            break;
    }
    struct stat st {};
    // The final state decides, so a path that was already a folder succeeds, while a file in its
    // place gives ENOTDIR.
    if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Succeed();
    return Fail(err != 0 ? err : ENOTDIR);
}

int NewFolderMode(const std::string& hostFolder)
{
    // The leading 2 is the set-group-ID bit itself, so folders made inside count as shared in
    // turn.
    return InSharedFolder(hostFolder) ? 02770 : 0700;
}

int NewFileMode(const std::string& hostFolder)
{
    return InSharedFolder(hostFolder) ? 0660 : 0600;
}

BOOL ListFolder(const CString& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    std::string host = Paths::ToHost(folder);
    DIR* dir = ::opendir(host.empty() ? "." : host.c_str());
    if (!dir)
        return Fail(errno);
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry entry;
        entry.name = CString::FromUtf8(name);
        // A name that does not survive the way into the code page and back could not be opened by
        // its listed name, so it is left out.
        if (CodePage::ToUtf8(entry.name.str()) != name)
            continue;
        struct stat st {};
        if (::fstatat(dirfd(dir), e->d_name, &st, 0) != 0)
            continue; // vanished meanwhile, or a dangling link
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.isReadOnly = (st.st_mode & S_IWUSR) == 0;
        entry.length = entry.isDirectory ? 0 : ULONGLONG(st.st_size);
        entry.lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no useful order, and callers such as CFileFind take the entries as they come.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return CompareNames(a.name, b.name) < 0; });
    return Succeed();
}

BOOL WriteFileAtomic(const CString& path, const void* data, size_t size, int mode)
{
    CAtomicFile file;
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    return file.Open(path, mode) && file.Write(data, size) && file.Commit() ? Succeed() : FALSE;
}

CString SanitizeNamePart(const CString& part)
{
    std::string s = part.str();
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    // Names made only of dots would mean the folder itself or its parent: ".." becomes "__". An
    // empty part also ends up here and becomes "_".
    if (s.find_first_not_of('.') == std::string::npos)
        s = std::string(std::max<size_t>(s.size(), 1), '_');
    return CString(std::move(s));
}

BOOL IsPathUnder(const CString& path, const CString& folder)
{
    std::error_code ec;
    // Resolves links and ".." in the part of the path that exists, so the path itself need not
    // exist yet.
    auto p = std::filesystem::weakly_canonical(WithoutTrailingSlash(Paths::ToHost(path)), ec);
    if (ec)
        return FALSE;
    auto f = std::filesystem::weakly_canonical(WithoutTrailingSlash(Paths::ToHost(folder)), ec);
    if (ec)
        return FALSE;
    // Compares whole path components, not text: "/a/b" under "/a" gives "b", while "/ab" gives
    // "../ab" and is refused. The folder itself gives "." and counts as under itself.
    auto rel = p.lexically_relative(f);
    if (rel.empty())
        return FALSE;
    auto first = *rel.begin();
    return first != ".." ? TRUE : FALSE;
}

} // namespace FileSystem
