// The comm API over serial ports: open a port by name, read and write it under its time-outs, set
// its line, purge it, query its queues, switch its modem lines, close it.
//
// An open port is a kernel object (CCommPort): its HANDLE is closed with CloseHandle (Handle.h) like
// any other, a stale or foreign handle fails with ERROR_INVALID_HANDLE instead of touching freed
// memory, and closing a port's last handle while another thread reads it ends that read.
#pragma once

#include "core/Handle.h"
#include "devices/CommTypes.h"

// Opens a serial port: "COMn" or "\\.\COMn" (the device the port table names, CommPortTable.h), or
// a host path to a tty. Access: GENERIC_READ and/or GENERIC_WRITE; disposition: OPEN_EXISTING.
// Ports are always opened exclusively; FILE_FLAG_OVERLAPPED is accepted and the port is still used
// synchronously. Only serial ports open here: any other name fails with ERROR_NOT_SUPPORTED.
// Returns INVALID_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND (no such device, or not a serial
// device), ERROR_ACCESS_DENIED (in use), ERROR_INVALID_PARAMETER.
HANDLE CreateFile(LPCTSTR name, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// 'overlapped' must be null: port I/O is synchronous.
BOOL ReadFile(HANDLE port, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HANDLE port, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped);

BOOL GetCommState(HANDLE port, LPDCB dcb);
BOOL SetCommState(HANDLE port, const DCB* dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts);
BOOL GetCommProperties(HANDLE port, LPCOMMPROP prop);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL ClearCommError(HANDLE port, DWORD* errors, LPCOMSTAT stat);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
