// One relay box of 16 outputs on a serial port: either on a port of its own (five-byte commands
// with a checksum) or attached to the port of another device (one-byte commands).
#pragma once

#include "devices/RS232.h"

class CComCtrlPort : public CObject {
public:
    static constexpr BYTE kStateOn = 1;
    static constexpr BYTE kStateOff = 2;

    explicit CComCtrlPort(WORD number = 0) : m_nNumber(number) {}
    ~CComCtrlPort() override;

    // Opens a port of its own; shows the serial error and returns FALSE when that fails.
    int Open(int port, DWORD baud, int readTimeout);
    // Shares another device's port; FALSE when the box already has one.
    int Attach(CRS232* port);
    // Forgets the port without closing it.
    int Detach();
    void Close();
    CRS232* GetPort() const { return m_pPort; }
    bool IsAttached() const { return m_bAttached; }

    // Switches 'output' to 'state' (1 on, 2 off); TRUE when the box acknowledged.
    int SetConfig(int output, BYTE state);
    // Asks for input 'input'; TRUE with its value when the box answered.
    int GetConfig(int input, BYTE& value);

private:
    WORD m_nNumber;
    CRS232* m_pPort = nullptr;
    bool m_bAttached = false;
};
