/*
 * Turns the output masks kept by the base class into on and off commands for two relay boxes.
 * Update compares the wanted masks with those of its previous call and hands the differences to
 * UpdateEx, which walks the boxes and sets the affected outputs. The ports must be handed over
 * through SetPorts first; until then HasDevValid fails and UpdateEx returns at once.
 */
#include "devices/ComPortControl.h"

namespace {

// Relay-box defaults: 0-15 box 0, 16-31 box 1, the rest unassigned.
struct BoxDefaults {
    int codes[CPortControl::kCtrlCount];
    constexpr BoxDefaults() : codes()
    {
        // Output 20 becomes (1 << 16) | 4, which is box 1 bit 4; output 40 becomes -1.
        for (int i = 0; i < CPortControl::kCtrlCount; ++i)
            codes[i] = i < 16 ? i : i < 32 ? (1 << 16) | (i - 16) : -1;
    }
};
constexpr BoxDefaults kBoxDefaults;

constexpr int kOutputsPerBox = 16;

} // namespace

CComPortControl::CComPortControl() : CPortControl("Software\\Kelm\\Com Control Config")
{
    InitConfig(false);
}

CComPortControl::CComPortControl(CComCtrlPorts* ports) : CComPortControl()
{
    SetPorts(ports);
}

void CComPortControl::SetPorts(CComCtrlPorts* ports)
{
    m_pPorts = ports;
    m_bPortsSet = true;
}

void CComPortControl::DetachAllPorts()
{
    if (!m_nCommonPortMode || !m_pPorts)
        return;
    for (int box = 0; box < CComCtrlPorts::kSlots; ++box)
        m_pPorts->Detach(box);
    m_bPortsSet = false;
}

BOOL CComPortControl::HasDevValid()
{
    return m_bPortsSet && m_pPorts && (m_pPorts->GetPort(0) || m_pPorts->GetPort(1));
}

BOOL CComPortControl::IsCtrlValid(int code) const
{
    if (code < 0)
        return FALSE;
    int group, bit;
    SplitCtrl(code, group, bit);
    return (group == 0 || group == 1) && bit < kOutputsPerBox;
}

void CComPortControl::InitConfig(bool force)
{
    // In common-port mode even a forced call leaves the shared table as it is.
    if (!m_nCommonPortMode)
        SetDefaults(force, kBoxDefaults.codes);
}

BOOL CComPortControl::IsStateOn(int input, int box)
{
    BYTE value = 0xFF;
    if (input < 0 || input > 2 || !m_pPorts || !m_pPorts->GetConfig(box, input, value))
        return FALSE;
    return value == 0;
}

void CComPortControl::Update(int bAll)
{
    long switchedOn[3] = {}, switchedOff[3] = {};
    for (int g = 0; g < 2; ++g) {
        // With last mask 0x3 and new mask 0x6, bit 2 is switched on and bit 0 off; bit 1 is not
        // sent.
        switchedOn[g] = m_nMask[g] & ~m_nLastMask[g] & 0xFFFF;
        switchedOff[g] = ~m_nMask[g] & m_nLastMask[g] & 0xFFFF;
    }
    UpdateEx(switchedOn, 0);
    UpdateEx(switchedOff, 1);
    if (bAll)
        UpdateEx(m_nMask, 2);
    m_nLastMask[0] = m_nMask[0];
    m_nLastMask[1] = m_nMask[1];
}

void CComPortControl::UpdateEx(long* masks, int mode)
{
    if (!HasDevValid())
        return;
    for (int box = 0; box < CComCtrlPorts::kSlots; ++box) {
        if ((box == 1 && m_nCommonPortMode) || !m_pPorts->GetPort(box))
            continue;
        for (int bit = 0; bit < kOutputsPerBox; ++bit) {
            // Mode 2 writes set and clear bits alike; modes 0 and 1 leave outputs with clear bits
            // untouched.
            const bool set = (masks[box] >> bit) & 1;
            if (mode == 2)
                m_pPorts->SetConfig(box, bit, set ? CComCtrlPort::kStateOn : CComCtrlPort::kStateOff);
            else if (set)
                m_pPorts->SetConfig(box, bit, mode == 0 ? CComCtrlPort::kStateOn : CComCtrlPort::kStateOff);
        }
    }
}
