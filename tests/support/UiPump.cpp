#include "support/UiPump.h"

#include "ui/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace UiPump {

void Pump()
{
    // Twice: the first pass may queue follow-ups (an idle pass, a repaint) that belong to "now".
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(int(bound.count()));
    // What a worker thread changes is no event for this loop: it looks again every few ms.
    QTimer look;
    look.start(5);
    QEventLoop loop;
    while (!done()) {
        if (!guard.isActive())
            return done();
        // Blocks until something arrives: a bus wake-up, a Qt event, the next look, or the guard.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int Advance(VirtualClock& clock, ULONGLONG milliseconds)
{
    clock.Advance(milliseconds);
    int fired = CMessageLoop::Instance().FireDueTimers();
    Pump();
    return fired;
}

} // namespace UiPump
