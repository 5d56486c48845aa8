#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QThread>

namespace {
int g_depth = 0; // of the interface thread only

// The cursor belongs to the interface thread: on any other thread (an acquisition or control
// thread running shared code) the calls do nothing, so that code need not ask where it runs.
bool OnInterfaceThread()
{
    const QCoreApplication* app = QApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

namespace WaitCursor {

void Begin()
{
    if (OnInterfaceThread() && g_depth++ == 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void End()
{
    if (!OnInterfaceThread() || g_depth == 0)
        return;
    if (--g_depth == 0)
        QApplication::restoreOverrideCursor();
}

void Restore()
{
    if (OnInterfaceThread() && g_depth > 0 && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

int Depth() { return g_depth; }

} // namespace WaitCursor

CWaitCursor::CWaitCursor() { WaitCursor::Begin(); }
CWaitCursor::~CWaitCursor() { WaitCursor::End(); }
void CWaitCursor::Restore() { WaitCursor::Restore(); }
