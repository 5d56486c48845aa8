// CControlBar: a bar along an edge of its frame (tool bar, rebar, status bar). The frame places
// its bars in RecalcLayout, in creation order, and sends them WM_IDLEUPDATECMDUI when the program
// goes idle, upon which a bar asks the frame's command route to update its buttons or panes.
#pragma once

#include "ui/Wnd.h"

class CFrameWnd;

constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800, CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020,
                CBRS_SIZE_DYNAMIC = 0x0080, CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
    DECLARE_MESSAGE_MAP()
public:
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // The height (top and bottom bars) the bar needs.
    virtual int CalcHeight() const;
    // Updates the buttons or panes through the target's update handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // The frame whose commands the bar issues (its parent frame).
    CFrameWnd* GetDockingFrame() const { return GetParentFrame(); }

protected:
    CControlBar() = default;
    // Registers the bar with its frame once created.
    BOOL CreateBar(DWORD dwStyle, CWnd* pParentWnd, UINT nID);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DWORD m_dwStyle = 0;
    CFrameWnd* m_pRegisteredIn = nullptr;
};
