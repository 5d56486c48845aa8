/*
 * Switches the valves behind two page buttons over a serial link. A button press reaches
 * ToggleValve, which sends the button's list through SwitchValves and SwitchValve as one packet
 * per valve. OpenLink and CloseLink own the port, and both leave it closed and released when
 * opening fails or the page goes.
 */
#include "shell/options/ValvePage.h"

#include "../../../resources/Vamber/resource.h"

#include "devices/RS232.h"
#include "ui/MessageBox.h"
#include "utilities/StringList.h"

#include <cstdlib>

namespace {
constexpr DWORD kBaud = 57600;
constexpr int kValveCaptionClosed = 0, kValveCaptionOpen = 1;
} // namespace

CValvePage::CValvePage(UINT templateId, int button0, int button1) : CPropertyPage(templateId)
{
    m_valves[0].buttonId = button0;
    m_valves[1].buttonId = button1;
}

// Defined here, where CRS232 is a complete type, as the unique_ptr needs to delete it. After
// OnDestroy there is no link left and the call does nothing.
CValvePage::~CValvePage() { CloseLink(); }

void CValvePage::SetValveSetup(int port, const CString& valves0, const CString& valves1)
{
    m_nPort = port;
    m_valves[0].numbers = valves0;
    m_valves[1].numbers = valves1;
}

void CValvePage::BuildPacket(BYTE (&packet)[kPacketSize], int valve, int state)
{
    packet[0] = kPacketStart;
    packet[1] = 0xFF;
    packet[2] = BYTE(valve);
    packet[3] = state ? 1 : 0;
    // The sum keeps its low byte: opening valve 3 gives 0x38 + 0xFF + 0x03 + 0x01 = 0x13B, sent as
    // 0x3B.
    packet[4] = BYTE(packet[0] + packet[1] + packet[2] + packet[3]);
}

BOOL CValvePage::SwitchValve(int valve, int state)
{
    if (!m_pLink)
        return FALSE;
    BYTE packet[kPacketSize];
    BuildPacket(packet, valve, state);
    return m_pLink->SendPacket(kPacketSize, packet, TRUE, TRUE);
}

BOOL CValvePage::SwitchValves(const CString& valves, int state)
{
    BOOL all = TRUE;
    int at = 0;
    while (at < valves.GetLength()) {
        int end = valves.Find(' ', at);
        if (end < 0)
            end = valves.GetLength();
        // Two spaces in a row give an empty word, which is skipped. A failed valve does not stop
        // the loop, so the rest of the list is still switched.
        if (end > at && !SwitchValve(std::atoi(valves.Mid(at, end - at)), state))
            all = FALSE;
        at = end + 1;
    }
    return all;
}

void CValvePage::OpenLink()
{
    if (m_pLink || m_nPort == 0)
        return;
    // The member is set before the port is opened because SwitchValves sends through it. The
    // checks run in order and stop at the first failure; an empty valve list counts as success.
    m_pLink = std::make_unique<CRS232>();
    const bool ready = m_pLink->Open(m_nPort, kBaud) && m_pLink->SetTimeouts(0, 0, 40, 0, 20) == CRS232::ErrNone &&
                       SwitchValves(m_valves[1].numbers, 0);
    if (ready)
        return;
    m_pLink->Close();
    m_pLink.reset();
    AfxMessageBox(IDS_PORT_INIT_FAILED);
    AfxMessageBox(IDS_STABILISATION_COMM_ERROR);
}

void CValvePage::CloseLink()
{
    if (!m_pLink)
        return;
    // Nothing may stay open once nobody watches it.
    SwitchValves(m_valves[0].numbers, 0);
    SwitchValves(m_valves[1].numbers, 0);
    m_pLink->Close();
    m_pLink.reset();
}

void CValvePage::ToggleValve(int button)
{
    Valve& valve = m_valves[button];
    const bool open = !valve.open;
    // Without a link nothing is sent, yet the state and the caption still change.
    if (m_pLink && !SwitchValves(valve.numbers, open)) {
        // Nothing changed at the box: the button keeps its state and caption.
        AfxMessageBox(IDS_STABILISATION_COMM_ERROR);
        return;
    }
    valve.open = open;
    ShowCaption(valve);
}

void CValvePage::ShowCaption(const Valve& valve)
{
    SetDlgItemText(valve.buttonId, LoadListItem(IDS_VALVE_CAPTIONS, valve.open ? kValveCaptionOpen : kValveCaptionClosed));
}

void CValvePage::OnDestroy()
{
    CloseLink();
    CPropertyPage::OnDestroy();
}
