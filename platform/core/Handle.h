// Kernel objects behind handles, with the system's calls: waits, events, mutexes (named ones shared
// with the other programs of the user, see NamedMutex.h), threads, process and thread ids.
// Every time-out is measured on the current clock (Clock.h).
#pragma once

#include "core/Kernel.h"
#include "core/Types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Closes a handle of any kernel object (events, mutexes, threads, processes, serial ports);
// ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE object);
// Within this process only (source and target process are GetCurrentProcess()).
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// Creating a named event or mutex that exists opens it and sets the last error to
// ERROR_ALREADY_EXISTS (else to ERROR_SUCCESS): callers tell "first of its name" by that alone.

// Events; a name is shared within the process.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCTSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting now (a manual-reset event all of them, an auto-reset one at most one)
// and leaves the event reset.
BOOL PulseEvent(HANDLE event);

// Mutexes; a named one is the same mutex in every process of the user. An existing named mutex is
// opened and 'initialOwner' then ignored, as the system does.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCTSTR name);
// nullptr when no process has a mutex of that name open.
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCTSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Threads. The stack size is the host's default; the priority is kept and reported but not applied
// (the host grants higher priorities only to privileged processes). Only a thread that has not
// started running (created suspended) can be suspended: SuspendThread on a running thread fails.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
// STILL_ACTIVE until the thread's procedure has returned, then what it returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
