// Pelvar's one window: hidden, of the class the SmartSoft program copies its data to. It reads the
// settings when it is created and writes them back when it is destroyed, which ends the program.
#pragma once

#include "PelvarSettings.h"
#include "SmartSoftRelay.h"

#include "ui/FrameWnd.h"

class CPelvarWnd : public CFrameWnd {
public:
    CPelvarWnd();

    // Creates the window, minimised and then hidden, with the icon, menu and accelerators of the
    // resources. FALSE when a window of 'className' already exists (another Pelvar runs).
    BOOL CreateMainWindow(const CString& className, const CString& title);

    const CPelvarSettings& Settings() const { return m_settings; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT MainWndProc(UINT message, WPARAM wParam, LPARAM lParam);

    CPelvarSettings m_settings;
    CSmartSoftRelay m_relay;
};
