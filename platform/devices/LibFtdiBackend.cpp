#include "devices/LibFtdiBackend.h"
#include "devices/BackendSlot.h"

#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <functional>

namespace {

// The FTDI product ids the chip family answers with, and the device type each stands for.
DWORD TypeOf(WORD productId)
{
    switch (productId) {
    case 0x6001: return 5; // FT232R (also FT245R, BM chips)
    case 0x6010: return 6; // FT2232H
    case 0x6011: return 7; // FT4232H
    case 0x6014: return 8; // FT232H
    case 0x6015: return 9; // X series
    default: return 3;     // unknown
    }
}

struct ContextDeleter {
    void operator()(ftdi_context* c) const { ftdi_free(c); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

// Walks the attached FTDI devices with their strings until 'visit' returns true.
bool ForEachDevice(ftdi_context* ctx, const std::function<bool(libusb_device*, const FtdiDeviceInfo&)>& visit)
{
    ftdi_device_list* list = nullptr;
    if (ftdi_usb_find_all(ctx, &list, 0, 0) < 0)
        return false;
    for (ftdi_device_list* d = list; d; d = d->next) {
        libusb_device_descriptor desc{};
        libusb_get_device_descriptor(d->dev, &desc);
        char description[64] = {};
        char serial[16] = {};
        FtdiDeviceInfo info;
        info.id = (DWORD(desc.idVendor) << 16) | desc.idProduct;
        info.type = TypeOf(desc.idProduct);
        info.locId = (DWORD(libusb_get_bus_number(d->dev)) << 4) | libusb_get_port_number(d->dev);
        // A device held by another program cannot be asked for its strings: it is listed as opened.
        if (ftdi_usb_get_strings(ctx, d->dev, nullptr, 0, description, sizeof description, serial, sizeof serial) < 0)
            info.flags |= 1;
        info.description = description;
        info.serialNumber = serial;
        if (visit(d->dev, info))
            break;
    }
    ftdi_list_free(&list);
    return true;
}

class CLibFtdiDevice : public IFtdiDevice {
public:
    explicit CLibFtdiDevice(Context ctx) : m_ctx(std::move(ctx)) {}
    ~CLibFtdiDevice() override { ftdi_usb_close(m_ctx.get()); }

    bool SetLatencyTimer(BYTE ms) override { return ftdi_set_latency_timer(m_ctx.get(), ms) == 0; }

    bool SetTimeouts(DWORD readMs, DWORD writeMs) override
    {
        m_readTimeoutMs = readMs;
        // libusb takes 0 as "no limit" too.
        m_ctx->usb_write_timeout = int(writeMs);
        return true;
    }

    bool Read(BYTE* buffer, DWORD size, DWORD& got) override
    {
        // The chip hands over what it has at each poll (after its latency timer); gather until the
        // count is there or the read time-out has passed.
        got = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_readTimeoutMs);
        while (got < size) {
            int n = ftdi_read_data(m_ctx.get(), buffer + got, int(size - got));
            if (n < 0)
                return false;
            got += DWORD(n);
            if (m_readTimeoutMs != 0 && std::chrono::steady_clock::now() >= deadline)
                break;
        }
        return true;
    }

    bool Write(const BYTE* data, DWORD size, DWORD& written) override
    {
        int n = ftdi_write_data(m_ctx.get(), data, int(size));
        written = n > 0 ? DWORD(n) : 0;
        return n >= 0;
    }

private:
    Context m_ctx;
    DWORD m_readTimeoutMs = 0;
};

} // namespace

bool CLibFtdiBackend::List(std::vector<FtdiDeviceInfo>& devices)
{
    devices.clear();
    Context ctx(ftdi_new());
    if (!ctx)
        return false;
    return ForEachDevice(ctx.get(), [&](libusb_device*, const FtdiDeviceInfo& info) {
        devices.push_back(info);
        return false;
    });
}

std::unique_ptr<IFtdiDevice> CLibFtdiBackend::OpenByDescription(const std::string& description)
{
    Context ctx(ftdi_new());
    if (!ctx)
        return nullptr;
    bool opened = false;
    ForEachDevice(ctx.get(), [&](libusb_device* dev, const FtdiDeviceInfo& info) {
        if (info.description != description)
            return false;
        opened = ftdi_usb_open_dev(ctx.get(), dev) == 0;
        return true;
    });
    if (!opened)
        return nullptr;
    return std::make_unique<CLibFtdiDevice>(std::move(ctx));
}

namespace FtdiDevices {

namespace {
CBackendSlot<IFtdiBackend, CLibFtdiBackend> g_slot;
}

IFtdiBackend& Backend()
{
    return g_slot.Get();
}

void SetBackend(IFtdiBackend* backend)
{
    g_slot.Set(backend);
}

} // namespace FtdiDevices
