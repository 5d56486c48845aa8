// Relays the data that the SmartSoft ECG program copies to Pelvar's window as the registered
// message "Zolk_SmartSoft_Import" to every top-level window; on a patient datum it writes the
// patient file and starts the configured program with "-SmartSoft".
#pragma once

#include "PelvarSettings.h"

#include "ipc/Messages.h"

#include <sys/types.h>

class CSmartSoftRelay {
public:
    explicit CSmartSoftRelay(const CPelvarSettings& settings);

    // One WM_COPYDATA from the program 'sender'. A datum from a program that is not permitted, or
    // shorter than its layout, changes nothing.
    void OnCopyData(const COPYDATASTRUCT& data, pid_t sender);

private:
    void Post(WPARAM code, LPARAM value) const;
    void OnPatient(const BYTE* data, size_t size);
    // Starts the program of the settings; the shell's result (above 32 when started).
    INT_PTR StartProgram() const;

    const CPelvarSettings& m_settings;
    UINT m_message;
};
