// A USB device of the maker reached through its request and reply pipes: one-byte requests with
// fixed-length replies, and blocks of its flash memory read and written by number.
#pragma once

#include "devices/BaseInterface.h"
#include "devices/UsbPipes.h"

#include <memory>
#include <string>

// The found device: its device path.
class CUSBATDevDesc : public CObject {
public:
    std::string m_strDevicePath;
};

// Block 1 of the flash: the caller names the place.
struct USBATFlashBlock {
    UINT offset;
    UINT size;
    void* buffer;
};

class CUSBAT : public CBaseInterface {
public:
    CUSBAT() = default;
    ~CUSBAT() override { Close(); }

    int SearchForDevice();
    BOOL Open() override;
    BOOL IsOpen() override { return m_pRead && m_pWrite; }
    BOOL Close() override;
    BOOL Read(DWORD len, BYTE* buf, DWORD* done) override;
    BOOL Write(DWORD len, BYTE* buf, DWORD* done) override;

    int RequestPacket(BYTE cmd, DWORD len, BYTE* buf, int bAck, int bSum);
    // The delay waited between a request and the reading of its reply; returns the previous one.
    UINT SetHardTimeout(UINT ms);
    // Error codes in GetLastError: 17 block refused, 16 not open, 15 to 12 a step of the exchange.
    int GetDataFromFlash(UINT block, void* p);
    // Error codes: 28 block refused, 27 not open, 26 to 21 a step, 20 the device did not confirm.
    int SetDataToFlash(UINT block, void* p);

private:
    bool WriteAll(const BYTE* data, DWORD len);
    bool ReadAll(BYTE* data, DWORD len);
    // Sends the request byte and the address record of the block; the step error codes of the
    // caller's exchange for the request, its reply and the record (0 when all went well).
    UINT SendAddress(BYTE request, BYTE offset, BYTE size, UINT requestError, UINT replyError, UINT recordError);

    UINT m_nHardDelay = 0;
    std::unique_ptr<CUSBATDevDesc> m_pDesc;
    std::unique_ptr<IUsbPipe> m_pRead;
    std::unique_ptr<IUsbPipe> m_pWrite;
};
