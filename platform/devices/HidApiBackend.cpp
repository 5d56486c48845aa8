/*
 * Implements the HID backend on hidapi. The constructor initialises the library and its result
 * gates the rest: after a failure Enumerate gives an empty list and Open gives nullptr. A path
 * from Enumerate goes to Open, whose device object then carries the reads and writes.
 */
#include "devices/HidApiBackend.h"
#include "devices/BackendSlot.h"

#include <hidapi/hidapi.h>


namespace {

// Owns the hidapi handle and closes it on destruction.
class CHidApiDevice : public IHidDevice {
public:
    explicit CHidApiDevice(hid_device* device) : m_device(device) {}
    ~CHidApiDevice() override { hid_close(m_device); }
    int Read(BYTE* buffer, size_t size, int timeoutMs) override
    {
        return hid_read_timeout(m_device, buffer, size, timeoutMs);
    }
    int Write(const BYTE* data, size_t size) override { return hid_write(m_device, data, size); }

private:
    hid_device* m_device;
};

// Converts to UTF-16, splitting characters above 0xFFFF into a surrogate pair: 0x1F600 less
// 0x10000 is 0xF600, giving 0xD83D and 0xDE00. Null text gives an empty string.
std::u16string FromWide(const wchar_t* text)
{
    std::u16string out;
    for (; text && *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace

CHidApiBackend::CHidApiBackend() : m_ready(hid_init() == 0) {}

CHidApiBackend::~CHidApiBackend()
{
    if (m_ready)
        hid_exit();
}

std::vector<HidDeviceInfo> CHidApiBackend::Enumerate()
{
    std::vector<HidDeviceInfo> found;
    if (!m_ready)
        return found;
    // Zero for both vendor and product matches every device.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next)
        found.push_back({d->path ? d->path : "", FromWide(d->product_string), d->vendor_id, d->product_id});
    // Safe to free only now, as the loop has copied the strings out of the list.
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<IHidDevice> CHidApiBackend::Open(const std::string& path)
{
    if (!m_ready)
        return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (!device)
        return nullptr;
    return std::make_unique<CHidApiDevice>(device);
}

namespace HidDevices {

namespace {
CBackendSlot<IHidBackend, CHidApiBackend> g_slot;
}

IHidBackend& Backend()
{
    return g_slot.Get();
}

void SetBackend(IHidBackend* backend)
{
    g_slot.Set(backend);
}

} // namespace HidDevices
