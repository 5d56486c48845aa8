// Which host device a port name "COMn" stands for. The installed table (tests) answers first, then the
// settings store: value "COMn" (REG_SZ, a host device path such as /dev/ttyUSB0) under
// HKEY_LOCAL_MACHINE\Hardware\SerialPorts, read at every open so that a change needs no restart.
// A port neither names is /dev/ttyS<n-1>, the host's name for the n-th built-in serial port.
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

// The settings key of the port table, below HKEY_LOCAL_MACHINE; created on first use, so that it is
// there to be filled in.
inline constexpr const char* kSettingsKey = "Hardware\\SerialPorts";

// Host device path of port 'port'. A value in the settings store that is not a string, or too long,
// gives an empty path: a port configured wrongly must fail to open rather than open another device.
std::string DevicePath(int port);

} // namespace CommPorts
