/*
 * Makes the form the main window, or reports a failed creation in a message box and records it, so
 * that the exit code becomes 1 instead of the loop's quit code.
 */
#include "QuenorApp.h"

#include "QuenorForm.h"
#include "resource.h"

#include "OwnCommands.h"

#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"

CQuenorApp::CQuenorApp() : CWinApp("Quenor") {}

BOOL CQuenorApp::InitInstance()
{
    TakeCommandsFromOwnProgramOnly();
    CQuenorForm* form = CQuenorForm::Create();
    if (!form) {
        m_noBroker = true;
        AfxMessageBox(IDS_QUENOR_NO_BROKER, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    m_pMainWnd = form;
    return TRUE;
}

int CQuenorApp::ExitInstance()
{
    return m_noBroker ? 1 : CMessageLoop::Instance().QuitCode();
}
