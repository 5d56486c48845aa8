/*
 * Holds back the main window's drawing from construction until Unlock, which releases only a lock
 * that this object obtained.
 */
#include "measure/rows/MainWindowDrawingLock.h"

#include "ui/MessageLoop.h"
#include "ui/WindowUpdateLock.h"

CMainWindowDrawingLock::CMainWindowDrawingLock()
{
    CWnd* main = AfxGetMainWnd();
    m_bLocked = main && LockWindowUpdate(main);
}

void CMainWindowDrawingLock::Unlock()
{
    if (m_bLocked)
        LockWindowUpdate(nullptr);
    m_bLocked = FALSE;
}
