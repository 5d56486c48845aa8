// Simulated HID devices for tests and trying the system without hardware: devices with a product
// string, input reports queued by the test, output reports recorded.
#pragma once

#include "devices/HidBackend.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

class CSimHidBackend : public IHidBackend {
public:
    // Adds a device; its path is "sim-hid:<n>". Returns the path.
    std::string AddDevice(std::u16string product, WORD vendorId = 0, WORD productId = 0);
    // Queues an input report for the device at 'path'.
    void QueueInput(const std::string& path, std::vector<BYTE> report);
    // Output reports written to the device so far.
    std::vector<std::vector<BYTE>> Written(const std::string& path) const;
    // Makes the device fail every read and write from now on (unplugged).
    void Unplug(const std::string& path);

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<IHidDevice> Open(const std::string& path) override;

private:
    friend class CSimHidDevice;
    struct Device {
        HidDeviceInfo info;
        std::deque<std::vector<BYTE>> input;
        std::vector<std::vector<BYTE>> written;
        bool unplugged = false;
    };
    mutable std::mutex m_lock;
    std::condition_variable m_inputArrived;
    std::map<std::string, Device> m_devices;
    std::vector<std::string> m_order;
};
