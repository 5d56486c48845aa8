#include "measure/ergometers/DriverVLT100.h"

namespace {

constexpr BYTE EOT = 0x04;
constexpr BYTE ACK = 0x06;
constexpr BYTE BEL = 0x07;
constexpr int kSyncReads = 10;

} // namespace

CDriverVLT100::CDriverVLT100(const ErgometerSetup& setup) : CErgometerDriver(ERGO_VLT100, setup) {}

// The value is not transmitted: how this bicycle encodes one is not known.
BOOL CDriverVLT100::SendCommand(const CString& text, double, BOOL wantReply)
{
    BOOL sent = SendText(text);
    if (wantReply)
        ReadAck();
    return sent;
}

BOOL CDriverVLT100::SendNumbers(int a, int b, int c, int d)
{
    CString text;
    text.Format("%d,%d,%d,%d", a, b, c, d);
    return SendCommand(text, -1.0, FALSE);
}

CDriverVLT100::Ack CDriverVLT100::ReadAck()
{
    Wait(500);
    // The answer byte and, after an ACK, up to five more looking for the BEL.
    BYTE bytes[1 + kBellReads] = {};
    int count = 0;
    if (ReadByte(bytes[0])) {
        count = 1;
        for (int i = 0; bytes[0] == ACK && i < kBellReads; ++i)
            if (ReadByte(bytes[count]) && bytes[count++] == BEL)
                break;
    }
    const Ack ack = AckOf(bytes, count);
    if (ack == Ack::PowerNotKept)
        ShowMessage(IDS_VLT100_POWER_NOT_KEPT);
    else if (ack == Ack::NotSynced)
        ShowMessage(IDS_VLT100_SYNC_FAILED);
    return ack;
}

CDriverVLT100::Ack CDriverVLT100::AckOf(const BYTE* bytes, int count)
{
    if (count < 1)
        return Ack::None;
    if (bytes[0] == EOT)
        return Ack::PowerNotKept;
    if (bytes[0] != ACK)
        return Ack::Other;
    for (int i = 1; i < count && i <= kBellReads; ++i)
        if (bytes[i] == BEL)
            return Ack::Taken;
    return Ack::NotSynced;
}

BOOL CDriverVLT100::Open()
{
    if (!OpenPort())
        return FALSE;
    if (!SendNumbers(1, 0, 0, 1)) {
        ShowMessage(IDS_VLT100_SYNC_FAILED);
        return FALSE;
    }
    if (m_setup.showStatus)
        m_setup.showStatus(IDS_VLT100_SYNCHRONIZING);
    bool synced = false;
    for (int i = 0; i < kSyncReads; ++i)
        synced = ReadAck() == Ack::Taken || synced;
    if (m_setup.showStatus)
        m_setup.showStatus(0);
    return synced;
}

void CDriverVLT100::Close()
{
    if (m_pPort) {
        SendNumbers(3, 0, 0, 3);
        Wait(1000);
        SendNumbers(2, 0, 0, 2);
    }
    CErgometerDriver::Close();
}

BOOL CDriverVLT100::SetLoad(double watts)
{
    Wait(100);
    // How the bicycle takes a load value is not known: the load command word goes alone and its
    // acknowledgement is read (a bicycle that cannot hold its power says so), but the load itself
    // never reached the bicycle, so this is never a success.
    if (SendCommand("W", watts, FALSE))
        ReadAck();
    return FALSE;
}
