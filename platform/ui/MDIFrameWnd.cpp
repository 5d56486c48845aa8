/*
 * Runs the main frame of an MDI program: it hosts the QMdiArea, remembers the active child by
 * window handle, and gives that child's menu and document title to the frame. User activation
 * arrives through the area's signal and program activation through MDIActivate; both end in
 * OnChildActivated. Commands and messages are offered to the active child before the frame handles
 * them. Once the frame's own destruction starts, m_destroying stops activation and the choice of a
 * successor.
 */
#include "ui/MDIFrameWnd.h"

#include "core/WinApp.h"
#include "ui/Document.h"
#include "ui/MDIChildWnd.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

// The frame's client window: the area that holds the child frames.
class CMDIClient : public CWnd {
protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT&) override
    {
        auto* area = new QMdiArea(parent);
        area->setActivationOrder(QMdiArea::CreationOrder);
        return area;
    }
};

} // namespace

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_DESTROY()
    ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnWindowCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateWindowCommand)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;

void CMDIFrameWnd::OnDestroy()
{
    // The children go after this: no activation and menu swapping among them.
    m_destroying = true;
    CFrameWnd::OnDestroy();
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    m_wndMDIClient = std::make_unique<CMDIClient>();
    if (!m_wndMDIClient->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The signal carries null when no sub-window is active any more; that is ignored, so the
    // remembered child stays until another is activated or it is destroyed.
    QObject::connect(GetMdiArea(), &QMdiArea::subWindowActivated, GetMdiArea(), [this](QMdiSubWindow* sub) {
        if (sub)
            if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub->widget())))
                OnChildActivated(child);
    });
    return TRUE;
}

QMdiArea* CMDIFrameWnd::GetMdiArea() const
{
    return m_wndMDIClient ? qobject_cast<QMdiArea*>(m_wndMDIClient->GetWidget()) : nullptr;
}

// Windows without a handle are left out. The order is that of the client's child list, which
// MDINext and OnChildDestroyed rely on.
std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const
{
    std::vector<CMDIChildWnd*> children;
    if (m_wndMDIClient)
        for (CWnd* wnd : m_wndMDIClient->GetChildren())
            if (auto* child = dynamic_cast<CMDIChildWnd*>(wnd); child && child->GetSafeHwnd())
                children.push_back(child);
    return children;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    // Resolving the handle on each call means no object pointer is kept that could outlive its
    // window. Without an active child the result is null and *pbMaximized is false.
    auto* child = m_hWndActiveChild ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(m_hWndActiveChild)) : nullptr;
    if (pbMaximized)
        *pbMaximized = child && child->GetSubWindow() && child->GetSubWindow()->isMaximized();
    return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    if (!child)
        return;
    if (QMdiSubWindow* sub = child->GetSubWindow())
        GetMdiArea()->setActiveSubWindow(sub);
    // setActiveSubWindow may already have led here through the signal, but it emits nothing when
    // the sub-window was active before. Running twice is harmless, as the same handle, menu and
    // title are set again.
    OnChildActivated(child);
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* pChild)
{
    if (m_destroying)
        return;
    m_hWndActiveChild = pChild->GetSafeHwnd();
    ShowMenuFor(pChild);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::OnChildDestroyed(CMDIChildWnd* pChild)
{
    // Losing an inactive child changes neither menu nor title.
    if (m_destroying || pChild->GetSafeHwnd() != m_hWndActiveChild)
        return;
    m_hWndActiveChild = nullptr;
    // The most recently created of the others becomes active.
    CMDIChildWnd* next = nullptr;
    // The closing child can still be in the list and is skipped; the last remaining entry wins.
    // With A, B, C in that order, closing C activates B, and closing an active A activates C.
    for (CMDIChildWnd* child : Children())
        if (child != pChild)
            next = child;
    if (next) {
        MDIActivate(next);
        return;
    }
    // No child is left, so the child menu is dropped and the title falls back to the frame's own.
    ShowMenuFor(nullptr);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ShowMenuFor(CMDIChildWnd* pChild)
{
    SetMenu(pChild ? pChild->GetChildMenu() : nullptr);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(pWnd); child && child->GetSubWindow())
        child->GetSubWindow()->showMaximized();
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(pWnd); child && child->GetSubWindow())
        child->GetSubWindow()->showNormal();
}

void CMDIFrameWnd::MDINext()
{
    std::vector<CMDIChildWnd*> children = Children();
    if (children.empty())
        return;
    // Steps forward and wraps: with A, B, C, B leads to C and C to A. If no child is active, find
    // returns the end and the first is taken.
    auto at = std::find(children.begin(), children.end(), MDIGetActive());
    MDIActivate(at == children.end() || at + 1 == children.end() ? children.front() : *(at + 1));
}

// The direction is ignored because QMdiArea has a single tiling, so the horizontal and vertical
// commands give the same layout.
void CMDIFrameWnd::MDITile(int) { GetMdiArea()->tileSubWindows(); }

void CMDIFrameWnd::MDICascade() { GetMdiArea()->cascadeSubWindows(); }

void CMDIFrameWnd::MDIIconArrange() { GetMdiArea()->tileSubWindows(); }

void CMDIFrameWnd::OnWindowCommand(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_CASCADE:
        MDICascade();
        break;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT:
        MDITile();
        break;
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        break;
    default:
        break;
    }
}

// One test serves the whole command range: the items are enabled while a child is active.
void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// Without an active child the frame itself is the answer, so the result is never null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The child tries its view and then its own map; the frame's routing runs only if both
    // decline.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The active child's accelerators come first.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->PreTranslateMessage(pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    // With the title "Editor" and a document "notes" the caption is "Editor - notes"; an empty
    // frame title leaves "notes", and FALSE or no document leaves "Editor".
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    // An MDI frame puts the program first: "program - document".
    SetWindowText(doc ? (GetTitle().IsEmpty() ? doc->GetTitle() : GetTitle() + " - " + doc->GetTitle()) : GetTitle());
}
