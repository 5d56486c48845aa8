/*
 * Owns the serial port and sends one switching command at a time under the lock. A port is stored
 * only once it has opened, and SetValve empties the input first, so that an old byte is not taken
 * for the answer.
 */
#include "documents/StabilControlPort.h"

#include "core/Clock.h"
#include "devices/ComCtrlPort.h"

CStabilControlPort::CStabilControlPort() = default;

CStabilControlPort::~CStabilControlPort()
{
    Close();
}

BOOL CStabilControlPort::Open(int port)
{
    Close();
    auto box = std::make_unique<CComCtrlPort>();
    if (!box->Open(port, kBaud, kReadTimeoutMs))
        return FALSE;
    {
        // The lock ends with this block because SetValve and Close take it themselves, and one
        // thread must not lock a std::mutex twice.
        std::lock_guard guard(m_lock);
        m_pPort = std::move(box);
        m_nFailures = 0;
    }
    if (!SetValve(LINE_AIR, false)) {
        Close();
        return FALSE;
    }
    return TRUE;
}

void CStabilControlPort::Close()
{
    std::lock_guard guard(m_lock);
    if (m_pPort)
        m_pPort->Close();
    m_pPort.reset();
}

BOOL CStabilControlPort::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_pPort != nullptr;
}

// Needs the lock held and a port present. The short timeouts let the loop end soon after the last
// waiting byte.
void CStabilControlPort::Drain()
{
    CRS232* port = m_pPort->GetPort();
    port->SetTimeouts(0, 0, 5, 0, 5);
    BYTE byte = 0;
    DWORD got = 0;
    while (port->Read(1, &byte, &got) && got == 1) {
    }
    port->SetDefaultTimeouts();
}

BOOL CStabilControlPort::SetValve(int line, bool on)
{
    std::lock_guard guard(m_lock);
    if (!m_pPort)
        return FALSE;
    Drain();
    Sleep(kSettleMs);
    const BOOL done = m_pPort->SetConfig(line, on ? CComCtrlPort::kStateOn : CComCtrlPort::kStateOff);
    m_nFailures = done ? 0 : m_nFailures + 1;
    return done;
}
