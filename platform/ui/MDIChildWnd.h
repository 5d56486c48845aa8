// CMDIChildWnd: a document window inside the MDI frame's area. It has the menu and accelerators
// of its template's resource, which the MDI frame shows while the child is active. Closing it
// closes its document, which closes every frame of the document.
#pragma once

#include "ui/FrameWnd.h"

class CMDIFrameWnd;
class QMdiSubWindow;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMDIChildWnd() = default;

    // Creates the child in the main window's MDI area (pParentWnd: another MDI frame).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    // The menu the MDI frame shows while this child is active (its template's), or null.
    CMenu* GetChildMenu() const { return m_menu.get(); }
    QMdiSubWindow* GetSubWindow() const;

    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void MDIDestroy() { DestroyWindow(); }
    void ActivateFrame(int nCmdShow = -1) override;
    // The child's view and its own map; the MDI frame and the application follow.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    // The document's title (the frame adds its own only without a document).
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    void OnDestroy();
};
