// Pelvar: stands between the SmartSoft ECG program and Vamber. One hidden window receives the data
// that SmartSoft copies to it and relays them to Vamber; a second copy ends at once.
#pragma once

#include "core/WinApp.h"

class CPelvarApp : public CWinApp {
public:
    CPelvarApp();

    BOOL InitInstance() override;
    // The exit code is the quit message's (0 also when a second copy ends at once).
    int ExitInstance() override;
};
