/*
 * Puts the Windows-style process calls on top of CProcess. CreateProcess and the two shell calls
 * resolve the program to a host path, split the parameters into words and go through StartProgram,
 * which checks the file and returns an error code instead of setting one. Their callers get that
 * code as the last error with FALSE, or folded into the shell's HINSTANCE value. The other
 * functions find the CProcess behind a handle and pass the request on to it.
 */
#include "ipc/ProcessApi.h"

#include "core/LastError.h"
#include "core/Paths.h"
#include "ipc/Process.h"

#include <cerrno>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A program path as the shell would find it from 'directory': relative names are taken from
// there, never from PATH; a missing ".exe" is added, and a Windows ".exe" dropped for a host program.
// Empty for a relative name without a directory.
std::string ResolveProgram(const CString& file, const CString& directory)
{
    CString name(file);
    // "C:\a.exe", "\a.exe" and "/a" count as absolute, "tools\a.exe" as relative. An empty name
    // skips the directory step.
    bool relative = !(name.GetLength() >= 2 && name[1] == ':') && !name.IsEmpty() && name[0] != '\\' && name[0] != '/';
    if (relative) {
        if (directory.IsEmpty())
            return {};
        CString dir(directory);
        // "C:\Dir" and "a.exe" join to "C:\Dir\a.exe"; a directory that already ends in either
        // kind of slash gets no second one.
        if (dir.Right(1) != "\\" && dir.Right(1) != "/")
            dir += "\\";
        name = dir + name;
    }
    std::string path = Paths::ToHost(name);
    if (access(path.c_str(), F_OK) == 0)
        return path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // Only a dot after the last slash starts an extension: "/opt/v1.2/tool" has none, so
    // "/opt/v1.2/tool.exe" is tried next.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExtension && access((path + ".exe").c_str(), F_OK) == 0)
        return path + ".exe";
    // When "/opt/tool.exe" is missing, "/opt/tool" is tried; the comparison accepts ".EXE" as
    // well.
    if (hasExtension && CString(path.substr(dot).c_str()).CompareNoCase(".exe") == 0 &&
        access(path.substr(0, dot).c_str(), F_OK) == 0)
        return path.substr(0, dot);
    // Nothing was found, but the path is still returned, so that CheckProgram reports the reason
    // from stat.
    return path;
}

// Words of a command line, as the system's C runtime splits them: blanks separate, double quotes
// group, \" is a quote.
std::vector<CString> SplitParameters(const char* text)
{
    std::vector<CString> args;
    if (!text)
        return args;
    CString current;
    // 'inArgument' is kept apart from the text so that an empty pair of quotes still yields a
    // word: a "b c" "" gives three words, the last one empty.
    bool inArgument = false, quoted = false;
    for (const char* p = text; *p; ++p) {
        // Tested before the plain quote, so that an escaped quote neither opens nor closes a
        // group. A backslash before any other character is kept as text.
        if (*p == '\\' && p[1] == '"') {
            current += '"';
            ++p;
            inArgument = true;
        } else if (*p == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (inArgument)
                args.push_back(current);
            current.Empty();
            inArgument = false;
        } else {
            current += *p;
            inArgument = true;
        }
    }
    // The last word has no blank after it to end it; an unclosed quote ends here too.
    if (inArgument)
        args.push_back(current);
    return args;
}

