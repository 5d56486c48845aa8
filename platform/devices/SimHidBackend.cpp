/*
 * Simulates HID devices in memory, with reports passed as whole units. The test queues input
 * through the backend, and a CSimHidDevice read blocks on one condition variable shared by the
 * devices until its own record has a report, is unplugged or the time runs out. Records are never
 * erased, so references into the map stay valid while a read waits.
 */
#include "devices/SimHidBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

class CSimHidDevice : public IHidDevice {
public:
    CSimHidDevice(CSimHidBackend& backend, std::string path) : m_backend(backend), m_path(std::move(path)) {}

    // Returns the bytes copied, 0 when the time passed without a report, or -1 when unplugged. A
    // negative time-out waits without limit.
    int Read(BYTE* buffer, size_t size, int timeoutMs) override
    {
        std::unique_lock lock(m_backend.m_lock);
        auto& device = m_backend.m_devices.at(m_path);
        auto ready = [&] { return device.unplugged || !device.input.empty(); };
        if (timeoutMs < 0)
            m_backend.m_inputArrived.wait(lock, ready);
        else
            m_backend.m_inputArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        // Tested before the queue, so reports still waiting at the moment of unplugging are not
        // handed out.
        if (device.unplugged)
            return -1;
        if (device.input.empty())
            return 0;
        std::vector<BYTE> report = std::move(device.input.front());
        device.input.pop_front();
        // A 64-byte report read into 8 bytes yields 8, and the remaining 56 are lost because the
        // report has left the queue.
        size_t n = std::min(size, report.size());
        std::memcpy(buffer, report.data(), n);
        return int(n);
    }

    int Write(const BYTE* data, size_t size) override
    {
        std::lock_guard lock(m_backend.m_lock);
        auto& device = m_backend.m_devices.at(m_path);
        if (device.unplugged)
            return -1;
        device.written.emplace_back(data, data + size);
        return int(size);
    }

private:
    CSimHidBackend& m_backend;
    std::string m_path;
};

std::string CSimHidBackend::AddDevice(std::u16string product, WORD vendorId, WORD productId)
{
    std::lock_guard lock(m_lock);
    // Paths start at "sim-hid:0". The list never shrinks, so a number is not used twice.
    std::string path = "sim-hid:" + std::to_string(m_order.size());
    m_devices[path].info = {path, std::move(product), vendorId, productId};
    m_order.push_back(path);
    return path;
}

void CSimHidBackend::QueueInput(const std::string& path, std::vector<BYTE> report)
{
    {
        std::lock_guard lock(m_lock);
        m_devices.at(path).input.push_back(std::move(report));
    }
    // Readers of different devices share the condition variable, so waking just one could wake the
    // wrong one.
    m_inputArrived.notify_all();
}

std::vector<std::vector<BYTE>> CSimHidBackend::Written(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    return m_devices.at(path).written;
}

void CSimHidBackend::Unplug(const std::string& path)
{
    {
        std::lock_guard lock(m_lock);
        m_devices.at(path).unplugged = true;
    }
    m_inputArrived.notify_all();
}

std::vector<HidDeviceInfo> CSimHidBackend::Enumerate()
{
    std::lock_guard lock(m_lock);
    std::vector<HidDeviceInfo> found;
    // The list keeps the order of adding; the map would sort "sim-hid:10" before "sim-hid:2".
    for (const auto& path : m_order)
        if (!m_devices.at(path).unplugged)
            found.push_back(m_devices.at(path).info);
    return found;
}

std::unique_ptr<IHidDevice> CSimHidBackend::Open(const std::string& path)
{
    std::lock_guard lock(m_lock);
    auto it = m_devices.find(path);
    if (it == m_devices.end() || it->second.unplugged)
        return nullptr;
    return std::make_unique<CSimHidDevice>(*this, path);
}
