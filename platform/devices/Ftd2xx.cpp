/*
 * Maps D2XX-style calls onto the installed backend through a table of open devices keyed by
 * number. FT_OpenEx adds an entry and FT_Close removes it; the calls in between look the device up
 * under the lock, then use it with the lock released, so a slow transfer does not hold up other
 * handles. Listing is separate: FT_CreateDeviceInfoList must fill the shared snapshot before
 * FT_GetDeviceInfoList has anything to copy.
 */
#include "devices/Ftd2xx.h"

#include "devices/FtdiBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct State {
    std::mutex lock;
    std::uintptr_t lastId = 0;
    // Shared ownership keeps a device alive for a call already using it when FT_Close drops the
    // entry.
    std::map<std::uintptr_t, std::shared_ptr<IFtdiDevice>> open;
    std::vector<FtdiDeviceInfo> snapshot;
};

State& Ftdi()
{
    // Built on first use, which the language makes thread-safe.
    static State state;
    return state;
}

std::shared_ptr<IFtdiDevice> Find(FT_HANDLE handle)
{
    State& s = Ftdi();
    std::lock_guard lock(s.lock);
    auto it = s.open.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == s.open.end() ? nullptr : it->second;
}

template <size_t N>
void CopyText(char (&to)[N], const std::string& from)
{
    std::memset(to, 0, N);
    // Leaves at least one zero byte at the end: a 16-byte field takes 15 characters and longer
    // text is cut.
    std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

} // namespace

FT_STATUS FT_OpenEx(LPVOID arg, DWORD flags, FT_HANDLE* handle)
{
    if (!arg || !handle)
        return FT_INVALID_PARAMETER;
    if (flags != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    // Opened before the lock is taken, so a slow USB open does not block calls on other devices.
    auto device = FtdiDevices::Backend().OpenByDescription(static_cast<const char*>(arg));
    if (!device)
        return FT_DEVICE_NOT_FOUND;
    State& s = Ftdi();
    std::lock_guard lock(s.lock);
    // Counting up before use keeps 0, the null handle, from being given out first, and a closed
    // number is not handed out again, so a stale handle finds no entry. The handle is this number
    // cast to a pointer and must not be dereferenced.
    std::uintptr_t id = ++s.lastId;
    s.open.emplace(id, std::move(device));
    *handle = reinterpret_cast<FT_HANDLE>(id);
    return FT_OK;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    State& s = Ftdi();
    std::lock_guard lock(s.lock);
    return s.open.erase(reinterpret_cast<std::uintptr_t>(handle)) ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG readTimeoutMs, ULONG writeTimeoutMs)
{
    auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    return device->SetTimeouts(readTimeoutMs, writeTimeoutMs) ? FT_OK : FT_IO_ERROR;
}

// The handle is checked before the value, and the upper bound needs no test because a BYTE cannot
// exceed 255.
FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, BYTE ms)
{
    auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    // The chip takes 2 to 255 ms.
    if (ms < 2)
        return FT_INVALID_PARAMETER;
    return device->SetLatencyTimer(ms) ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FT_CreateDeviceInfoList(DWORD* count)
{
    if (!count)
        return FT_INVALID_PARAMETER;
    std::vector<FtdiDeviceInfo> devices;
    // A failed search reports 0 devices but leaves the previous snapshot in place.
    if (!FtdiDevices::Backend().List(devices)) {
        *count = 0;
        return FT_OTHER_ERROR;
    }
    State& s = Ftdi();
    std::lock_guard lock(s.lock);
    s.snapshot = std::move(devices);
    *count = DWORD(s.snapshot.size());
    return FT_OK;
}

FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, DWORD* count)
{
    if (!list || !count)
        return FT_INVALID_PARAMETER;
    State& s = Ftdi();
    std::lock_guard lock(s.lock);
    // With room for 2 nodes and 5 devices in the snapshot, 2 are copied and *count stays 2.
    DWORD n = std::min<DWORD>(*count, DWORD(s.snapshot.size()));
    for (DWORD i = 0; i < n; ++i) {
        const FtdiDeviceInfo& d = s.snapshot[i];
        FT_DEVICE_LIST_INFO_NODE& node = list[i];
        node.Flags = d.flags;
        node.Type = d.type;
        node.ID = d.id;
        node.LocId = d.locId;
        CopyText(node.SerialNumber, d.serialNumber);
        CopyText(node.Description, d.description);
        node.ftHandle = nullptr;
    }
    *count = n;
    return FT_OK;
}

FT_STATUS FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD toWrite, DWORD* written)
{
    // A null buffer is accepted only for a transfer of 0 bytes.
    if (!written || (!buffer && toWrite))
        return FT_INVALID_PARAMETER;
    *written = 0;
    auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    return device->Write(static_cast<const BYTE*>(buffer), toWrite, *written) ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FT_Read(FT_HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read)
{
    if (!read || (!buffer && toRead))
        return FT_INVALID_PARAMETER;
    *read = 0;
    auto device = Find(handle);
    if (!device)
        return FT_INVALID_HANDLE;
    // A time-out is not an error: FT_OK can come with fewer bytes than asked for, so callers must
    // check *read.
    return device->Read(static_cast<BYTE*>(buffer), toRead, *read) ? FT_OK : FT_IO_ERROR;
}
