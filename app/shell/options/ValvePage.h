// CValvePage: an options page with two valve buttons that test the valves of a gas set-up over
// their serial link (the relay box at 57600 Bd). Each button switches a list of valve numbers,
// all open or all closed, one packet each: 0x38 0xFF <valve> <1 open / 0 close> <byte sum>,
// acknowledged by the echo 0x38. The link opens with the page on its control port (none for port
// 0); the second valve is closed then, and both are closed when the page goes.
#pragma once

#include "ui/PropertyPage.h"

#include <memory>

class CRS232;

class CValvePage : public CPropertyPage {
public:
    static constexpr int kPacketSize = 5;
    static constexpr BYTE kPacketStart = 0x38;

    ~CValvePage() override;

    // The packet that switches 'valve'; its last byte is the sum of the others.
    static void BuildPacket(BYTE (&packet)[kPacketSize], int valve, int state);
    // One packet; TRUE when it was written and acknowledged; FALSE at once without a link.
    BOOL SwitchValve(int valve, int state);
    // One packet per number of the space-separated list, in its order (a word that is not a number
    // is valve 0); TRUE when every one was acknowledged. An empty list sends nothing.
    BOOL SwitchValves(const CString& valves, int state);
    bool HasLink() const { return m_pLink != nullptr; }
    bool IsValveOpen(int button) const { return m_valves[button].open; }

protected:
    CValvePage(UINT templateId, int button0, int button1);

    // The control port, the valve lists of the two buttons.
    void SetValveSetup(int port, const CString& valves0, const CString& valves1);
    // Opens the link (when there is none and the port is not 0) and closes the second valve; a
    // failure closes it again and shows messages 36002 and 36135.
    void OpenLink();
    void CloseLink();
    // The button's valves to the other state; on a failed packet the state and the caption stay
    // and message 36135 tells.
    void ToggleValve(int button);

    void OnDestroy();
    void OnButton0() { ToggleValve(0); }
    void OnButton1() { ToggleValve(1); }

private:
    struct Valve {
        int buttonId;
        CString numbers;
        bool open = false;
    };
    void ShowCaption(const Valve& valve);

    int m_nPort = 0;
    Valve m_valves[2];
    std::unique_ptr<CRS232> m_pLink;
};
