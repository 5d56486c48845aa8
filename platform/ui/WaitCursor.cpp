#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace {
int g_depth = 0;
} // namespace

namespace WaitCursor {

void Begin()
{
    if (g_depth++ == 0 && QApplication::instance())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void End()
{
    if (g_depth == 0)
        return;
    if (--g_depth == 0 && QApplication::instance())
        QApplication::restoreOverrideCursor();
}

void Restore()
{
    if (g_depth > 0 && QApplication::instance() && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

int Depth() { return g_depth; }

} // namespace WaitCursor

CWaitCursor::CWaitCursor() { WaitCursor::Begin(); }
CWaitCursor::~CWaitCursor() { WaitCursor::End(); }
void CWaitCursor::Restore() { WaitCursor::Restore(); }
