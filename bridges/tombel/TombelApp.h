// Tombel: brings the Cardiax PC-ECG program's heart rate, intervals, axes and chosen wave values to
// Vamber. Vamber starts it with the argument "AutoClose", which lets Vamber's code 7 end it; a
// second copy activates the first and ends.
#pragma once

#include "TombelSettings.h"

#include "core/WinApp.h"

class CTombelApp : public CWinApp {
public:
    static constexpr const char* AutoCloseArgument = "AutoClose";

    CTombelApp();

    // Called by main before the program starts: the command line is exactly "AutoClose".
    void SetArguments(int argc, const char* const* argv);

    BOOL InitInstance() override;
    int ExitInstance() override;
    void LoadSettings() { m_settings.Load(); }
    void SaveSettings(const CRect& window) { m_settings.Save(window); }

    bool AutoClose() const { return m_autoClose; }

private:
    CTombelSettings m_settings;
    bool m_autoClose = false;
};
