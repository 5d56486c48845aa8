// Quenor: passes the events of the ECG system's event broker to Vamber. Ends with 1 when the
// broker cannot be reached, else with 0 when its form closes.
#pragma once

#include "core/WinApp.h"

class CQuenorApp : public CWinApp {
public:
    CQuenorApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    bool m_noBroker = false;
};
