/*
 * Translates handle-based comm calls into methods of a CCommPort. CreateFile turns a name into a
 * device path, opens the port and registers it as a kernel object; the other calls check their
 * pointers first, then look the handle up again through WithPort. No state is kept here: settings,
 * time-outs and abort counters live in the port, and failures reach the caller through
 * SetLastError.
 */
#include "devices/CommApi.h"

#include "devices/CommPort.h"
#include "devices/CommPortTable.h"
#include "core/LastError.h"

#include <cstring>
#include <memory>

namespace {

// Runs 'op' on the port of 'handle', or fails with ERROR_INVALID_HANDLE. The call holds the port, so
// a CloseHandle on another thread only ends it; the port goes with the last user.
template <typename Op>
BOOL WithPort(HANDLE handle, Op op)
{
    auto port = Kernel::FromHandleAs<CCommPort>(handle);
    if (!port) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return op(*port);
}

BOOL InvalidParameter()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HANDLE Fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

HANDLE CreateFile(LPCTSTR name, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                  DWORD, HANDLE templateFile)
{
    bool read = desiredAccess & GENERIC_READ;
    bool write = desiredAccess & GENERIC_WRITE;
    // The null test must come before the name is parsed below. Access bits other than GENERIC_READ
    // and GENERIC_WRITE are ignored, so a request with neither is refused.
    if (!name || creationDisposition != OPEN_EXISTING || templateFile || (!read && !write))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path;
    // Port names are tried first because "\\.\COM3" also starts with the device prefix that is
    // refused further down; 0 means the name is no port.
    if (int port = CommPorts::PortNumber(name)) {
        path = CommPorts::DevicePath(port);
        if (path.empty() || path[0] != '/')
            return Fail(ERROR_FILE_NOT_FOUND); // a configured path must be a host device path
    } else if (name[0] == '/') {
        path = name;
    } else if (std::strncmp(name, "\\\\.\\", 4) == 0) {
        return Fail(ERROR_FILE_NOT_FOUND); // a device name that is no serial port
    } else {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    std::shared_ptr<CCommPort> port = CCommPort::Open(path, read, write);
    // Open has already set the last error, so it is passed on unchanged.
    if (!port)
        return INVALID_HANDLE_VALUE;
    return Kernel::AddHandle(std::move(port));
}

BOOL ReadFile(HANDLE port, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped)
{
    // A null buffer is accepted for zero bytes, which succeeds with a count of 0. A read that
    // times out also returns TRUE, so callers must look at the count.
    if (overlapped || (!buffer && toRead))
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.Read(buffer, toRead, read); });
}

BOOL WriteFile(HANDLE port, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped)
{
    if (overlapped || (!buffer && toWrite))
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.Write(buffer, toWrite, written); });
}

BOOL GetCommState(HANDLE port, LPDCB dcb)
{
    if (!dcb)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetState(*dcb); });
}

BOOL SetCommState(HANDLE port, const DCB* dcb)
{
    if (!dcb)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.SetState(*dcb); });
}

BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts)
{
    if (!timeouts)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetTimeouts(*timeouts); });
}

BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts)
{
    // A transfer copies the time-outs when it starts, so new values affect only later transfers.
    if (!timeouts)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.SetTimeouts(*timeouts); });
}

BOOL GetCommProperties(HANDLE port, LPCOMMPROP prop)
{
    if (!prop)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetProperties(*prop); });
}

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue)
{
    return WithPort(port, [&](CCommPort& p) { return p.Setup(inQueue, outQueue); });
}

BOOL PurgeComm(HANDLE port, DWORD flags)
{
    // The abort flags end a transfer waiting on another thread, which then fails with
    // ERROR_OPERATION_ABORTED.
    return WithPort(port, [&](CCommPort& p) { return p.Purge(flags); });
}

BOOL ClearCommError(HANDLE port, DWORD* errors, LPCOMSTAT stat)
{
    // Both pointers may be null. Line errors are reported once, as changes since the last call
    // that asked for them.
    return WithPort(port, [&](CCommPort& p) { return p.ClearError(errors, stat); });
}

BOOL EscapeCommFunction(HANDLE port, DWORD function)
{
    return WithPort(port, [&](CCommPort& p) { return p.Escape(function); });
}
