/*
 * Simulates FTDI devices in memory, keyed by their description. An opened CSimFtdiDevice holds no
 * data of its own: it looks up its record in the backend under the backend's lock, so a test can
 * inspect the record while the device is in use. A write is recorded and passed to the responder,
 * whose answer waits in the record until a read takes it.
 */
#include "devices/SimFtdiBackend.h"

#include <algorithm>

class CSimFtdiDevice : public IFtdiDevice {
public:
    // Keeps a reference to the backend, which must therefore outlive the device.
    CSimFtdiDevice(CSimFtdiBackend& backend, std::string description)
        : m_backend(backend), m_description(std::move(description))
    {
    }
    ~CSimFtdiDevice() override
    {
        // Clearing the flag lets the same description be opened again. Unread answers and recorded
        // bytes stay in the record.
        std::lock_guard lock(m_backend.m_lock);
        Self().open = false;
    }

    bool SetLatencyTimer(BYTE ms) override
    {
        std::lock_guard lock(m_backend.m_lock);
        Self().latency = ms;
        return true;
    }

    // A simulated write never blocks, so it has no time-out.
    bool SetTimeouts(DWORD readMs, DWORD /*writeMs*/) override
    {
        std::lock_guard lock(m_backend.m_lock);
        Self().readTimeout = readMs;
        return true;
    }

    // The simulated device answers at once, so a read takes what is pending: fewer bytes than asked
    // is what a real read gives when its time-out passes.
    bool Read(BYTE* buffer, DWORD size, DWORD& got) override
    {
        std::lock_guard lock(m_backend.m_lock);
        auto& pending = Self().pending;
        // With 3 bytes pending and 10 asked for, got is 3 and the read still succeeds; with none
        // pending it succeeds with 0.
        got = DWORD(std::min<size_t>(size, pending.size()));
        std::copy_n(pending.begin(), got, buffer);
        pending.erase(pending.begin(), pending.begin() + got);
        return true;
    }

    bool Write(const BYTE* data, DWORD size, DWORD& written) override
    {
        std::lock_guard lock(m_backend.m_lock);
        auto& device = Self();
        std::vector<BYTE> bytes(data, data + size);
        device.written.insert(device.written.end(), bytes.begin(), bytes.end());
        if (device.responder) {
            // The responder runs with the backend's lock held, and the mutex is not recursive, so
            // it must not call the backend or a device.
            auto answer = device.responder(bytes);
            device.pending.insert(device.pending.end(), answer.begin(), answer.end());
        }
        written = size;
        return true;
    }

private:
    // The caller holds m_lock. Records are never erased, so the lookup finds the one that was
    // opened.
    CSimFtdiBackend::Device& Self() { return m_backend.m_devices.at(m_description); }

    CSimFtdiBackend& m_backend;
    std::string m_description;
};

void CSimFtdiBackend::AddDevice(const std::string& description, const std::string& serialNumber, Responder responder)
{
    std::lock_guard lock(m_lock);
    // Adding a known description again updates its info and responder but keeps its recorded
    // bytes, settings and open state.
    Device& d = m_devices[description];
    d.info.description = description;
    d.info.serialNumber = serialNumber;
    d.info.type = 5;
    d.info.id = 0x04036001;
    // The new record is already counted, so the first device gets 1 and the second 2.
    d.info.locId = DWORD(m_devices.size());
    d.responder = std::move(responder);
}

std::vector<BYTE> CSimFtdiBackend::Written(const std::string& description) const
{
    std::lock_guard lock(m_lock);
    return m_devices.at(description).written;
}

int CSimFtdiBackend::LatencyTimer(const std::string& description) const
{
    std::lock_guard lock(m_lock);
    return m_devices.at(description).latency;
}

DWORD CSimFtdiBackend::ReadTimeout(const std::string& description) const
{
    std::lock_guard lock(m_lock);
    return m_devices.at(description).readTimeout;
}

bool CSimFtdiBackend::List(std::vector<FtdiDeviceInfo>& devices)
{
    std::lock_guard lock(m_lock);
    devices.clear();
    for (const auto& [name, d] : m_devices) {
        FtdiDeviceInfo info = d.info;
        // The flag goes into the copy, so the stored info never carries a stale open state.
        if (d.open)
            info.flags |= 1;
        devices.push_back(info);
    }
    return true;
}

std::unique_ptr<IFtdiDevice> CSimFtdiBackend::OpenByDescription(const std::string& description)
{
    std::lock_guard lock(m_lock);
    auto it = m_devices.find(description);
    // A device can be open only once at a time, and an unknown description fails in the same way.
    if (it == m_devices.end() || it->second.open)
        return nullptr;
    it->second.open = true;
    return std::make_unique<CSimFtdiDevice>(*this, description);
}
