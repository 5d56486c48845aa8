/*
 * Keeps the current application object, its names, its settings and its command line, and passes
 * document work on to the document manager. The constructor registers the object for AfxGetApp;
 * Run, OnIdle and PreTranslateMessage forward to the installed hooks and have plain fallbacks
 * without them. Settings calls open the section's key below the application's key, use it and
 * close it again, so no registry handle is kept between calls. SetCommandLine has to come before
 * ParseCommandLine, and SetRegistryKey before the settings calls that are to use its path.
 */
#include "core/WinApp.h"

#include "core/CommandLineInfo.h"
#include "core/WinStyles.h"
#include "ipc/Messages.h"
#include "ui/DocManager.h" // no Qt: templates, documents and the recent-file list
#include "ui/RecentFileList.h"

#include <vector>

#include <climits>
#include <memory>
#include <cstring>
#include <unistd.h>

namespace {

CWinApp* g_app = nullptr;
// Copies of the arguments, so the caller's argv need not outlive SetCommandLine.
std::vector<std::string> g_arguments;
// Only the pointer is kept, so the hook table must live as long as the application uses it. Null
// means that no interface layer is installed.
const CWinApp::InterfaceHooks* g_hooks = nullptr;

std::string ProgramName()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the text is built from the returned length. A failed
    // call falls back to "program".
    std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string("program");
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole text.
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // Only the last extension is cut: "tool.v2.bin" becomes "tool.v2". A leading dot is part of
    // the name, so ".tool" stays as it is.
    return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// Runs 'use' on the section's key and closes it; FALSE when the key cannot be had.
template <typename Use>
BOOL WithSection(CWinApp& app, LPCTSTR section, Use use)
{
    HKEY key = app.GetSectionKey(section);
    if (!key)
        return FALSE;
    // The key is closed right after this call, so 'use' must neither close it nor keep it.
    BOOL ok = use(key);
    RegCloseKey(key);
    return ok;
}

} // namespace

CWinApp::CWinApp(LPCTSTR appName)
{
    // The order matters: the program name is the fallback for the application name, which in turn
    // seeds the profile name. The public pointers refer to these member strings, so a string that
    // is assigned again needs its pointer set again.
    m_exeName = ProgramName();
    m_appName = appName && *appName ? appName : m_exeName;
    m_profileName = m_appName;
    m_pszExeName = m_exeName.c_str();
    m_pszAppName = m_appName.c_str();
    m_pszProfileName = m_profileName.c_str();
    g_app = this;
}

CWinApp::~CWinApp()
{
    // An object constructed later may have taken the slot, and destroying an older one must not
    // clear it.
    if (g_app == this)
        g_app = nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance()
{
    // The recent-file list lasts to the next start.
    AfxGetDocManager()->SaveStdProfileSettings();
    return 0;
}
int CWinApp::Run() { return g_hooks ? g_hooks->run(*this) : ExitInstance(); }
BOOL CWinApp::OnIdle(LONG count) { return g_hooks ? g_hooks->onIdle(*this, count) : FALSE; }
BOOL CWinApp::PreTranslateMessage(tagMSG* msg) { return g_hooks ? g_hooks->preTranslateMessage(*this, msg) : FALSE; }
void CWinApp::SetInterfaceHooks(const InterfaceHooks* hooks) { g_hooks = hooks; }

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    // Null is stored as an empty key, which AppKeyPath treats as having no key level.
    m_registryKey = key ? key : "";
    m_pszRegistryKey = m_registryKey.c_str();
    // Starts again from the public m_pszAppName, which a program may have pointed at another name.
    // A profile name set before this call is replaced.
    m_profileName = m_pszAppName ? m_pszAppName : m_appName;
    m_pszProfileName = m_profileName.c_str();
}

void CWinApp::SetRegistryKey(UINT id)
{
    CString key;
    key.LoadString(id);
    SetRegistryKey(key.GetString());
}

std::string CWinApp::AppKeyPath() const
{
    // With key "MyKey" and profile "MyApp" the result is Software\MyKey\MyApp, and without a key
    // it is Software\MyApp. The public pointers are read on each call, so changing one moves later
    // settings calls to another place.
    std::string path = "Software\\";
    if (m_pszRegistryKey && *m_pszRegistryKey)
        path += std::string(m_pszRegistryKey) + "\\";
    return path + (m_pszProfileName ? m_pszProfileName : "");
}

