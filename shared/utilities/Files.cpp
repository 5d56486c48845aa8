/*
 * Creates folder chains, tests paths for existence and finds the folder of the running executable,
 * working on backslash paths that the core layer maps to the host.
 */
#include "utilities/Files.h"

#include "core/FileSystem.h"
#include "core/LastError.h"
#include "core/Paths.h"

#include <filesystem>
#include <system_error>

int CreateDir(const char* path)
{
    if (!path)
        return 0;
    CString rest(path);
    int slash = rest.Find('\\');
    if (slash < 0)
        return 1;
    CString folder = rest.Left(slash);
    rest = rest.Mid(slash + 1);
    // For "C:\A\B\x" this creates C:\A, then C:\A\B, and leaves x alone. Parents must come first,
    // as CreateDirectory makes one level at a time.
    for (int next = rest.Find('\\'); next >= 0; next = rest.Find('\\')) {
        folder += "\\" + rest.Left(next);
        rest = rest.Mid(next + 1);
        if (!CreateDirectory(folder) && GetLastError() != DWORD(ERROR_ALREADY_EXISTS))
            return 0;
    }
    return 1;
}

int IsPathExist(CString path)
{
    int length = path.GetLength();
    if (length > 0 && path[length - 1] == '\\')
        path = path.Left(length - 1);
    return FileSystem::Exists(path) ? 1 : 0;
}

CString APath()
{
    std::error_code error;
    // The error_code form reports a failure without throwing; the caller then gets an empty path.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return CString();
    CString folder = Paths::FromHost(exe.parent_path().string());
    int length = folder.GetLength();
    if (length > 1 && (folder[length - 1] == '\\' || folder[length - 1] == '/'))
        folder = folder.Left(length - 1);
    return folder;
}
