// Dialog "Tombel" (132): how often Tombel asks Cardiax for its report, in seconds; "Never" is 0.
#pragma once

#include "ui/Dialog.h"

class CTombelPollingDlg : public CDialog {
public:
    static constexpr UINT MinSeconds = 32;
    static constexpr UINT MaxSeconds = 3600;

    explicit CTombelPollingDlg(UINT seconds, CWnd* parent = nullptr);

    // The period accepted with OK (the one given otherwise).
    UINT Seconds() const { return m_seconds; }
    // 1..31 become 32, above 3600 becomes 3600, 0 (never) stays.
    static UINT Clamp(UINT seconds);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    UINT m_seconds;
};
