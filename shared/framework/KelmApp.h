// CKelmApp: the application base of the maker's programs that use the shared library. It owns the
// one reference-equation engine and the one test-template map of the program (made in InitInstance,
// destroyed in ExitInstance); library code reaches them through KelmGetApp. It also finds and
// starts the maker's spirometry program.
#pragma once

#include "core/WinApp.h"
#include "ipc/Messages.h"

class CPredict;
class CTestTemplateMap;

class CKelmApp : public CWinApp {
public:
    ~CKelmApp() override;

    // Makes the engine and the map and registers "BrevanShellMsg"; FALSE when any of them failed
    // (the program then ends its start). Settings live under the maker's registry key from here on.
    BOOL InitInstance() override;
    // Destroys the map (storing every parameter choice) and the engine.
    int ExitInstance() override;

    // Null before the start or when it could not be made.
    CPredict* GetPredict() const { return m_pPredict; }
    CTestTemplateMap* GetTestTemplateMap() const { return m_pTestTemplateMap; }
    UINT GetAppType() const { return m_nAppType; }
    // The registered window message "BrevanShellMsg" of the spirometry program; 0 before the start.
    UINT GetShellMessage() const { return m_nShellMessage; }
    int IsBrevanShellMsg(UINT msg) const { return m_nShellMessage != 0 && msg == m_nShellMessage; }

    // The spirometry program's main window: a visible, enabled top-level window of the configured
    // spirometry program that answers "BrevanShellMsg" with its own handle. Null when none runs.
    HWND IsBrevanRunning();
    // Brings the running spirometry program to the front, or starts it; 1 on success.
    int RunBrevan();
    // The spirometry program (an absolute path of the system), from the setting "Brevan Program" of
    // the common section "Programs"; "C:\Kelm\Brevan.exe" by default.
    CString GetBrevanPath();

    // The maker's registry key: every program of the maker keeps its settings below it.
    static constexpr const char* RegistryKey = "KELM";

protected:
    // The application name comes from the framework's defaults unless given.
    explicit CKelmApp(LPCTSTR appName = nullptr);

    // The kind of application (1 for the main program); it picks the test templates. Set before
    // InitInstance.
    void SetAppType(UINT kind) { m_nAppType = kind; }

private:
    void DestroySharedObjects();

    CPredict* m_pPredict = nullptr;
    CTestTemplateMap* m_pTestTemplateMap = nullptr;
    UINT m_nShellMessage = 0;
    UINT m_nAppType = 0;
    // The spirometry program we started (its window is trusted by process id).
    DWORD m_brevanProcessId = 0;
};

// The application object when it is a CKelmApp, else null.
CKelmApp* KelmGetApp();
