// CScrollBar: a scroll-bar control on a QScrollBar. As with the system control, the user's action
// does not move the thumb by itself: the parent gets WM_HSCROLL (WM_VSCROLL for SBS_VERT) with the
// SB_ code (SB_THUMBTRACK with the dragged position while dragging, SB_THUMBPOSITION at the
// release, SB_ENDSCROLL after each action) and sets the position it wants with SetScrollPos.
// Derives from CWnd alone: the scroll handlers receive it through a cast of the window pointer.
#pragma once

#include "ui/ControlMessages.h"
#include "ui/Wnd.h"

class QScrollBar;
struct SCROLLINFO;

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetScrollPos() const { return m_info.nPos; }
    int SetScrollPos(int pos, BOOL redraw = TRUE); // the previous position
    void GetScrollRange(LPINT minimum, LPINT maximum) const;
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = 0x17) const;
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrows = 0);

private:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    QScrollBar* Bar() const;
    void Apply();
    void Report(UINT code, int pos);

    struct Info {
        int nMin = 0;
        int nMax = 100;
        UINT nPage = 0;
        int nPos = 0;
        int nTrackPos = 0;
    } m_info;
    int m_applying = 0;
};
