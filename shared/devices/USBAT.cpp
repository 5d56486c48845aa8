/*
 * Exchanges data with a USB device through two pipes, requests going out on PIPE00 and replies
 * coming back on PIPE01. Open needs both pipes; the exchanges then run as strict turns of writes
 * and reads, and a short transfer ends them. Flash access turns a block number into an offset, a
 * size and a buffer, sends that address and moves the data, leaving the failed step, or 0, in
 * m_nLastError.
 */
#include "devices/USBAT.h"

#include "core/Clock.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr BYTE kReadFlash = 0x80;
constexpr BYTE kWriteFlash = 0x90;

struct FlashPlace {
    UINT offset;
    UINT size;
    BYTE* buffer;
};

// Where a block number lies in the flash; false for an unknown block or a null buffer.
bool SelectBlock(UINT block, void* p, FlashPlace& place)
{
    struct Fixed {
        UINT block, offset, size;
    };
    // Block 13 covers flash bytes 4 to 7 and block 14 bytes 8 to 31; bytes 52 to 55, 60 to 63 and
    // 68 to 71 belong to no fixed block. The caller's buffer must hold the block's full size.
    static constexpr Fixed kBlocks[] = {{13, 4, 4},   {14, 8, 24},  {15, 32, 8}, {16, 40, 8},
                                        {17, 48, 4},  {18, 56, 4},  {19, 64, 4}, {20, 72, 8}};
    if (!p)
        return false;
    // Here p points to a description of the place, and the data buffer is named inside it.
    if (block == 1) {
        auto* named = static_cast<USBATFlashBlock*>(p);
        place = {named->offset, named->size, static_cast<BYTE*>(named->buffer)};
        return place.buffer != nullptr;
    }
    for (const Fixed& fixed : kBlocks)
        if (fixed.block == block) {
            place = {fixed.offset, fixed.size, static_cast<BYTE*>(p)};
            return true;
        }
    return false;
}

} // namespace

int CUSBAT::SearchForDevice()
{
    if (!m_pDesc)
        m_pDesc = std::make_unique<CUSBATDevDesc>();
    std::vector<std::string> paths = UsbPipes::Backend().Enumerate();
    if (paths.empty())
        return FALSE;
    // With several devices attached, the last one enumerated is used.
    m_pDesc->m_strDevicePath = paths.back();
    return TRUE;
}

BOOL CUSBAT::Open()
{
    Close();
    if (!SearchForDevice())
        return FALSE;
    m_pRead = UsbPipes::Backend().Open(m_pDesc->m_strDevicePath + "\\PIPE01");
    m_pWrite = UsbPipes::Backend().Open(m_pDesc->m_strDevicePath + "\\PIPE00");
    if (!IsOpen()) {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CUSBAT::Close()
{
    m_pRead.reset();
    m_pWrite.reset();
    return TRUE;
}

BOOL CUSBAT::Read(DWORD len, BYTE* buf, DWORD* done)
{
    DWORD got = 0;
    bool ok = m_pRead && m_pRead->Read(buf, len, got);
    if (done)
        *done = got;
    return ok;
}

BOOL CUSBAT::Write(DWORD len, BYTE* buf, DWORD* done)
{
    DWORD written = 0;
    bool ok = m_pWrite && m_pWrite->Write(buf, len, written);
    if (done)
        *done = written;
    return ok;
}

bool CUSBAT::WriteAll(const BYTE* data, DWORD len)
{
    DWORD written = 0;
    return Write(len, const_cast<BYTE*>(data), &written) && written == len;
}

bool CUSBAT::ReadAll(BYTE* data, DWORD len)
{
    DWORD got = 0;
    return Read(len, data, &got) && got == len;
}

int CUSBAT::RequestPacket(BYTE cmd, DWORD len, BYTE* buf, int bAck, int bSum)
{
    if (!WriteAll(&cmd, 1))
        return FALSE;
    if (m_nHardDelay)
        Sleep(m_nHardDelay);
    DWORD got = 0;
    if (!Read(len, buf, &got) || got != len)
        return FALSE;
    // With len 4, buf[0] and buf[1] are data, buf[2] is their checksum and buf[3] echoes cmd. A
    // one-byte reply has room for the echo only.
    if (bAck && len >= 1 && buf[len - 1] != cmd)
        return FALSE;
    if (bSum && len >= 2 && !RequestCRC(buf, buf[len - 2], len - 2))
        return FALSE;
    return TRUE;
}

UINT CUSBAT::SetHardTimeout(UINT ms)
{
    UINT previous = m_nHardDelay;
    m_nHardDelay = ms;
    return previous;
}

UINT CUSBAT::SendAddress(BYTE request, BYTE offset, BYTE size, UINT requestError, UINT replyError,
                         UINT recordError)
{
    if (!WriteAll(&request, 1))
        return requestError;
    BYTE reply[2] = {};
    if (!ReadAll(reply, 2))
        return replyError;
    // The device names the length of the address record it expects; offset and size lead it.
    std::vector<BYTE> record(std::max<size_t>(reply[1], 2), 0);
    // For block 14 and a reply[1] of 4, the record is 8, 24, 0, 0.
    record[0] = offset;
    record[1] = size;
    if (!WriteAll(record.data(), reply[1]))
        return recordError;
    return 0;
}

int CUSBAT::GetDataFromFlash(UINT block, void* p)
{
    FlashPlace place{};
    if (!SelectBlock(block, p, place)) {
        m_nLastError = 17;
        return FALSE;
    }
    // Cleared before the pipes are checked, so a failure ahead of the data phase leaves zeros
    // instead of old contents; a refused block leaves the memory untouched.
    std::memset(place.buffer, 0, place.size);
    if (!IsOpen()) {
        m_nLastError = 16;
        return FALSE;
    }
    m_nLastError = SendAddress(kReadFlash, BYTE(place.offset), BYTE(place.size), 15, 14, 13);
    if (m_nLastError == 0 && !ReadAll(place.buffer, place.size))
        m_nLastError = 12;
    return m_nLastError == 0;
}

int CUSBAT::SetDataToFlash(UINT block, void* p)
{
    FlashPlace place{};
    if (!SelectBlock(block, p, place)) {
        m_nLastError = 28;
        return FALSE;
    }
    if (!IsOpen()) {
        m_nLastError = 27;
        return FALSE;
    }
    // The device answers twice: after the address record, where only the arrival of two bytes
    // counts, and after the data, where the second byte must be 0x90. Later steps run only while
    // the error is 0, so the first failure keeps its code.
    m_nLastError = SendAddress(kWriteFlash, BYTE(place.offset), BYTE(place.size), 26, 25, 24);
    BYTE reply[2] = {};
    if (m_nLastError == 0 && !ReadAll(reply, 2))
        m_nLastError = 23;
    if (m_nLastError == 0 && !WriteAll(place.buffer, place.size))
        m_nLastError = 22;
    if (m_nLastError == 0 && !ReadAll(reply, 2))
        m_nLastError = 21;
    if (m_nLastError == 0 && reply[1] != kWriteFlash)
        m_nLastError = 20;
    return m_nLastError == 0;
}
