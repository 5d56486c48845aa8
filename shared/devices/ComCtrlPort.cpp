/*
 * Sends switch and query commands to a relay box through a CRS232 that is either created here or
 * borrowed. m_bAttached records which, and decides both whether Close deletes the port and which
 * command form SetConfig sends. Without a port, SetConfig and GetConfig return FALSE.
 */
#include "devices/ComCtrlPort.h"

namespace {
constexpr BYTE kSwitchCommand = 0x38;
constexpr BYTE kQueryCommand = 0x39;
constexpr BYTE kAddressAll = 0xFF;
// An attached box shares the line with another device: its one-byte commands lie above that
// device's own.
constexpr int kAttachedCommandBase = 27;
} // namespace

CComCtrlPort::~CComCtrlPort()
{
    Close();
}

int CComCtrlPort::Open(int port, DWORD baud, int readTimeout)
{
    // A port object left from an earlier call, even one whose opening failed, is used again.
    if (!m_pPort)
        m_pPort = new CRS232;
    m_pPort->SetTimeoutDefaults(0, 0, DWORD(readTimeout), 0, 2);
    if (!m_pPort->Open(port, baud)) {
        m_pPort->ReportError();
        return FALSE;
    }
    return TRUE;
}

int CComCtrlPort::Attach(CRS232* port)
{
    if (m_pPort)
        return FALSE;
    m_pPort = port;
    m_bAttached = true;
    return TRUE;
}

int CComCtrlPort::Detach()
{
    m_pPort = nullptr;
    m_bAttached = false;
    return TRUE;
}

void CComCtrlPort::Close()
{
    if (m_pPort && !m_bAttached)
        delete m_pPort;
    m_pPort = nullptr;
    m_bAttached = false;
}

int CComCtrlPort::SetConfig(int output, BYTE state)
{
    if (!m_pPort)
        return FALSE;
    const bool on = state == kStateOn;
    if (m_bAttached) {
        // Output 3 gives (3 + 27) << 1 = 60 to switch on and 61 to switch off.
        BYTE command = BYTE(((output + kAttachedCommandBase) << 1) | (on ? 0 : 1));
        return m_pPort->SendPacket(1, &command, TRUE, FALSE);
    }
    BYTE packet[5] = {kSwitchCommand, kAddressAll, BYTE(output), BYTE(on ? 1 : 0), 0};
    return m_pPort->SendPacket(5, packet, TRUE, TRUE);
}

int CComCtrlPort::GetConfig(int input, BYTE& value)
{
    if (!m_pPort)
        return FALSE;
    BYTE query[4] = {kQueryCommand, kAddressAll, BYTE(input), 0};
    BYTE reply[2] = {};
    // The value is written only after the reply's second byte has repeated the query command, so a
    // failed call leaves the caller's variable unchanged.
    if (!m_pPort->SendPacket(4, query, FALSE, TRUE) || !m_pPort->ReadPacket(2, reply, FALSE, FALSE) ||
        reply[1] != kQueryCommand)
        return FALSE;
    value = reply[0];
    return TRUE;
}
