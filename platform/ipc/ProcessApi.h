// The system's calls for starting other programs and following them, on CProcess: a started
// program is a HANDLE that WaitForSingleObject/WaitForMultipleObjects wait on (signalled when it
// has ended) and CloseHandle closes (which does not stop the program).
//
// Programs start only by absolute path (a path of the system such as "C:\Kelm\KelmDtb.exe", mapped
// to the host, or a host path), with their arguments split from the command line as the system's C
// runtime splits them: never through a shell, never by a search of PATH. A program named with
// ".exe" that exists on the host without it is started under the host name.
#pragma once

#include "core/Handle.h"
#include "core/Registry.h"
#include "ipc/Messages.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;

struct STARTUPINFO {
    DWORD cb;
    LPTSTR lpReserved;
    LPTSTR lpDesktop;
    LPTSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFO = STARTUPINFO*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts the program 'applicationName', or when that is null the first word of 'commandLine'
// (quoted when it holds blanks); the rest of the command line are its arguments. The show state is
// startupInfo->wShowWindow with STARTF_USESHOWWINDOW, else SW_SHOWNORMAL; 'currentDirectory' null
// keeps ours. Handle inheritance, attributes and the other start-up fields are ignored; a different
// environment and CREATE_SUSPENDED are not supported (ERROR_NOT_SUPPORTED).
// hThread is a second handle that is signalled with the program's end (the program's main thread);
// both ids are the host process id. Failure: FALSE with ERROR_FILE_NOT_FOUND (no such program, or a
// relative name), ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (not executable), ERROR_BAD_FORMAT (not
// a program file), ERROR_INVALID_PARAMETER.
BOOL CreateProcess(LPCTSTR applicationName, LPCTSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCTSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation);

// STILL_ACTIVE while the program runs, then its exit code (128 + signal for one ended by a signal).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Kills the program; its exit code becomes 'exitCode'. FALSE with ERROR_ACCESS_DENIED when it has
// already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Waits until the program's message loop is first idle: 0, WAIT_TIMEOUT after 'milliseconds', or
// WAIT_FAILED when the program ended first or never reports (see ProgramStart in Process.h).
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// The host process id, 0 for a handle that is no process.
DWORD GetProcessId(HANDLE process);

// The shell's "open" of a program: 'file' is taken from 'directory' when it is not absolute
// (".exe" is added or dropped to find it), 'parameters' are split at blanks (double quotes group),
// and the program starts in 'directory'. Returns a value above 32 on success, else an error code
// (2 file not found, 3 path not found, 5 access denied, 11 not a program file, 31 no program for the
// verb).
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
HINSTANCE ShellExecute(HWND parent, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand);

constexpr ULONG SEE_MASK_DEFAULT = 0x0;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;

// ShellExecute with its record: hInstApp gets the result as above; with SEE_MASK_NOCLOSEPROCESS
// hProcess gets the started program's handle (the caller closes it), else null. FALSE with the
// last error set on failure.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
