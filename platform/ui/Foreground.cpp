/*
 * Translates between Qt's active window and window handles; a handle to a child control brings its
 * whole top-level window forward.
 */
#include "ui/Foreground.h"

#include "ui/Wnd.h"

#include <QApplication>
#include <QWidget>

HWND GetForegroundWindow()
{
    CWnd* wnd = CWnd::FromWidget(QApplication::activeWindow());
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return FALSE;
    QWidget* window = widget->window();
    // Comes before raising, since a minimised or hidden window cannot come forward.
    if (window->isMinimized())
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    return TRUE;
}
