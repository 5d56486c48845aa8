#include "framework/KelmApp.h"

#include "core/Exceptions.h"
#include "core/Paths.h"
#include "framework/ProcessCheck.h"
#include "ipc/Bus.h"
#include "ipc/ProcessApi.h"
#include "parameters/TestTemplateMap.h"
#include "predict/Predict.h"
#include "ui/Wnd.h"
#include "utilities/Profile.h"

namespace {

// The engine's constructor is for the application only.
class CAppPredict : public CPredict {
public:
    CAppPredict() = default;
};

// A reply of a program that hangs must not hang the start of ours.
constexpr UINT kShellMessageTimeoutMs = 2000;

} // namespace

CKelmApp::CKelmApp(LPCTSTR appName) : CWinApp(appName) {}

CKelmApp::~CKelmApp()
{
    DestroySharedObjects();
}

BOOL CKelmApp::InitInstance()
{
    // The engine reads and later stores the user's author configuration in the application's
    // settings: they must be under the maker's key before it is read, or every start would read
    // defaults from another place and the user's choices would be lost at the next store.
    if (!m_pszRegistryKey || !*m_pszRegistryKey)
        SetRegistryKey(RegistryKey);

    DestroySharedObjects();
    try {
        m_pPredict = new CAppPredict; // reads the stored author configuration itself
    } catch (CException* e) {
        e->Delete();
        delete m_pPredict;
        m_pPredict = nullptr;
    }
    try {
        m_pTestTemplateMap = new CTestTemplateMap(m_nAppType);
    } catch (CException* e) {
        e->Delete();
        m_pTestTemplateMap = nullptr;
    }
    m_nShellMessage = RegisterWindowMessage("BrevanShellMsg");
    return m_pPredict && m_pTestTemplateMap && m_nShellMessage;
}

int CKelmApp::ExitInstance()
{
    DestroySharedObjects();
    return CWinApp::ExitInstance();
}

void CKelmApp::DestroySharedObjects()
{
    delete m_pTestTemplateMap;
    m_pTestTemplateMap = nullptr;
    delete m_pPredict;
    m_pPredict = nullptr;
}

CString CKelmApp::GetBrevanPath()
{
    CString path;
    SerialProfileStr(1, "Programs", "Brevan Program", path, "C:\\Kelm\\Brevan.exe", 260);
    return path;
}

HWND CKelmApp::IsBrevanRunning()
{
    if (!m_nShellMessage)
        return nullptr;
    const std::string program = Paths::ToHost(GetBrevanPath());
    HWND self = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    for (const WindowEntry& w : TopLevelWindows()) {
        if (w.hwnd == self || !w.Has(WindowEntry::Visible) || !w.Has(WindowEntry::Enabled))
            continue;
        // Only the spirometry program may answer: another program's window is not asked at all,
        // so it can neither hang us nor pass itself off as the spirometry program.
        if (DWORD(w.pid) != m_brevanProcessId && !IsProcessOfProgram(DWORD(w.pid), program))
            continue;
        DWORD_PTR reply = 0;
        if (!SendMessageTimeout(w.hwnd, m_nShellMessage, 0, 0, SMTO_ABORTIFHUNG, kShellMessageTimeoutMs, &reply))
            continue;
        HWND answer = reinterpret_cast<HWND>(reply);
        if (!answer)
            continue;
        // The answer names the program's window: it must be one of that same program.
        DWORD pid = 0;
        if (GetWindowThreadProcessId(answer, &pid) && pid == DWORD(w.pid))
            return answer;
    }
    return nullptr;
}

int CKelmApp::RunBrevan()
{
    if (HWND brevan = IsBrevanRunning()) {
        PostMessage(brevan, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 1;
    }
    // Started directly by its configured path: no file type is looked up and no file is written.
    CString path = GetBrevanPath();
    CString commandLine = "\"" + path + "\"";
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(path, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0;
    commandLine.ReleaseBuffer();
    m_brevanProcessId = pi.dwProcessId;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 1;
}

CKelmApp* KelmGetApp()
{
    return dynamic_cast<CKelmApp*>(AfxGetApp());
}
