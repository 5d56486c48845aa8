#include "ActivatePreviousInstance.h"

#include "ui/WinMessages.h"
#include "ui/Wnd.h"

int ActivatePreviousInstance(LPCTSTR windowClass)
{
    const HWND previous = FindWindow(windowClass, nullptr);
    if (!previous)
        return 1;
    // The window belongs to another program, which alone can restack and activate it: it is
    // asked to restore itself, which also brings it to the top.
    PostMessage(previous, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}
