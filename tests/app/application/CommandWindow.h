// A window standing for the main window in dialog tests: it keeps the ids of the commands that
// reach it (sent or posted) instead of running them.
#pragma once

#include "ui/Wnd.h"
#include "ui/WinMessages.h"

#include <vector>

class CommandWindow : public CWnd {
public:
    std::vector<UINT> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            commands.push_back(LOWORD(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
