// CWinApp without its interface: the application's names, its profile in the settings store, and
// the start and end of the program as overridable steps. The message loop, idle processing and the
// pre-translation of input come from the interface layer, which installs them as hooks when it is
// loaded (ui/MessageLoop.cpp); without them Run ends at once. So this part needs no Qt, and a
// program still derives its application class from CWinApp itself. The application object is a
// command target: it is the last one that a command is routed to.
//
// With a registry key (SetRegistryKey) sections live under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>. Without one the framework
// would use an .ini file; this system has no .ini files, so the sections then live under
// HKEY_CURRENT_USER\Software\<profile name>\<section> in the same store, with the same types.
#pragma once

#include "core/Registry.h"
#include "core/String.h"
#include "core/Types.h"
#include "ui/CmdTarget.h" // no Qt: message maps only

#include <string>

class CCommandLineInfo;
class CDocument;
class CWnd;
struct tagMSG;

class CWinApp : public CCmdTarget {
public:
    // The application name defaults to the program's file name without extension.
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();
    // Runs the message loop until the program ends (WM_QUIT) and returns ExitInstance's code;
    // without an interface layer it ends at once with ExitInstance.
    virtual int Run();
    // Called when the loop has no messages; 'count' counts the calls since the last message.
    // Return TRUE for more idle time. The base updates the commands' interface and frees
    // temporary window objects.
    virtual BOOL OnIdle(LONG count);
    // Sees input before its window does; TRUE when it was handled here (accelerators, dialog keys).
    virtual BOOL PreTranslateMessage(tagMSG* msg);

    // The interface layer's part of the application, installed by that layer.
    struct InterfaceHooks {
        int (*run)(CWinApp& app);
        BOOL (*onIdle)(CWinApp& app, LONG count);
        BOOL (*preTranslateMessage)(CWinApp& app, tagMSG* msg);
        // Sends a message to the main window; 0 without one.
        LRESULT (*sendToMainWindow)(CWinApp& app, UINT message, WPARAM wParam, LPARAM lParam);
    };
    static void SetInterfaceHooks(const InterfaceHooks* hooks);

    // --- Command line and documents
    // The program's arguments (argv[0] the program), kept by AfxWinMain.
    static void SetCommandLine(int argc, const char* const* argv);
    // Parses the kept arguments into 'info' (CCommandLineInfo::ParseArguments).
    void ParseCommandLine(CCommandLineInfo& info);
    // Does what the command line asks: a new document (the ID_FILE_NEW command, when something
    // handles it), the named file opened, or opened and printed. FALSE ends the start: a file that
    // does not open, or a print, after which the program has done its work.
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // Opens a file from the command line, the recent-file list or a drop: by default in the
    // template that fits it best (CDocManager). Null when it did not open.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // The recent-file list of nMaxMRU entries (CDocManager::LoadStdProfileSettings).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void AddToRecentFileList(LPCTSTR lpszPathName);
    // The desktop's file types of the document templates (CDocManager::RegisterShellFileTypes).
    void RegisterShellFileTypes(BOOL bCompat = FALSE);
    // Opening by the desktop starts the program with the file on its command line; nothing more
    // is needed for a running program to be told.
    void EnableShellOpen() {}

    // The main window: when it is destroyed the message loop ends.
    CWnd* m_pMainWnd = nullptr;
    CWnd* GetMainWnd() const { return m_pMainWnd; }

    // Settings then live under HKEY_CURRENT_USER\Software\<key>\<application name>.
    void SetRegistryKey(LPCTSTR key);
    // The key from string resource 'id'.
    void SetRegistryKey(UINT id);

    // An integer stored as REG_DWORD; 'def' when the value is missing or of another type.
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
    // A text stored as REG_SZ (REG_EXPAND_SZ is read as it is); 'def' (or "") when missing or of another type.
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    // Bytes stored as REG_BINARY, in a block from new[] that the caller deletes with delete[].
    BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* bytes);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    // A null entry deletes the whole section, a null value deletes the entry.
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT bytes);

    // The application's key, created when missing; the caller closes it. Null when it cannot be made.
    HKEY GetAppRegistryKey();
    // The section's key below the application's key, created when missing; the caller closes it.
    HKEY GetSectionKey(LPCTSTR section);

    LPCTSTR m_pszAppName = nullptr;

protected:
    // The recent-file commands (ID_FILE_MRU_FILE1..16) and Exit.
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    void OnAppExit();
    DECLARE_MESSAGE_MAP()

public:
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

private:
    // Path of the application's key below HKEY_CURRENT_USER.
    std::string AppKeyPath() const;

    std::string m_appName, m_exeName, m_registryKey, m_profileName;
};

// The application object of the program, or null before it is made.
CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();
