/*
 * Stacks other bars inside one host bar. AddBar reparents a bar, keeps its window handle and lays
 * out the stack, then has the frame recompute its own layout. Heights are not stored: CalcHeight
 * and LayoutBands both ask BandHeight afresh, so the total and the placing follow the same rule
 * for which bars count.
 */
#include "ui/ReBar.h"

#include "ui/FrameWnd.h"
#include "ui/WmMacros.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) { return CreateBar(dwStyle, pParentWnd, nID); }

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR, void*, DWORD)
{
    if (!pBar || !pBar->GetSafeHwnd() || !GetSafeHwnd())
        return FALSE;
    pBar->SetParent(this);
    m_bands.push_back(pBar->GetSafeHwnd());
    LayoutBands();
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    return TRUE;
}

int CReBar::CalcHeight() const
{
    int height = 0;
    for (HWND band : m_bands)
        height += BandHeight(band);
    return height;
}

int CReBar::BandHeight(HWND band)
{
    // The handle is looked up on each call; one that has no window object any more counts as a
    // hidden bar.
    CWnd* bar = CWnd::FromHandlePermanent(band);
    if (!bar || !(bar->GetStyle() & WS_VISIBLE))
        return 0;
    if (auto* controlBar = dynamic_cast<CControlBar*>(bar))
        return controlBar->CalcHeight();
    return bar->GetWidget()->sizeHint().height();
}

void CReBar::LayoutBands()
{
    CRect client;
    GetClientRect(&client);
    int top = 0;
    for (HWND band : m_bands) {
        const int height = BandHeight(band);
        // A positive height also means that the lookup in BandHeight succeeded, so the pointer
        // used here is not null.
        if (height > 0)
            CWnd::FromHandlePermanent(band)->MoveWindow(0, top, client.Width(), height);
        top += height;
    }
}

void CReBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    LayoutBands();
}
