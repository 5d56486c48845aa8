/*
 * Keeps the wanted on/off state as three group masks and writes it to the measuring card's output
 * ports. On and Off turn logical numbers into codes through the shared table, merge them into the
 * state and then, depending on the list end, call Update or UpdateEx. LoadConfig fills the table
 * from the registry. Since the port functions act on one active record, each access here selects
 * its record and puts the previous one back.
 */
#include "devices/PortControl.h"

#include "devices/KelmCom.h"

namespace {

// Card defaults: 0-7 the output port of record 1 (group 0 bits 8-15), 8-15 that of record 2
// (group 1 bits 8-15), 16-39 ports A, B, C of record 3 (group 2 bits 0-23), the rest unassigned.
struct CardDefaults {
    int codes[CPortControl::kCtrlCount];
    constexpr CardDefaults() : codes()
    {
        // Output 3 gives group 0 bit 11, output 12 group 1 bit 12, and output 20 group 2 bit 4.
        for (int i = 0; i < CPortControl::kCtrlCount; ++i)
            codes[i] = i < 8 ? (0 << 16) | (8 + i) : i < 16 ? (1 << 16) | i : i < 40 ? (2 << 16) | (i - 16) : -1;
    }
};
constexpr CardDefaults kCardDefaults;

// The output that must be on whenever an output of group 2 is: the supply valve of that port.
constexpr int kGroup2Supply = 23;

} // namespace

int CPortControl::m_nCtrl[CPortControl::kCtrlCount];
CString CPortControl::m_strConfigLoadResult = "NL";

CPortControl::CPortControl() : CPortControl("Software\\Kelm\\Control Config")
{
    // In a constructor the virtual call reaches this class's own version, so a derived class has
    // to call InitConfig from its own constructor.
    InitConfig(false);
}

CPortControl::CPortControl(const char* registryKey) : m_strRegKey(registryKey)
{
}

void CPortControl::On(int ctrl, ...)
{
    va_list rest;
    va_start(rest, ctrl);
    Switch(true, ctrl, rest);
    va_end(rest);
}

void CPortControl::Off(int ctrl, ...)
{
    va_list rest;
    va_start(rest, ctrl);
    Switch(false, ctrl, rest);
    va_end(rest);
}

void CPortControl::Switch(bool on, int first, va_list rest)
{
    for (long& mask : m_nWorkMask)
        mask = 0;
    int ctrl = first;
    while (IsCtrlIndexValid(ctrl)) {
        if (int code = UsableCode(ctrl); code != -1)
            AddCtrl(m_nWorkMask, code);
        ctrl = va_arg(rest, int);
    }
    for (int g = 0; g < 3; ++g)
        m_nMask[g] = on ? (m_nMask[g] | m_nWorkMask[g]) : (m_nMask[g] & ~m_nWorkMask[g]);
    if (ctrl == kApplyAll) {
        Update(FALSE);
    } else if (ctrl == kApplyListed) {
        // The work mask goes in rather than the state, so outputs that are not listed keep their
        // level.
        UpdateEx(m_nWorkMask, on ? 0 : 1);
        if (on) // what the device added (a supply output) is on as well
            for (int g = 0; g < 3; ++g)
                m_nMask[g] |= m_nWorkMask[g];
    }
}

void CPortControl::OnAll(int end)
{
    for (int ctrl = 0; ctrl < kCtrlCount; ++ctrl)
        if (int code = UsableCode(ctrl); code != -1)
            AddCtrl(m_nMask, code);
    if (end == kApplyAll)
        Update(FALSE);
}

void CPortControl::OffAll(int end)
{
    for (long& mask : m_nMask)
        mask = 0;
    if (end == kApplyAll)
        Update(FALSE);
}

bool CPortControl::IsOn(int ctrl) const
{
    int code = IsCtrlIndexValid(ctrl) ? UsableCode(ctrl) : -1;
    if (code == -1)
        return false;
    int group, bit;
    SplitCtrl(code, group, bit);
    return (m_nMask[group] >> bit) & 1;
}

