/*
 * Draws into a window's backing image and, on destruction, flushes the drawing before asking the
 * window to show it.
 */
#include "ui/ClientDC.h"

#include "ui/Wnd.h"

CWindowDC::CWindowDC(CWnd* wnd) : m_pWnd(wnd)
{
    if (wnd && !wnd->BackingImage().isNull())
        AttachImage(&wnd->BackingImage());
}

CWindowDC::~CWindowDC()
{
    Flush();
    if (m_pWnd && m_pWnd->GetWidget())
        m_pWnd->ShowBacking(m_pWnd->BackingImage().rect());
}

CPaintDC::CPaintDC(CWnd* wnd) : CWindowDC(wnd)
{
    m_ps.hdc = this;
    QRect area = wnd->m_invalid.boundingRect();
    m_ps.rcPaint = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    // Set before the erase, so that WM_ERASEBKGND paints inside the invalid part and leaves the
    // rest alone.
    IntersectClipRect(&m_ps.rcPaint);
    if (wnd->m_erase) {
        wnd->m_erase = false;
        m_ps.fErase = wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(this)), 0) ? FALSE : TRUE;
    }
    wnd->m_invalid = QRegion();
    wnd->m_paintValidated = true;
}
