/*
 * Holds relay boxes by slot and forwards attach, switch and query calls to them, returning FALSE
 * for an empty or out-of-range slot. Configure creates the boxes and SetComPort stores their port
 * numbers and sharing flags; Initialize relies on both, so it comes after them. It passes over
 * shared boxes, which get their port through Attach.
 */
#include "devices/ComCtrlPorts.h"

CComCtrlPorts::CComCtrlPorts()
{
    SetSize(kSlots);
    m_nComPorts.SetSize(kSlots);
    m_nShared.SetSize(kSlots);
}

CComCtrlPorts::~CComCtrlPorts()
{
    RemovePorts();
}

void CComCtrlPorts::RemovePorts()
{
    // CObArray does not delete the objects it points to, so that is done here. The slots are set
    // to null rather than removed, which keeps the array's size for Configure to fill again.
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        delete GetAt(i);
        SetAt(i, nullptr);
    }
}

int CComCtrlPorts::Configure(int mask)
{
    RemovePorts();
    // Mask 2 leaves slot 0 null and puts a box in slot 1.
    for (int i = 0; i < kSlots; ++i)
        if (mask & (1 << i))
            SetAt(i, new CComCtrlPort(WORD(i)));
    return TRUE;
}

int CComCtrlPorts::SetComPort(int slot, int port, int shared)
{
    // A negative slot stores nothing, so such a call only asks for the count.
    if (slot >= 0) {
        m_nComPorts.SetAtGrow(slot, BYTE(port));
        m_nShared.SetAtGrow(slot, BYTE(shared ? 1 : 0));
    }
    return int(m_nComPorts.GetSize());
}

int CComCtrlPorts::Initialize()
{
    for (int i = 0; i < kSlots; ++i) {
        CComCtrlPort* box = GetPort(i);
        if (box && !m_nShared[i] && !box->Open(m_nComPorts[i], kBaud, kReadTimeout))
            return FALSE;
    }
    return TRUE;
}

CComCtrlPort* CComCtrlPorts::GetPort(int slot) const
{
    if (slot < 0 || slot >= GetSize())
        return nullptr;
    return static_cast<CComCtrlPort*>(GetAt(slot));
}

int CComCtrlPorts::Attach(int slot, CRS232* port)
{
    CComCtrlPort* box = GetPort(slot);
    return box && box->Attach(port);
}

int CComCtrlPorts::Detach(int slot)
{
    CComCtrlPort* box = GetPort(slot);
    return box && box->Detach();
}

int CComCtrlPorts::SetConfig(int slot, int output, int state)
{
    CComCtrlPort* box = GetPort(slot);
    if (!box || output < 0 || output > 15)
        return FALSE;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (box->SetConfig(output, BYTE(state)))
            return TRUE;
    return FALSE;
}

int CComCtrlPorts::GetConfig(int slot, int input, BYTE& value)
{
    CComCtrlPort* box = GetPort(slot);
    return box && box->GetConfig(input, value);
}
