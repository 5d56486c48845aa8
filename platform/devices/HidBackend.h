// HID devices as the system uses them: enumerate the present devices with their product strings,
// open one by its path, exchange reports. The installed backend is hidapi on the host's hidraw
// devices; tests install a simulated one.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

struct HidDeviceInfo {
    std::string path;      // host path, what Open takes
    std::u16string product; // the product string as the device reports it
    WORD vendorId = 0;
    WORD productId = 0;
};

class IHidDevice {
public:
    virtual ~IHidDevice() = default;
    // Reads one input report into 'buffer'; waits up to 'timeoutMs' (0: only what is there already,
    // -1: without limit). Returns the byte count, 0 when nothing arrived, -1 on a device error.
    virtual int Read(BYTE* buffer, size_t size, int timeoutMs) = 0;
    // Writes one output report (first byte: report number, 0 when the device has none).
    // Returns the byte count written or -1.
    virtual int Write(const BYTE* data, size_t size) = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // nullptr when the device cannot be opened.
    virtual std::unique_ptr<IHidDevice> Open(const std::string& path) = 0;
};

namespace HidDevices {
// The backend in use: the installed one, else hidapi.
IHidBackend& Backend();
// Installs 'backend' (nullptr: hidapi again); the caller keeps it alive while installed.
void SetBackend(IHidBackend* backend);
} // namespace HidDevices
