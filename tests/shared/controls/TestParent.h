// A top-level window for the control tests: it records the notifications its controls send.
#pragma once

#include "ui/Wnd.h"

#include <string>
#include <vector>

class TestParent : public CWnd {
public:
    // Every WM_COMMAND as "<id> <code>".
    std::vector<std::string> commands;

    void CreateVisible(int width = 400, int height = 300)
    {
        CreateEx(0, "TolmarTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, width, height),
                 nullptr, 0);
    }
    int Count(int id, int code) const
    {
        int n = 0;
        for (const std::string& c : commands)
            n += c == std::to_string(id) + " " + std::to_string(code);
        return n;
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        return CWnd::OnCommand(wParam, lParam);
    }
};
