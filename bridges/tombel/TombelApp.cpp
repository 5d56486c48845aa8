/*
 * Starts the program: SetArguments has to run before InitInstance, which hands m_autoClose to the
 * frame, and a failed start returns FALSE.
 */
#include "TombelApp.h"

#include "ActivatePreviousInstance.h"
#include "MainFrame.h"

#include "BridgeMessages.h"
#include "OwnCommands.h"

#include "ui/MessageLoop.h"

#include <cstring>

CTombelApp::CTombelApp() : CWinApp("Tombel") {}

void CTombelApp::SetArguments(int argc, const char* const* argv)
{
    m_autoClose = argc == 2 && std::strcmp(argv[1], AutoCloseArgument) == 0;
}

BOOL CTombelApp::InitInstance()
{
    TakeCommandsFromOwnProgramOnly();
    if (!ActivatePreviousInstance(BridgeMessages::TombelClass))
        return FALSE;
    // Loaded before the frame exists, because its creation already reads the stored position and
    // the always-on-top choice.
    LoadSettings();
    auto* frame = new CMainFrame(m_settings, m_autoClose);
    if (!frame->CreateMainWindow()) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

int CTombelApp::ExitInstance()
{
    return CMessageLoop::Instance().QuitCode();
}
