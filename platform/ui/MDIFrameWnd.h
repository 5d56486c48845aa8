// CMDIFrameWnd: the main window of a program with several document windows (MDI child frames)
// in its client area, a QMdiArea. The active child's template menu is shown while a child is
// active and the frame's own menu when none is; commands go to the active child (its view, the
// view's document, the child), then to this frame, then to the application.
#pragma once

#include "ui/FrameWnd.h"

class CMDIChildWnd;
class QMdiArea;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMDIFrameWnd();

    void MDIActivate(CWnd* pWndActivate);
    // The active child, or null; 'pbMaximized' tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    // Activates the child after the active one (in creation order, wrapping round).
    void MDINext();
    void MDITile(int nType = 0);
    void MDICascade();
    void MDIIconArrange();

    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    // "program - document" of the active child, as the framework writes an MDI frame's title.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // The window of the child frames.
    CWnd* GetMDIClient() const { return m_wndMDIClient.get(); }
    QMdiArea* GetMdiArea() const;

    // Called by the children when they are activated or go.
    void OnChildActivated(CMDIChildWnd* pChild);
    void OnChildDestroyed(CMDIChildWnd* pChild);

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    CWnd* GetClientPane() const override { return m_wndMDIClient.get(); }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    std::vector<CMDIChildWnd*> Children() const;
    // The menu shown for the active child (its template's) or the frame's own.
    void ShowMenuFor(CMDIChildWnd* pChild);

    void OnDestroy();
    void OnWindowCommand(UINT nID);
    void OnUpdateWindowCommand(CCmdUI* pCmdUI);

    std::unique_ptr<CWnd> m_wndMDIClient;
    HWND m_hWndActiveChild = nullptr;
    bool m_destroying = false;
};
