// The Qt side of a CWnd: the plain widget of a window that paints itself (it shows the window's
// backing image), and the event filter that turns the Qt events of any window's widget, plain or
// a Qt control, into window messages.
#pragma once

#include <QObject>
#include <QWidget>

class CWnd;

class CWndWidget : public QWidget {
public:
    CWndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags);
    void Detach() { m_wnd = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CWnd* m_wnd;
};

class CWndEvents : public QObject {
public:
    explicit CWndEvents(CWnd* wnd) : m_wnd(wnd) {}
    void Detach() { m_wnd = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWnd* m_wnd;
};
