/*
 * Paints a window's widget from its CWnd's backing image and hands that widget's Qt events to the
 * CWnd, which decides whether each is consumed.
 */
#include "ui/WndWidget.h"

#include "ui/Wnd.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

CWndWidget::CWndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_wnd(wnd)
{
    // The backing image covers the whole client area: Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void CWndWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // After Detach, or before an image exists, white fills the area, because Qt clears nothing
    // here.
    if (m_wnd && !m_wnd->BackingImage().isNull())
        painter.drawImage(event->rect(), m_wnd->BackingImage(), event->rect());
    else
        painter.fillRect(event->rect(), Qt::white);
}

bool CWndEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_wnd || watched != m_wnd->GetWidget())
        return false;
    return m_wnd->HandleEvent(event);
}
