// The comm API over serial ports: open a port by name, read and write it under its time-outs, set
// its line, purge it, query its queues, switch its modem lines, close it.
//
// A port handle (HCOMM) is this module's own: an opaque number looked up in a table of open ports,
// so that a stale or foreign handle fails with ERROR_INVALID_HANDLE instead of touching freed memory,
// and closing a port while another thread reads it ends that read.
#pragma once

#include "devices/CommTypes.h"

#include <cstdint>

struct CommHandle__;
using HCOMM = CommHandle__*;
#define INVALID_COMM_HANDLE_VALUE (reinterpret_cast<HCOMM>(~std::uintptr_t(0)))

// Opens "COMn" or "\\.\COMn" (the device the port table names), or a host path to a tty.
// Access: GENERIC_READ and/or GENERIC_WRITE; disposition: OPEN_EXISTING. Ports are always opened
// exclusively; FILE_FLAG_OVERLAPPED is accepted and the port is still used synchronously.
// Returns INVALID_COMM_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND (no such device, or not a
// serial device), ERROR_ACCESS_DENIED (in use), ERROR_INVALID_PARAMETER.
HCOMM CreateCommFile(LPCTSTR name, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                     DWORD creationDisposition, DWORD flagsAndAttributes, LPVOID templateFile);

// 'overlapped' must be null: port I/O is synchronous.
BOOL ReadFile(HCOMM port, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HCOMM port, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped);
BOOL CloseHandle(HCOMM port);

BOOL GetCommState(HCOMM port, LPDCB dcb);
BOOL SetCommState(HCOMM port, const DCB* dcb);
BOOL GetCommTimeouts(HCOMM port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HCOMM port, const COMMTIMEOUTS* timeouts);
BOOL GetCommProperties(HCOMM port, LPCOMMPROP prop);
BOOL SetupComm(HCOMM port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HCOMM port, DWORD flags);
BOOL ClearCommError(HCOMM port, DWORD* errors, LPCOMSTAT stat);
BOOL EscapeCommFunction(HCOMM port, DWORD function);
