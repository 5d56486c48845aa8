#include "devices/UsbPipes.h"

#include "devices/BackendSlot.h"

namespace {

// The vendor driver of the pipes does not exist on this host: no device is ever present.
class CHostUsbPipes : public IUsbPipeBackend {
public:
    std::vector<std::string> Enumerate() override { return {}; }
    std::unique_ptr<IUsbPipe> Open(const std::string&) override { return nullptr; }
};

CBackendSlot<IUsbPipeBackend, CHostUsbPipes> g_slot;

} // namespace

namespace UsbPipes {

IUsbPipeBackend& Backend()
{
    return g_slot.Get();
}

void SetBackend(IUsbPipeBackend* backend)
{
    g_slot.Set(backend);
}

} // namespace UsbPipes
