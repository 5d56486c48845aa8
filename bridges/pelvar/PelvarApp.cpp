/*
 * Starts the bridge by restricting command senders, loading the window texts and creating the one
 * main window, and ends it with the message loop's quit code.
 */
#include "PelvarApp.h"

#include "PelvarWnd.h"
#include "resource.h"

#include "BridgeMessages.h"
#include "OwnCommands.h"
#include "ResourceText.h"

#include "ui/MessageLoop.h"

namespace {

// Texts of the window's title and class are held in buffers of this size.
constexpr int kMaxLoadString = 100;

CString LoadLimited(UINT id)
{
    // One place is kept for the terminating zero, so at most 99 characters remain.
    return ResourceText(id).Left(kMaxLoadString - 1);
}

} // namespace

CPelvarApp::CPelvarApp() : CWinApp("Pelvar") {}

BOOL CPelvarApp::InitInstance()
{
    TakeCommandsFromOwnProgramOnly();
    const CString title = LoadLimited(IDS_APP_TITLE);
    const CString windowClass = LoadLimited(IDC_PELVAR);
    RegisterWindowMessage(BridgeMessages::SmartSoftImport);
    auto* wnd = new CPelvarWnd;
    if (!wnd->CreateMainWindow(windowClass, title)) {
        // m_pMainWnd is not set yet, so the window object still belongs to this method.
        delete wnd;
        return FALSE;
    }
    m_pMainWnd = wnd;
    return TRUE;
}

int CPelvarApp::ExitInstance()
{
    return CMessageLoop::Instance().QuitCode();
}
