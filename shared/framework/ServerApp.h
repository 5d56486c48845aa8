// CServerApp: starts the maker's oximetry program as a server of one window of ours and closes it
// again. The program announces its window to that window with WM_OXIMETRY_SERVER (wParam: its
// window), whose handler passes it to SetServerHwnd, and then sends its readings with
// WM_OXIMETRY_VALUE.
#pragma once

#include "core/Handle.h"
#include "core/Object.h"
#include "core/String.h"
#include "ipc/Messages.h"

// The oximetry program's announcement of its window (wParam) to the window it serves.
constexpr UINT WM_OXIMETRY_SERVER = WM_USER + 257;
// A reading: wParam OximetryHeartRate (1/min) or OximetrySpO2 (%), lParam the value in tenths.
constexpr UINT WM_OXIMETRY_VALUE = WM_USER + 258;
enum { OximetryHeartRate = 1, OximetrySpO2 = 2 };

class CServerApp : public CObject {
public:
    enum { Oximetry = 1 };

    CServerApp();
    // Closes the server.
    ~CServerApp() override;

    // Starts 'program' with "/mpServer <notifyWindow> /mpParams <params>" in show state
    // 'showCommand'; 1 when it became ready for input within 2000 ms. Once per object: a second
    // call gives 0 and starts nothing.
    int OpenServer(int program, HWND notifyWindow, int params, int showCommand);
    // Closes the server's window and ends the program we started (killing it when it does not
    // end in time).
    void TerminateServer();
    // Takes 'hwnd' as the server's window only when it is a window of the program this object
    // started; 1 when taken.
    int SetServerHwnd(HWND hwnd);
    HWND GetServerHwnd() const { return m_hServer; }
    // The folder of the maker's programs ("C:\Kelm\" until set); taken only when it exists.
    void SetServerPath(CString folder);

protected:
    CString GetAppPath(int program) const;

private:
    HANDLE m_hProcess = nullptr;
    DWORD m_processId = 0;
    bool m_started = false;
    HWND m_hServer = nullptr;
    CString m_folder = "C:\\Kelm\\";
};
