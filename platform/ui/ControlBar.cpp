/*
 * Keeps a bar registered with its frame while its window exists, and passes the idle-time update
 * on to the derived bar. CreateBar registers the bar if the parent is a frame. OnDestroy takes it
 * out and clears m_pRegisteredIn, so the destructor removes only a bar that is still registered.
 */
#include "ui/ControlBar.h"

#include "ui/FrameWnd.h"
#include "ui/WmMacros.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    if (m_pRegisteredIn)
        m_pRegisteredIn->RemoveControlBar(this);
}

BOOL CControlBar::CreateBar(DWORD dwStyle, CWnd* pParentWnd, UINT nID)
{
    m_dwStyle = dwStyle;
    // Of the caller's style only WS_VISIBLE reaches the window; the CBRS_ bits are kept in
    // m_dwStyle.
    const DWORD windowStyle = WS_CHILD | (dwStyle & WS_VISIBLE);
    if (!Create(nullptr, nullptr, windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        frame->AddControlBar(this);
        m_pRegisteredIn = frame;
    }
    return TRUE;
}

int CControlBar::CalcHeight() const
{
    QWidget* widget = GetWidget();
    return widget ? widget->sizeHint().height() : 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (GetStyle() & WS_VISIBLE)
        if (CFrameWnd* frame = GetDockingFrame())
            OnUpdateCmdUI(frame, BOOL(wParam));
    return 0;
}

void CControlBar::OnDestroy()
{
    if (m_pRegisteredIn)
        m_pRegisteredIn->RemoveControlBar(this);
    m_pRegisteredIn = nullptr;
    CWnd::OnDestroy();
}
