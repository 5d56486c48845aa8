// The two pipe files of the maker's USB devices (a request pipe and a reply pipe per device) as
// their vendor driver offers them. That driver exists only on the original system, so the host
// backend finds no device; tests and tools install a simulated pipe pair.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class IUsbPipe {
public:
    virtual ~IUsbPipe() = default;
    // What the device has ready, up to 'size' bytes; false on a device error.
    virtual bool Read(BYTE* buffer, DWORD size, DWORD& got) = 0;
    virtual bool Write(const BYTE* data, DWORD size, DWORD& written) = 0;
};

class IUsbPipeBackend {
public:
    virtual ~IUsbPipeBackend() = default;
    // Device paths of the present devices of the vendor's interface class, in enumeration order.
    virtual std::vector<std::string> Enumerate() = 0;
    // Opens "<device path>\PIPE00" (requests) or "<device path>\PIPE01" (replies); nullptr when
    // there is no such pipe.
    virtual std::unique_ptr<IUsbPipe> Open(const std::string& pipePath) = 0;
};

namespace UsbPipes {
// The backend in use: the installed one, else the host's (which finds nothing).
IUsbPipeBackend& Backend();
// Installs 'backend' (nullptr: the host's again); the caller keeps it alive while installed.
void SetBackend(IUsbPipeBackend* backend);
} // namespace UsbPipes
