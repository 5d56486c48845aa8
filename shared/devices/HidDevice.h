// A HID device found by the beginning of its product string, read and written by reports through
// the installed HID backend. Initialised with a positive time-out it reads only what the device
// has already sent (the overlapped use), else a read waits for the next report.
#pragma once

#include "devices/BaseInterface.h"
#include "devices/HidBackend.h"
#include "devices/HidDeviceData.h"

#include <memory>

class CHidDevice : public CBaseInterface {
public:
    static constexpr int kMaxInterfaces = 20;

    CHidDevice() = default;
    ~CHidDevice() override { Close(); }

    void Init(CObject* settings, int timeout) override;
    BOOL Open() override;
    BOOL IsOpen() override { return m_pRead && m_pWrite; }
    BOOL Close() override;
    BOOL Read(DWORD len, BYTE* buf, DWORD* done) override;
    BOOL Write(DWORD len, BYTE* buf, DWORD* done) override;

    // Whether a device's product string begins with the wanted text (empty: every device), compared
    // on the low byte of each UTF-16 unit.
    static bool ProductMatches(const std::u16string& product, const CString& wanted);

private:
    std::unique_ptr<CHidDeviceData> m_pSettings;
    std::unique_ptr<IHidDevice> m_pRead;
    std::unique_ptr<IHidDevice> m_pWrite;
};
