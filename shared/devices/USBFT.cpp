/*
 * Opens a device by its description through the D2XX library and exchanges one-byte commands for
 * fixed-length replies. Init or Open supplies the node that names the device, and Open turns it
 * into the handle the requests use. A successful Close forgets both, so a node must be given again
 * before reopening.
 */
#include "devices/USBFT.h"

#include <cstring>

CUSBFTData::CUSBFTData(const CUSBFTData& other) : CObject()
{
    *this = other;
}

CUSBFTData& CUSBFTData::operator=(const CUSBFTData& other)
{
    if (this != &other)
        m_pNode = other.m_pNode ? std::make_unique<FT_DEVICE_LIST_INFO_NODE>(*other.m_pNode) : nullptr;
    return *this;
}

void CUSBFT::Init(CObject* settings, int timeout)
{
    if (auto* data = dynamic_cast<CUSBFTData*>(settings))
        m_pSettings = std::make_unique<CUSBFTData>(*data);
    CBaseInterface::Init(settings, timeout);
    m_pNode = m_pSettings ? m_pSettings->m_pNode.get() : nullptr;
}

BOOL CUSBFT::Open(FT_DEVICE_LIST_INFO_NODE* node)
{
    m_pNode = node;
    return Open();
}

BOOL CUSBFT::Open()
{
    if (!m_pNode)
        return FALSE;
    // The extra zero byte ends a description that fills its whole field.
    char description[sizeof m_pNode->Description + 1] = {};
    std::memcpy(description, m_pNode->Description, sizeof m_pNode->Description);
    FT_HANDLE handle = nullptr;
    if (FT_OpenEx(description, FT_OPEN_BY_DESCRIPTION, &handle) != FT_OK || !handle || handle == kClosed)
        return FALSE;
    m_hFt = handle;
    // The chip holds back short replies until its latency timer runs out, so 2 ms keeps small
    // exchanges quick.
    return FT_SetLatencyTimer(m_hFt, 2) == FT_OK;
}

BOOL CUSBFT::Close()
{
    if (!IsOpen() || FT_Close(m_hFt) != FT_OK)
        return FALSE;
    m_pNode = nullptr;
    m_hFt = kClosed;
    return TRUE;
}

FT_STATUS CUSBFT::SetTimeouts(DWORD readMs, DWORD writeMs)
{
    return FT_SetTimeouts(m_hFt, readMs, writeMs);
}

FT_STATUS CUSBFT::SetLatencyTimer(BYTE ms)
{
    return FT_SetLatencyTimer(m_hFt, ms);
}

FT_STATUS CUSBFT::SendRequest(BYTE cmd)
{
    DWORD written = 0;
    return FT_Write(m_hFt, &cmd, 1, &written);
}

FT_STATUS CUSBFT::RequestPacket(BYTE cmd, DWORD len, BYTE* buf, int bAck, int bSum)
{
    DWORD written = 0;
    FT_STATUS status = FT_Write(m_hFt, &cmd, 1, &written);
    if (status != FT_OK)
        return status;
    if (written != 1)
        return kPacketError;
    DWORD got = 0;
    status = FT_Read(m_hFt, buf, len, &got);
    if (status != FT_OK)
        return status;
    // A short reply is caught first, because the other tests index from len. With len 4, buf[2]
    // must equal Sum8 of the first two bytes and buf[3] must echo cmd.
    if (got < len || (bAck && len >= 1 && buf[len - 1] != cmd) ||
        (bSum && len >= 2 && Sum8(buf, len - 2) != buf[len - 2]))
        return kPacketError;
    return FT_OK;
}

FT_STATUS CUSBFT::ListDevUSBFT(FT_DEVICE_LIST_INFO_NODE*& list, DWORD* count)
{
    *count = 0;
    FT_STATUS status = FT_CreateDeviceInfoList(count);
    if (status != FT_OK)
        return status;
    if (*count == 0)
        return FT_DEVICE_NOT_FOUND;
    // Reached only when a device is present, so an earlier return keeps the old list. It must be
    // null or come from new[].
    delete[] list;
    list = new FT_DEVICE_LIST_INFO_NODE[*count]();
    return FT_GetDeviceInfoList(list, count);
}
