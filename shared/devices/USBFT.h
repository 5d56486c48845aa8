// A USB device behind an FTDI chip, through the D2XX calls: opened by its description, one-byte
// requests with fixed-length replies. Its traffic goes through SendRequest and RequestPacket; the
// base's Read and Write act on handles this transport never opens.
#pragma once

#include "devices/BaseInterface.h"
#include "devices/Ftd2xx.h"

#include <memory>

class CUSBFTData : public CObject {
public:
    CUSBFTData() = default;
    CUSBFTData(const CUSBFTData& other);
    CUSBFTData& operator=(const CUSBFTData& other);

    std::unique_ptr<FT_DEVICE_LIST_INFO_NODE> m_pNode;
};

class CUSBFT : public CBaseInterface {
public:
    static constexpr FT_STATUS kPacketError = 18;

    CUSBFT() = default;
    ~CUSBFT() override { Close(); }

    void Init(CObject* settings, int timeout) override;
    BOOL Open() override;
    BOOL Open(FT_DEVICE_LIST_INFO_NODE* node);
    BOOL Close() override;
    BOOL IsOpen() override { return m_hFt != kClosed; }

    FT_STATUS SetTimeouts(DWORD readMs, DWORD writeMs);
    FT_STATUS SetLatencyTimer(BYTE ms);
    FT_STATUS SendRequest(BYTE cmd);
    // The library's status, or 18 for a short reply, a wrong echo or a wrong checksum.
    FT_STATUS RequestPacket(BYTE cmd, DWORD len, BYTE* buf, int bAck, int bSum);

    // Lists the attached devices into 'list' (allocated with new[], owned by the caller; an old list
    // there is freed). 2 (FT_DEVICE_NOT_FOUND) with a count of 0 when none is attached.
    static FT_STATUS ListDevUSBFT(FT_DEVICE_LIST_INFO_NODE*& list, DWORD* count);

private:
    static inline const FT_HANDLE kClosed = reinterpret_cast<FT_HANDLE>(static_cast<intptr_t>(-1));

    FT_HANDLE m_hFt = kClosed;
    std::unique_ptr<CUSBFTData> m_pSettings;
    FT_DEVICE_LIST_INFO_NODE* m_pNode = nullptr;
};
