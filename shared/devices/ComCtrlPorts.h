// The relay boxes of a set-up: up to two slots, each with its COM port number and whether it shares
// the port of another device.
#pragma once

#include "core/Array.h"
#include "devices/ComCtrlPort.h"

class CComCtrlPorts : public CObArray {
public:
    static constexpr int kSlots = 2;
    static constexpr DWORD kBaud = 57600;
    static constexpr int kReadTimeout = 30;

    CComCtrlPorts();
    ~CComCtrlPorts() override;

    // Destroys the boxes and creates box i for each set bit i (0 and 1) of mask.
    int Configure(int mask);
    // Returns the slot count.
    int SetComPort(int slot, int port, int shared);
    // Opens every present box that has a port of its own; FALSE at the first failure.
    int Initialize();
    int Attach(int slot, CRS232* port);
    int Detach(int slot);
    CComCtrlPort* GetPort(int slot) const;
    void RemovePorts();
    // Switches output 0 to 15 of a box, trying twice.
    int SetConfig(int slot, int output, int state);
    int GetConfig(int slot, int input, BYTE& value);

private:
    CByteArray m_nComPorts;
    CByteArray m_nShared;
};
