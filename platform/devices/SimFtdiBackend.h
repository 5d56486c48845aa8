// Simulated FTDI devices for tests: each answers what is written to it through a responder that the
// test gives, and records what it was told (bytes, latency timer, time-outs).
#pragma once

#include "devices/FtdiBackend.h"

#include <functional>
#include <map>
#include <mutex>

class CSimFtdiBackend : public IFtdiBackend {
public:
    // The bytes a device answers to one write.
    using Responder = std::function<std::vector<BYTE>(const std::vector<BYTE>& written)>;

    void AddDevice(const std::string& description, const std::string& serialNumber, Responder responder);
    // What the device was told so far.
    std::vector<BYTE> Written(const std::string& description) const;
    int LatencyTimer(const std::string& description) const; // -1 until set
    DWORD ReadTimeout(const std::string& description) const;

    bool List(std::vector<FtdiDeviceInfo>& devices) override;
    std::unique_ptr<IFtdiDevice> OpenByDescription(const std::string& description) override;

private:
    friend class CSimFtdiDevice;
    struct Device {
        FtdiDeviceInfo info;
        Responder responder;
        std::vector<BYTE> written;
        std::vector<BYTE> pending; // answered, not yet read
        int latency = -1;
        DWORD readTimeout = 0;
        bool open = false;
    };
    mutable std::mutex m_lock;
    std::map<std::string, Device> m_devices;
};
