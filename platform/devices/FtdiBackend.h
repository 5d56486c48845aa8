// USB devices behind an FTDI chip: list the attached ones, open one by its description string,
// exchange bytes under read and write time-outs. The installed backend is libftdi1; tests install a
// simulated one. The D2XX-style functions in Ftd2xx.h sit on whichever backend is installed.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

struct FtdiDeviceInfo {
    DWORD flags = 0;  // FT_FLAGS_OPENED, FT_FLAGS_HISPEED
    DWORD type = 0;   // FT_DEVICE_...
    DWORD id = 0;     // vendor id << 16 | product id
    DWORD locId = 0;  // bus << 4 | port
    std::string serialNumber;
    std::string description;
};

class IFtdiDevice {
public:
    virtual ~IFtdiDevice() = default;
    virtual bool SetLatencyTimer(BYTE ms) = 0;
    // Read and write time-outs in ms; 0 waits without limit.
    virtual bool SetTimeouts(DWORD readMs, DWORD writeMs) = 0;
    // Reads until 'size' bytes arrived or the read time-out passed; false on a device error.
    virtual bool Read(BYTE* buffer, DWORD size, DWORD& got) = 0;
    virtual bool Write(const BYTE* data, DWORD size, DWORD& written) = 0;
};

class IFtdiBackend {
public:
    virtual ~IFtdiBackend() = default;
    // The attached devices; false when the USB bus cannot be searched.
    virtual bool List(std::vector<FtdiDeviceInfo>& devices) = 0;
    // The first attached device whose description is 'description', or nullptr.
    virtual std::unique_ptr<IFtdiDevice> OpenByDescription(const std::string& description) = 0;
};

namespace FtdiDevices {
// The backend in use: the installed one, else libftdi1.
IFtdiBackend& Backend();
// Installs 'backend' (nullptr: libftdi1 again); the caller keeps it alive while installed.
void SetBackend(IFtdiBackend* backend);
} // namespace FtdiDevices