bool CPortControl::IsAnyOn() const
{
    return m_nMask[0] || m_nMask[1] || m_nMask[2];
}

void CPortControl::AddCtrl(long* masks, int code)
{
    // Code 0x1000A sets bit 10 (0x400) in masks[1]. Codes must have passed UsableCode, since -1
    // would index outside the masks.
    masks[code >> 16] |= long(1UL << (code & 31));
}

void CPortControl::SplitCtrl(int code, int& group, int& bit)
{
    group = code >> 16;
    bit = code & 0xFFFF;
}

int CPortControl::UsableCode(int ctrl) const
{
    int code = m_nCtrl[ctrl];
    return !IsCtrlNull(code) && IsCtrlValid(code) ? code : -1;
}

BOOL CPortControl::IsCtrlValid(int code) const
{
    if (code < 0)
        return FALSE;
    int group, bit;
    SplitCtrl(code, group, bit);
    if (group == 0 || group == 1)
        return bit >= 8 && bit <= 15;
    return group == 2 && bit <= 23;
}

void CPortControl::SetDefaults(bool force, const int* defaults)
{
    // After LoadConfig has run the result is no longer "NL", so objects built later do not
    // overwrite the loaded table.
    if (!force && m_strConfigLoadResult != GetConfigNotLoadedStr())
        return;
    for (int i = 0; i < kCtrlCount; ++i)
        m_nCtrl[i] = defaults[i];
}

void CPortControl::InitConfig(bool force)
{
    SetDefaults(force, kCardDefaults.codes);
}

bool CPortControl::QueryCtrl(HKEY key, const char* name, int& code)
{
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    int read = int(value);
    if (!IsCtrlNull(read) && !IsCtrlValid(read))
        return false;
    code = read;
    return true;
}

CString CPortControl::LoadConfig()
{
    // InitConfig runs first because the loop may stop early: entries from the failing value
    // onwards keep what they held before the loop.
    InitConfig(true);
    m_strConfigLoadResult.Empty();
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, m_strRegKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return m_strConfigLoadResult;
    for (int i = 0; i < kCtrlCount; ++i) {
        CString name;
        name.Format("Ctrl %02d", i);
        DWORD size = 0;
        bool stop;
        // A missing value is created from the current table entry, so a first run writes the table
        // out.
        if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) == ERROR_FILE_NOT_FOUND) {
            DWORD value = DWORD(m_nCtrl[i]);
            stop = RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
                   ERROR_SUCCESS;
        } else {
            stop = !QueryCtrl(key, name, m_nCtrl[i]);
        }
        if (stop) {
            m_strConfigLoadResult = name;
            break;
        }
    }
    RegCloseKey(key);
    return m_strConfigLoadResult;
}

BOOL CPortControl::IsStateOn(int input, int)
{
    if (input < 0 || input > 2)
        return FALSE;
    WORD previous = KelmComSwitchPort(2);
    // Inputs 0 to 2 are bits 5 to 7 of port C of record 2.
    BOOL on = (KelmComInput() >> (5 + input)) & 1;
    KelmComSwitchPort(previous);
    return on;
}

void CPortControl::Update(int)
{
    UpdateEx(m_nMask, 2);
}

void CPortControl::UpdateEx(long* masks, int mode)
{
    // The supply is added to the caller's own mask, which is how On and Update get it into the
    // state. Mode 1 adds nothing, so switching off another output of the group leaves the supply
    // on.
    if ((mode == 0 || mode == 2) && masks[2] != 0)
        if (int code = UsableCode(kGroup2Supply); code != -1)
            AddCtrl(masks, code);
    WORD previous = KelmComSwitchPort(1);
    // Codes of groups 0 and 1 use bits 8 to 15, so the shift brings bit 11 to port bit 3.
    KelmComOutput(BYTE(masks[0] >> 8), BYTE(mode));
    KelmComSwitchPort(2);
    KelmComOutput(BYTE(masks[1] >> 8), BYTE(mode));
    KelmComSwitchPort(3);
    KelmComOutputABC(masks[2], BYTE(mode));
    KelmComSwitchPort(previous);
}
