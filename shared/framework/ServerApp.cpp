#include "framework/ServerApp.h"

#include "core/Handle.h"
#include "core/Kernel.h"
#include "ipc/Bus.h"
#include "ipc/ProcessApi.h"
#include "utilities/Files.h"

namespace {

constexpr DWORD kReadyTimeoutMs = 2000;
// The server gets this long to close its window and end before it is killed.
constexpr UINT kCloseTimeoutMs = 3000;
constexpr DWORD kEndTimeoutMs = 3000;

} // namespace

CServerApp::CServerApp() = default;

CServerApp::~CServerApp()
{
    TerminateServer();
}

CString CServerApp::GetAppPath(int program) const
{
    return program == Oximetry ? m_folder + "Ferrun.exe" : m_folder;
}

void CServerApp::SetServerPath(CString folder)
{
    if (IsPathExist(folder))
        m_folder = folder;
}

int CServerApp::OpenServer(int program, HWND notifyWindow, int params, int showCommand)
{
    if (m_started)
        return 0;
    m_started = true;
    CString path = GetAppPath(program);
    CString commandLine;
    commandLine.Format("\"%s\" /%s %d /%s %d", path.GetString(), "mpServer", int(HandleValue(notifyWindow)),
                       "mpParams", params);
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(showCommand);
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(path, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0;
    commandLine.ReleaseBuffer();
    CloseHandle(pi.hThread);
    m_hProcess = pi.hProcess;
    m_processId = pi.dwProcessId;
    if (WaitForInputIdle(m_hProcess, kReadyTimeoutMs) == 0)
        return 1;
    TerminateServer();
    return 0;
}

int CServerApp::SetServerHwnd(HWND hwnd)
{
    DWORD pid = 0;
    if (!m_hProcess || !hwnd || !GetWindowThreadProcessId(hwnd, &pid) || pid != m_processId)
        return 0;
    m_hServer = hwnd;
    return 1;
}

void CServerApp::TerminateServer()
{
    if (m_hServer) {
        // The window is closed only while it still is our server's (a handle may be reused).
        DWORD pid = 0;
        if (GetWindowThreadProcessId(m_hServer, &pid) && pid == m_processId) {
            DWORD_PTR result = 0;
            SendMessageTimeout(m_hServer, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kCloseTimeoutMs, &result);
        }
        m_hServer = nullptr;
    }
    if (m_hProcess) {
        // A server that did not report, or ignores WM_CLOSE, must not outlive its use.
        if (WaitForSingleObject(m_hProcess, kEndTimeoutMs) != WAIT_OBJECT_0)
            TerminateProcess(m_hProcess, 1);
        WaitForSingleObject(m_hProcess, kEndTimeoutMs);
        CloseHandle(m_hProcess);
        m_hProcess = nullptr;
    }
}
