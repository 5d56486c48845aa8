#include "devices/CommApi.h"

#include "devices/CommPort.h"
#include "devices/CommPortTable.h"
#include "core/LastError.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Open ports by handle number. A caller holds its port through a shared pointer for the length of
// a call, so a CloseHandle on another thread only ends that call; the port goes with the last user.
class PortTable {
public:
    HCOMM Add(std::unique_ptr<CCommPort> port)
    {
        std::lock_guard lock(m_lock);
        std::uintptr_t id = ++m_lastId;
        m_ports.emplace(id, std::shared_ptr<CCommPort>(std::move(port)));
        return reinterpret_cast<HCOMM>(id);
    }
    std::shared_ptr<CCommPort> Find(HCOMM handle)
    {
        std::lock_guard lock(m_lock);
        auto it = m_ports.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_ports.end() ? nullptr : it->second;
    }
    std::shared_ptr<CCommPort> Remove(HCOMM handle)
    {
        std::lock_guard lock(m_lock);
        auto it = m_ports.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_ports.end())
            return nullptr;
        auto port = std::move(it->second);
        m_ports.erase(it);
        return port;
    }

private:
    std::mutex m_lock;
    std::uintptr_t m_lastId = 0;
    std::map<std::uintptr_t, std::shared_ptr<CCommPort>> m_ports;
};

PortTable& Ports()
{
    static PortTable table;
    return table;
}

// Runs 'op' on the port of 'handle', or fails with ERROR_INVALID_HANDLE.
template <typename Op>
BOOL WithPort(HCOMM handle, Op op)
{
    auto port = Ports().Find(handle);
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

} // namespace

HCOMM CreateCommFile(LPCTSTR name, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                     DWORD creationDisposition, DWORD flagsAndAttributes, LPVOID templateFile)
{
    bool read = desiredAccess & GENERIC_READ;
    bool write = desiredAccess & GENERIC_WRITE;
    if (!name || creationDisposition != OPEN_EXISTING || templateFile || (!read && !write)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_COMM_HANDLE_VALUE;
    }
    std::string path;
    if (int port = CommPorts::PortNumber(name))
        path = CommPorts::DevicePath(port);
    else if (name[0] == '/')
        path = name;
    else {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_COMM_HANDLE_VALUE;
    }
    auto port = CCommPort::Open(path, read, write);
    if (!port)
        return INVALID_COMM_HANDLE_VALUE;
    return Ports().Add(std::move(port));
}

BOOL ReadFile(HCOMM port, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped)
{
    if (overlapped || (!buffer && toRead))
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.Read(buffer, toRead, read); });
}

BOOL WriteFile(HCOMM port, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped)
{
    if (overlapped || (!buffer && toWrite))
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.Write(buffer, toWrite, written); });
}

BOOL CloseHandle(HCOMM port)
{
    auto p = Ports().Remove(port);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    p->Shutdown();
    return TRUE;
}

BOOL GetCommState(HCOMM port, LPDCB dcb)
{
    if (!dcb)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetState(*dcb); });
}

BOOL SetCommState(HCOMM port, const DCB* dcb)
{
    if (!dcb)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.SetState(*dcb); });
}

BOOL GetCommTimeouts(HCOMM port, LPCOMMTIMEOUTS timeouts)
{
    if (!timeouts)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetTimeouts(*timeouts); });
}

BOOL SetCommTimeouts(HCOMM port, const COMMTIMEOUTS* timeouts)
{
    if (!timeouts)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.SetTimeouts(*timeouts); });
}

BOOL GetCommProperties(HCOMM port, LPCOMMPROP prop)
{
    if (!prop)
        return InvalidParameter();
    return WithPort(port, [&](CCommPort& p) { return p.GetProperties(*prop); });
}

BOOL SetupComm(HCOMM port, DWORD inQueue, DWORD outQueue)
{
    return WithPort(port, [&](CCommPort& p) { return p.Setup(inQueue, outQueue); });
}

BOOL PurgeComm(HCOMM port, DWORD flags)
{
    return WithPort(port, [&](CCommPort& p) { return p.Purge(flags); });
}

BOOL ClearCommError(HCOMM port, DWORD* errors, LPCOMSTAT stat)
{
    return WithPort(port, [&](CCommPort& p) { return p.ClearError(errors, stat); });
}

BOOL EscapeCommFunction(HCOMM port, DWORD function)
{
    return WithPort(port, [&](CCommPort& p) { return p.Escape(function); });
}