HKEY CWinApp::GetAppRegistryKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opens the key or creates it when missing, so even reading a setting can create the path.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, AppKeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCTSTR section)
{
    if (!section)
        return nullptr;
    HKEY app = GetAppRegistryKey();
    if (!app)
        return nullptr;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG rc = RegCreateKeyEx(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                             &disposition);
    // The application's key was needed only to reach the section. It is closed before the result
    // is checked, so success and failure both release it.
    RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def)
{
    // A negative default passes through unsigned: -1 is returned as 4294967295 and becomes -1
    // again when the caller converts it to int.
    DWORD value = DWORD(def);
    WithSection(*this, section, [&](HKEY key) {
        DWORD type = 0, stored = 0, size = sizeof stored;
        if (RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&stored), &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof stored)
            value = stored;
        // The result is not used here; whatever goes wrong, 'value' simply keeps the default.
        return TRUE;
    });
    return value;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def)
{
    CString value(def ? def : "");
    WithSection(*this, section, [&](HKEY key) {
        DWORD type = 0, size = 0;
        // The first query passes no buffer and asks only for type and size; the second fetches the
        // bytes.
        if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return FALSE;
        std::string buffer(size, '\0');
        if (RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) != ERROR_SUCCESS)
            return FALSE;
        // The second query sets size to the bytes it delivered, so the buffer is cut to that
        // length before the text is taken from it.
        buffer.resize(size);
        // The text ends at its terminating zero.
        value = CString(buffer.substr(0, buffer.find('\0')));
        return TRUE;
    });
    return value;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    return WithSection(*this, section, [&](HKEY key) {
        DWORD type = 0, size = 0;
        if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
            return FALSE;
        // At least one byte is allocated, so an empty value still yields a block for delete[],
        // with a count of 0. Until release the unique_ptr owns the block and frees it if the
        // second query fails.
        auto block = std::make_unique<BYTE[]>(size ? size : 1);
        if (RegQueryValueEx(key, entry, nullptr, &type, block.get(), &size) != ERROR_SUCCESS || type != REG_BINARY)
            return FALSE;
        *data = block.release();
        *bytes = size;
        return TRUE;
    });
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    DWORD v = DWORD(value);
    return WithSection(*this, section, [&](HKEY key) {
        return RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
    });
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section)
        return FALSE;
    if (!entry) {
        // Works from the application's key, since WithSection would first create the section that
        // is to be deleted.
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        LONG rc = RegDeleteTree(app, section);
        RegCloseKey(app);
        // A section that is already missing counts as deleted, so repeating the call succeeds.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    return WithSection(*this, section, [&](HKEY key) {
        if (!value) {
            LONG rc = RegDeleteValue(key, entry);
            return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
        }
        // The terminating zero is stored too: "abc" takes 4 bytes. GetProfileString cuts the text
        // at that zero when reading.
        return RegSetValueEx(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1)) ==
               ERROR_SUCCESS;
    });
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT bytes)
{
    return WithSection(*this, section, [&](HKEY key) {
        return RegSetValueEx(key, entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
    });
}

CWinApp* AfxGetApp()
{
    return g_app;
}

LPCTSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : nullptr;
}

// ------------------------------------------------------------------------------- command line

void CWinApp::SetCommandLine(int argc, const char* const* argv)
{
    g_arguments.assign(argv, argv + argc);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    std::vector<const char*> argv;
    // These pointers borrow from g_arguments and stay valid while that vector is left unchanged.
    for (const std::string& argument : g_arguments)
        argv.push_back(argument.c_str());
    info.ParseArguments(int(argv.size()), argv.data());
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The result is ignored, so a program with no handler for this command still starts.
        OnCmdMsg(ID_FILE_NEW, int(CN_COMMAND), nullptr);
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printed without a dialog, then the program ends: it was started for this alone.
        if (!OpenDocumentFile(info.m_strFileName))
            return FALSE;
        if (g_hooks)
            g_hooks->sendToMainWindow(*this, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return TRUE;
}

// ------------------------------------------------------------------------------- documents

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return AfxGetDocManager()->OpenDocumentFile(lpszFileName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) { AfxGetDocManager()->LoadStdProfileSettings(nMaxMRU); }

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) { AfxGetDocManager()->AddToRecentFileList(lpszPathName); }

void CWinApp::RegisterShellFileTypes(BOOL bCompat) { AfxGetDocManager()->RegisterShellFileTypes(bCompat); }

void CWinApp::OnOpenRecentFile(UINT nID)
{
    CRecentFileList* list = AfxGetDocManager()->GetRecentFileList();
    // Menu id 0xE112 gives index 2. The message map passes ids from ID_FILE_MRU_FILE1 upwards, so
    // the index is not negative, but the list may hold fewer than the 16 mapped ids and has to be
    // checked.
    const int index = int(nID - ID_FILE_MRU_FILE1);
    if (!list || index >= list->GetSize() || (*list)[index].IsEmpty())
        return;
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile((*list)[index]))
        list->Remove(index);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (CRecentFileList* list = AfxGetDocManager()->GetRecentFileList())
        list->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::OnAppExit()
{
    // Exit asks the main window to close instead of ending the loop here, so the window's own
    // WM_CLOSE handling still runs.
    if (g_hooks)
        g_hooks->sendToMainWindow(*this, WM_CLOSE, 0, 0);
}