// Why the system's loader would refuse the program at host path 'path'; ERROR_SUCCESS when it can run.
DWORD CheckProgram(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    // Comes before the execute test because a folder usually has execute permission and would pass
    // that one.
    if (!S_ISREG(st.st_mode))
        return ERROR_BAD_FORMAT;
    if (access(path.c_str(), X_OK) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Starts the program at host path 'path'; the last-error code of a failure, ERROR_SUCCESS when started.
DWORD StartProgram(const std::string& path, const std::vector<CString>& args, const CString& folder,
                   int showCommand, std::shared_ptr<CProcess>& started)
{
    if (path.empty())
        return ERROR_FILE_NOT_FOUND;
    if (DWORD error = CheckProgram(path))
        return error;
    started = CProcess::Start(CString::FromUtf8(path), args, folder, showCommand);
    // Start tells its reason only through errno, so it must be read before another call can change
    // it.
    return started ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

// Sets the last error itself when the handle is not a process, so callers only return their own
// failure value.
std::shared_ptr<CProcess> ProcessOf(HANDLE handle)
{
    auto process = Kernel::FromHandleAs<CProcess>(handle);
    if (!process)
        SetLastError(ERROR_INVALID_HANDLE);
    return process;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

DWORD ShellStart(LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand,
                 std::shared_ptr<CProcess>& started)
{
    // A null verb counts as "open".
    if (verb && CString(verb).CompareNoCase("open") != 0)
        return ERROR_NO_ASSOCIATION;
    if (!file || !*file)
        return ERROR_FILE_NOT_FOUND;
    std::string path = ResolveProgram(CString(file), CString(directory));
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    return StartProgram(path, SplitParameters(parameters), CString(directory), showCommand, started);
}

// The shell's result for a last-error code: the codes up to 32 are the same numbers.
HINSTANCE ShellResult(DWORD error)
{
    constexpr INT_PTR kNoAssociation = 31, kStarted = 42;
    // Results above 32 mean success to the caller, so larger error codes must not pass through:
    // ERROR_FILE_NOT_FOUND stays 2, while other codes above 32 become ERROR_ACCESS_DENIED.
    // ERROR_NO_ASSOCIATION is itself above 32 and therefore needs its own case before the range
    // test.
    INT_PTR code = error == ERROR_SUCCESS          ? kStarted
                   : error == ERROR_NO_ASSOCIATION ? kNoAssociation
                   : error <= 32                   ? INT_PTR(error)
                                                   : INT_PTR(ERROR_ACCESS_DENIED);
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

BOOL CreateProcess(LPCTSTR applicationName, LPCTSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD creationFlags, LPVOID environment, LPCTSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation)
{
    if (!processInformation)
        return Fail(ERROR_INVALID_PARAMETER);
    // CProcess::Start builds the child's environment from ours and runs the child at once, so
    // neither request could be honoured.
    if (environment || (creationFlags & CREATE_SUSPENDED))
        return Fail(ERROR_NOT_SUPPORTED);
    std::vector<CString> args = SplitParameters(commandLine);
    // The application name wins over the command line. Without it, "C:\My App\a.exe" /x (quoted as
    // shown) runs C:\My App\a.exe with the single argument /x.
    CString program = applicationName && *applicationName ? CString(applicationName) : CString();
    if (program.IsEmpty() && !args.empty())
        program = args.front();
    if (program.IsEmpty())
        return Fail(ERROR_INVALID_PARAMETER);
    // The first word of a command line is the program's own name, not an argument.
    if (!args.empty())
        args.erase(args.begin());
    const int show = startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow
                                                                                 : SW_SHOWNORMAL;
    std::shared_ptr<CProcess> process;
    // With no directory to search, a relative program name resolves to an empty path and fails
    // with ERROR_FILE_NOT_FOUND; currentDirectory only sets where the child runs.
    DWORD error = StartProgram(ResolveProgram(program, CString()), args, CString(currentDirectory), show, process);
    if (error)
        return Fail(error);
    const DWORD pid = DWORD(process->GetProcessId());
    // Both handles refer to the same CProcess, so a wait on hThread also ends when the program
    // does.
    processInformation->hProcess = Kernel::AddHandle(process);
    processInformation->hThread = Kernel::AddHandle(process);
    processInformation->dwProcessId = pid;
    processInformation->dwThreadId = pid; // the host numbers a program's main thread as the program
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    if (!exitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    auto p = ProcessOf(process);
    if (!p)
        return FALSE;
    *exitCode = p->GetExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    auto p = ProcessOf(process);
    if (!p)
        return FALSE;
    // Terminate also fails for a program that has already ended, and the caller sees the same code
    // for that.
    return p->Terminate(exitCode) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds)
{
    auto p = ProcessOf(process);
    if (!p)
        return WAIT_FAILED;
    switch (p->WaitForInputIdle(milliseconds)) {
    case CProcess::Idle::Ready:
        return 0;
    case CProcess::Idle::Timeout:
        return WAIT_TIMEOUT;
    case CProcess::Idle::Failed:
        break;
    }
    return WAIT_FAILED;
}

DWORD GetProcessId(HANDLE process)
{
    auto p = ProcessOf(process);
    return p ? DWORD(p->GetProcessId()) : 0;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand)
{
    std::shared_ptr<CProcess> started; // the program goes on without a handle
    // When 'started' is released, the CProcess destructor leaves a still running program to a
    // thread that reaps it.
    return ShellResult(ShellStart(verb, file, parameters, directory, showCommand, started));
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info)
{
    if (!info || info->cbSize != sizeof *info)
        return Fail(ERROR_INVALID_PARAMETER);
    // Cleared before anything can fail, so the caller finds null after an error or when it did not
    // ask for the handle.
    info->hProcess = nullptr;
    std::shared_ptr<CProcess> started;
    DWORD error = ShellStart(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->nShow, started);
    // Filled in before the error return, so a failure shows both here and in the last error.
    info->hInstApp = ShellResult(error);
    if (error)
        return Fail(error);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = Kernel::AddHandle(started);
    return TRUE;
}
