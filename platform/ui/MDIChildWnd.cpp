/*
 * Places a frame window inside a QMdiArea by wrapping its widget in a QMdiSubWindow, which
 * GetSubWindow finds again as the widget's parent. Activation, maximizing and restoring are passed
 * to the MDI frame, which keeps track of the active child. On destruction the child tells that
 * frame first and then releases its sub-window.
 */
#include "ui/MDIChildWnd.h"

#include "core/WinApp.h"
#include "ui/Document.h"
#include "ui/MDIFrameWnd.h"
#include "ui/View.h"
#include "ui/WmMacros.h"
#include "ui/WndWidget.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The given parent is used if it is an MDI frame, otherwise the application's main window;
    // without a client area loading fails.
    auto* mdiFrame = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    if (!mdiFrame)
        if (CWinApp* app = AfxGetApp())
            mdiFrame = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
    if (!mdiFrame || !mdiFrame->GetMDIClient())
        return FALSE;
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle | WS_CHILD, mdiFrame->GetMDIClient(), pContext);
}

QWidget* CMDIChildWnd::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    // Created without a parent because addSubWindow does the parenting.
    QWidget* widget = CFrameWnd::CreateWidget(nullptr, cs);
    if (auto* area = qobject_cast<QMdiArea*>(parent)) {
        QMdiSubWindow* sub = area->addSubWindow(widget);
        // addSubWindow turns this attribute on for the sub-window it creates; OnDestroy deletes
        // the sub-window instead.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // Small or unset sizes are raised: 0 x 0 becomes 200 x 150, and 640 x 100 becomes 640 x
        // 150.
        sub->resize(std::max(cs.cx, 200), std::max(cs.cy, 150));
    } else {
        widget->setParent(parent);
    }
    return widget;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const { return dynamic_cast<CMDIFrameWnd*>(GetParentFrame()); }

QMdiSubWindow* CMDIChildWnd::GetSubWindow() const
{
    QWidget* widget = GetWidget();
    return widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIRestore(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CFrameWnd::ActivateFrame(nCmdShow);
    if (QMdiSubWindow* sub = GetSubWindow()) {
        if (nCmdShow == SW_SHOWMAXIMIZED)
            sub->showMaximized();
        else if (!sub->isVisible())
            sub->show();
    }
    MDIActivate();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    // Goes past CFrameWnd's routing; on FALSE, CMDIFrameWnd::OnCmdMsg continues with its own.
    return CWnd::OnCmdMsg(nID, nCode, pExtra);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    SetWindowText(doc ? doc->GetTitle() : GetTitle());
}

void CMDIChildWnd::OnDestroy()
{
    // Both are looked up before the base handler, so the steps after it do not depend on the
    // parent links.
    CMDIFrameWnd* frame = GetMDIFrame();
    QMdiSubWindow* sub = GetSubWindow();
    CFrameWnd::OnDestroy();
    if (frame)
        frame->OnChildDestroyed(this);
    // The sub-window goes after the child's own widget has gone (it is the widget's parent).
    if (sub)
        sub->deleteLater();
}
