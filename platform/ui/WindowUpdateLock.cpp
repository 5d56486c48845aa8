/*
 * Stops and resumes a widget's painting for one window at a time. The QPointer becomes null when
 * the widget is destroyed, which also ends the lock.
 */
#include "ui/WindowUpdateLock.h"

#include "ui/Wnd.h"

#include <QWidget>

#include <QPointer>

namespace {
// Interface thread only, as every window.
CWnd* g_locked = nullptr;
QPointer<QWidget> g_lockedWidget;
} // namespace

BOOL LockWindowUpdate(CWnd* pWnd)
{
    if (!pWnd) {
        if (g_lockedWidget)
            g_lockedWidget->setUpdatesEnabled(true);
        g_locked = nullptr;
        g_lockedWidget = nullptr;
        return TRUE;
    }
    // Locks do not nest: locking the same window again fails too.
    if (GetLockedWindow() || !pWnd->GetWidget())
        return FALSE;
    g_locked = pWnd;
    g_lockedWidget = pWnd->GetWidget();
    g_lockedWidget->setUpdatesEnabled(false);
    return TRUE;
}

CWnd* GetLockedWindow()
{
    return g_lockedWidget ? g_locked : nullptr;
}
