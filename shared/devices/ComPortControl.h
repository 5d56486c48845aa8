// The logical control outputs realised by up to two relay boxes of 16 outputs each: group g of an
// output code is box g. The boxes remember their outputs, so only changes are sent.
#pragma once

#include "devices/ComCtrlPorts.h"
#include "devices/PortControl.h"

class CComPortControl : public CPortControl {
public:
    CComPortControl();
    explicit CComPortControl(CComCtrlPorts* ports);

    void SetPorts(CComCtrlPorts* ports);
    // In common-port mode the boxes share the port of another device and only box 0 is driven.
    void SetCommonPortMode(int mode) { m_nCommonPortMode = mode; }
    void DetachAllPorts();

    BOOL IsStateOn(int input, int box) override;
    void Update(int bAll) override;
    BOOL HasDevValid() override;
    void UpdateEx(long* masks, int mode) override;
    BOOL IsCtrlValid(int code) const override;
    void InitConfig(bool force) override;

private:
    CComCtrlPorts* m_pPorts = nullptr;
    long m_nLastMask[2] = {};
    int m_nCommonPortMode = 0;
    bool m_bPortsSet = false;
};
