// File-system calls of the system on system paths (see Paths.h), with the return conventions its
// callers expect: BOOL results and the reason in GetLastError().
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;

// Creates one folder; fails with ERROR_ALREADY_EXISTS when it is there, ERROR_PATH_NOT_FOUND when
// its parent is missing. The security argument is ignored: the folder gets FileSystem::NewFolderMode.
BOOL CreateDirectory(LPCTSTR path, LPVOID security = nullptr);
// Removes an empty folder.
BOOL RemoveDirectory(LPCTSTR path);
// Removes a file; a folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFile(LPCTSTR path);
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the target exists. Across file
// systems a file is copied and the original removed.
BOOL MoveFile(LPCTSTR from, LPCTSTR to);
BOOL MoveFileEx(LPCTSTR from, LPCTSTR to, DWORD flags);
// Copies a file. The copy appears whole or not at all: it is written beside the target and renamed.
BOOL CopyFile(LPCTSTR from, LPCTSTR to, BOOL failIfExists);
// FILE_ATTRIBUTE_* bits, or INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributes(LPCTSTR path);

// Host time of a file as the system's FILETIME (UTC) and back.
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds);

namespace FileSystem {

struct FolderEntry {
    CString name;         // Windows-1250
    bool isDirectory = false;
    bool isReadOnly = false;
    ULONGLONG length = 0;
    FILETIME lastWrite;   // UTC
};

BOOL Exists(const CString& path);
BOOL IsDirectory(const CString& path);

// Creates the folder and every missing folder above it, each as CreateDirectory makes one; TRUE
// when it exists afterwards.
BOOL CreateDirectories(const CString& path);

// The modes of what the programs create, whatever the umask: the folders and files hold personal
// data (tests, exports, crash copies, patient folders), so they are the user's alone, 0700 and
// 0600. A folder that carries the set-group-id bit is shared with its group on purpose: in it,
// folders are made 2770 and files 0660, and the system gives them the folder's group.
// 'hostFolder' is the host path of the folder they are made in.
int NewFolderMode(const std::string& hostFolder);
int NewFileMode(const std::string& hostFolder);

// Entries of a folder without "." and "..", sorted by name ignoring case. Host names that have no
// Windows-1250 spelling are left out, since no path of the system could name them.
// Fails (FALSE, reason in GetLastError()) when the folder cannot be read.
BOOL ListFolder(const CString& folder, std::vector<FolderEntry>& entries);

// Writes 'size' bytes as the whole new content of 'path' so that a crash leaves the old file or the
// new one, never a mixture (see CAtomicFile).
// 'mode' (e.g. 0600) is the new file's mode; by default it keeps the mode of the file it replaces,
// and a new file gets NewFileMode.
BOOL WriteFileAtomic(const CString& path, const void* data, size_t size, int mode = -1);

// A name part (a patient's name, a code) made safe to be one folder or file name: separators,
// control characters and the characters Windows forbids in names become '_', and a part that is
// empty or only dots becomes underscores, so it can never name the folder itself or its parent.
CString SanitizeNamePart(const CString& part);

// TRUE when 'path' lies inside 'folder' (or is the folder) after "." and ".." and symbolic links
// of existing folders are resolved.
BOOL IsPathUnder(const CString& path, const CString& folder);

} // namespace FileSystem
