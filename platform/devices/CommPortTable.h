// Which host device a port name "COMn" stands for. The installed table answers first; a port it does
// not know is /dev/ttyS<n-1>, the host's name for the n-th built-in serial port.
#pragma once

#include "core/Types.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

class ICommPortTable {
public:
    virtual ~ICommPortTable() = default;
    // Host device path for port 'port' (1 = COM1), or nothing when the table has no entry.
    virtual std::optional<std::string> DevicePath(int port) const = 0;
};

// A table held in memory: what tests use to point a port at a pseudo-terminal.
class CCommPortOverrides : public ICommPortTable {
public:
    void Set(int port, std::string path);
    void Remove(int port);
    std::optional<std::string> DevicePath(int port) const override;

private:
    mutable std::mutex m_lock;
    std::map<int, std::string> m_paths;
};

namespace CommPorts {

// Installs the table that maps port numbers (nullptr: none); the caller keeps it alive while installed.
void SetTable(const ICommPortTable* table);

// Port number of "COMn" or "\\.\COMn" (any case, n from 1 to 255), or 0 for any other name.
int PortNumber(LPCTSTR name);

// Host device path of port 'port'.
std::string DevicePath(int port);

} // namespace CommPorts
