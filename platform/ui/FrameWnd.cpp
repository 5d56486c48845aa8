/*
 * Runs a frame window: it creates the view, stacks menu bar, control bars and view in the client
 * area, routes commands and closes the document or the program. LoadFrame gathers title, menu and
 * accelerators first, because creating the window calls OnCreate, which already needs the menu.
 * Commands, menu updates and the question whether a command has a handler share one route,
 * OnCmdMsg, from the active view to the frame and then the application. Changes to the menu bar or
 * to the visibility of a control bar end in RecalcLayout, which works out the positions afresh
 * from the client area.
 */
#include "ui/FrameWnd.h"

#include "core/Resources.h"
#include "core/WinApp.h"
#include "ui/MessageLoop.h"
#include "ui/ControlBar.h"
#include "ui/StatusBar.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/DropFiles.h"
#include "ui/Document.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace {

// The frame's window icon: the icon resource of its id, else the program's.
void ShowFrameIcon(QWidget* widget, UINT nIDResource)
{
    if (!widget)
        return;
    // The icon of the frame's resource, else the program's: a frame never shows the toolkit's own.
    QIcon icon;
    if (const Resources::ImageResource* image = Resources::FindIcon(nIDResource)) {
        QPixmap pixmap;
        // Image data that cannot be decoded leaves the icon null, so the program's icon is used
        // just as when the resource is absent.
        if (pixmap.loadFromData(image->data, uint(image->size)))
            icon = QIcon(pixmap);
    }
    if (icon.isNull()) {
        icon = QGuiApplication::windowIcon();
    } else if (!widget->parentWidget() && QGuiApplication::windowIcon().isNull()) {
        // The first top-level frame's icon is the program's, for every window that has none.
        QGuiApplication::setWindowIcon(icon);
    }
    if (icon.isNull())
        return;
    widget->setWindowIcon(icon);
    // A child frame's own title bar belongs to the sub-window that holds it.
    if (QWidget* holder = widget->parentWidget(); holder && holder->inherits("QMdiSubWindow"))
        holder->setWindowIcon(icon);
}

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const
{
    // Starts at the parent, so a frame asks for the frame around it and never gets itself.
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(wnd))
            return frame;
    return nullptr;
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!(cs.style & WS_CHILD))
        cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    if (const char* text = Resources::FindString(nIDResource)) {
        CString title = text;
        const int end = title.Find('\n');
        // Only the part before the first line break is the title: "Viewer\nRun" gives "Viewer".
        // Without a string resource m_strTitle stays as it was.
        m_strTitle = end < 0 ? title : title.Left(end);
    }
    if (Resources::FindMenu(nIDResource)) {
        m_menu = std::make_unique<CMenu>();
        m_menu->LoadMenu(nIDResource);
    }
    LoadAccelTable(nIDResource);
    // Set only while CreateEx runs; the context belongs to the caller and must not be kept after
    // creation.
    m_pPendingContext = pContext;
    const BOOL created = CreateEx(0, nullptr, m_strTitle, dwDefaultStyle,
                                  CRect(0, 0, 640, 480), pParentWnd, 0, pContext);
    m_pPendingContext = nullptr;
    if (created)
        ShowFrameIcon(GetWidget(), nIDResource);
    return created;
}


BOOL CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    m_pAccel = Resources::FindAccelerators(nIDResource);
    return m_pAccel != nullptr;
}

// Null makes SetMenu fall back to the menu loaded by LoadFrame. The layout runs after the client
// is created so that it can place the new pane. Returning -1 makes the creation of the window
// fail.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // A child frame's menu is shown by its MDI frame.
    if (m_menu && !(GetStyle() & WS_CHILD))
        SetMenu(nullptr);
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (!OnCreateClient(lpcs, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The view is created from its runtime class. An object that is not a window is deleted here,
// since nothing else owns it yet.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr; // the view deleted itself with its window
    return view;
}

// ------------------------------------------------------------------------------- views

CView* CFrameWnd::GetActiveView() const
{
    // The view is kept as a handle and looked up on each call, so a view whose window is gone
    // gives null instead of a stale pointer.
    if (!m_hWndActiveView)
        return nullptr;
    return dynamic_cast<CView*>(CWnd::FromHandlePermanent(m_hWndActiveView));
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL)
{
    CView* old = GetActiveView();
    // Stored before the notifications, so a handler that asks for the active view already gets the
    // new one. The old view is told first, then the new one; setting the same view again notifies
    // nobody.
    m_hWndActiveView = pViewNew ? pViewNew->GetSafeHwnd() : nullptr;
    if (old == pViewNew)
        return;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

// Initialises the document's views that sit in this frame, and only then activates one and shows
// the frame, so that the views have their content before they appear. A document may have views in
// other frames too; those are passed over.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* first = nullptr;
    if (pDoc) {
        POSITION pos = pDoc->GetFirstViewPosition();
        while (pos) {
            CView* view = pDoc->GetNextView(pos);
            if (view->GetParentFrame() == this) {
                if (!first)
                    first = view;
                view->OnInitialUpdate();
            }
        }
    }
    if (!GetActiveView()) {
        // The view with the first pane's id is preferred. If that pane is not a view, such as a
        // window that holds several, the first view found above becomes active.
        auto* pane = dynamic_cast<CView*>(GetDlgItem(int(AFX_IDW_PANE_FIRST)));
        SetActiveView(pane ? pane : first);
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 lets the frame decide: a visible one keeps its state, a hidden one is shown at normal
    // size.
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    if (QWidget* widget = GetWidget())
        widget->raise();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without FWS_ADDTOTITLE the program writes the title itself.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    // FALSE, or a frame without a document, leaves the program's title alone.
    CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
    SetWindowText(ComposeTitle(doc ? doc->GetTitle() : CString()));
}

CString CFrameWnd::ComposeTitle(const CString& document) const
{
    if (document.IsEmpty())
        return m_strTitle;
    if (m_strTitle.IsEmpty())
        return document;
    // "document - program", or "program - document" with FWS_PREFIXTITLE.
    return (GetStyle() & FWS_PREFIXTITLE) ? m_strTitle + " - " + document : document + " - " + m_strTitle;
}

// ------------------------------------------------------------------------------- menu bar

void CFrameWnd::SetMenu(CMenu* pMenu)
{
    // Null means the frame's own menu, not no menu; the bar disappears only if the frame has none
    // either.
    m_pMenuShown = pMenu ? pMenu : m_menu.get();
    DrawMenuBar();
}

void CFrameWnd::DrawMenuBar()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (!m_pMenuShown) {
        // The bar is removed altogether, so that RecalcLayout gives its height back to the client
        // area.
        delete m_menuBar;
        m_menuBar = nullptr;
        RecalcLayout();
        return;
    }
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(widget);
        m_menuBar->show();
    }
    m_menuBar->clear();
    // Choosing an item posts the command to this copied handle, so it is carried out later from
    // the message loop and not inside the menu's own event.
    HWND self = m_hWnd;
    m_pMenuShown->FillQMenuBar(m_menuBar, [self](UINT id) { ::PostMessage(self, WM_COMMAND, id, 0); },
                               [this](CMenu& popup) { UpdateMenuItems(popup); });
    RecalcLayout();
}

// Brings each item's enabled and checked state up to date by asking the command targets. An item
// that no target updates is enabled if a handler exists for its command, or left untouched when
// automatic enabling is off.
void CFrameWnd::UpdateMenuItems(CMenu& popup)
{
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        const UINT id = popup.GetMenuItemID(i);
        // By Windows convention 0 is a separator and -1 a submenu; neither has a command to ask
        // about.
        if (id == 0 || id == UINT(-1))
            continue;
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = UINT(i);
        state.m_pMenu = &popup;
        // Lets a handler report that it inserted items. If it handles item 3 and raises
        // m_nIndexMax from 4 to 7 while m_nIndex stays 3, the loop moves to 6, sees the
        // difference, leaves the new items as the handler set them and goes on at 7.
        state.m_nIndexMax = UINT(i + 1);
        bool enabled;
        if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state)) {
            // The handler may have replaced the item by several (the recent files).
            i = std::max(int(state.m_nIndex), int(state.m_nIndexMax) - 1);
            if (state.m_nIndex != UINT(i))
                continue;
            // A handler that never touched the enabled state, for instance one that only sets a
            // check mark, leaves the item enabled.
            enabled = !state.m_enableChanged || state.m_enabled;
        } else if (m_bAutoMenuEnable) {
            // As the framework does: an item is enabled exactly when some target handles it.
            enabled = HasCommandHandler(id);
        } else {
            continue;
        }
        popup.EnableMenuItem(UINT(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        // A negative value means that no handler set a check state, so the mark stays as it is.
        if (state.m_check >= 0)
            popup.CheckMenuItem(UINT(i), MF_BYPOSITION | (state.m_check ? MF_CHECKED : MF_UNCHECKED));
    }
}

// As in MFC, passing a handler info makes the routing look for a handler without running it, so
// asking has no side effect.
BOOL CFrameWnd::HasCommandHandler(UINT nID)
{
    AFX_CMDHANDLERINFO info;
    return OnCmdMsg(nID, int(CN_COMMAND), &info);
}

// ------------------------------------------------------------------------------- layout and bars

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // Each bar is listed once; a second entry would take its height from the layout twice. The
    // order of the list is the order of stacking.
    if (std::find(m_controlBars.begin(), m_controlBars.end(), pBar) == m_controlBars.end())
        m_controlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    // Only the pointer leaves the list; the bar itself is not deleted.
    std::erase(m_controlBars, pBar);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_controlBars)
        if (UINT(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

// The enclosing bar is resized first, because RecalcLayout then asks it for its new height.
// SW_SHOWNA shows the bar without activating it.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    // A bar inside another bar (a tool bar in a rebar) changes that bar's height.
    if (CWnd* parent = pBar->GetParent(); parent && parent != this)
        parent->SendMessage(WM_SIZE, 0, 0);
    RecalcLayout();
}

CWnd* CFrameWnd::GetClientPane() const { return GetDlgItem(int(AFX_IDW_PANE_FIRST)); }

// Works inwards from both edges and gives the rest to the pane. In a client area 480 high with a
// menu of 20, a tool bar of 30 and a status bar of 20, the tool bar goes to 20, the status bar to
// 460 and the pane gets 50 to 460. Among several bottom bars the first in the list is the lowest.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    int top = client.top, bottom = client.bottom;
    if (m_menuBar) {
        const int height = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(client.left, top, client.Width(), height);
        top += height;
    }
    for (CControlBar* bar : m_controlBars) {
        // A bar inside another bar is placed by that one. The style bit is read instead of
        // IsWindowVisible, which would also be false while the frame itself is still hidden.
        if (bar->GetParent() != this || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        const int height = bar->CalcHeight();
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            bottom -= height;
            bar->MoveWindow(client.left, bottom, client.Width(), height);
        } else {
            bar->MoveWindow(client.left, top, client.Width(), height);
            top += height;
        }
    }
    // In a window too small for its bars, bottom falls below top, and the height is held at 0.
    if (CWnd* pane = GetClientPane())
        pane->MoveWindow(client.left, top, client.Width(), std::max(0, bottom - top));
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

// Composing the title at idle time picks up a changed document title without the document having
// to tell its frames.
LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    OnUpdateFrameTitle(TRUE);
    return 0;
}

LRESULT CFrameWnd::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    if (auto* popup = reinterpret_cast<CMenu*>(wParam))
        UpdateMenuItems(*popup);
    return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        // The id lies in the range but this frame has no such bar, so other targets get their
        // chance to answer.
        pCmdUI->m_bContinueRouting = TRUE;
        return;
    }
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    if (CControlBar* bar = GetControlBar(nID))
        ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE), FALSE);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)); bar && bar->GetCount() > 0) {
        bar->SetPaneText(0, lpszText);
        // Paints at once, so the text is seen even if the caller goes on working without returning
        // to the message loop.
        bar->UpdateWindow();
    }
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    text.LoadString(nID);
    SetMessageText(text);
}

// ------------------------------------------------------------------------------- commands

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    // The view (and through it its document), then the frame, then the application.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra);
}

// Returns the command of the first entry that matches, or 0 for none. A virtual key needs exactly
// the modifiers of its entry: one with FCONTROL matches Ctrl+S but not Ctrl+Shift+S, where held
// also contains FSHIFT. A character entry is compared with WM_CHAR alone and ignores the
// modifiers, which are already part of the character.
UINT CFrameWnd::FindAccelerator(const Resources::AcceleratorTable* table, const MSG* pMsg)
{
    if (!table || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN && pMsg->message != WM_CHAR))
        return 0;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    const BYTE held = BYTE((mods & Qt::ShiftModifier ? FSHIFT : 0) | (mods & Qt::ControlModifier ? FCONTROL : 0) |
                           (mods & Qt::AltModifier ? FALT : 0));
    for (std::size_t i = 0; i < table->count; ++i) {
        const Resources::AcceleratorEntry& entry = table->entries[i];
        const bool virtualKey = (entry.flags & FVIRTKEY) != 0;
        if (virtualKey) {
            const BYTE wanted = BYTE(entry.flags & (FSHIFT | FCONTROL | FALT));
            if (pMsg->message != WM_CHAR && pMsg->wParam == entry.key && held == wanted)
                return entry.command;
        } else if (pMsg->message == WM_CHAR && pMsg->wParam == entry.key) {
            return entry.command;
        }
    }
    return 0;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (const UINT command = FindAccelerator(m_pAccel, pMsg)) {
        // HIWORD 1: the command comes from an accelerator.
        SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0);
        // TRUE marks the key as used up, so it does not also reach the control that has the focus.
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ------------------------------------------------------------------------------- closing

BOOL CFrameWnd::CanCloseFrame()
{
    CWinApp* app = AfxGetApp();
    // Closing the main window ends the program, so it asks about all modified documents; another
    // frame asks only its own.
    if (app && app->m_pMainWnd == this) {
        CDocManager* manager = AfxGetDocManager();
        return !manager || manager->SaveAllModified();
    }
    CDocument* doc = GetActiveDocument();
    return !doc || doc->CanCloseFrame();
}

void CFrameWnd::OnClose()
{
    if (!CanCloseFrame())
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the documents may destroy this frame already (a frame of one of them).
        const HWND self = m_hWnd;
        if (CDocManager* manager = AfxGetDocManager())
            manager->CloseAllDocuments(FALSE);
        // The handle is looked up again, and no member is used after the documents are closed,
        // since this object may be gone by then.
        if (CWnd* wnd = CWnd::FromHandlePermanent(self))
            wnd->DestroyWindow();
        return;
    }
    // A frame closes its document with it; the document destroys its frames.
    if (CDocument* doc = GetActiveDocument()) {
        // The frame may be destroyed inside this call, so nothing may touch it afterwards.
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo)
{
    ActivateFrame();
    // Copied first, because DragFinish releases the drop data while the files are still to be
    // opened.
    std::vector<CString> files = hDropInfo->files;
    DragFinish(hDropInfo);
    CWinApp* app = AfxGetApp();
    for (const CString& file : files)
        if (app)
            app->OpenDocumentFile(file);
}

void CFrameWnd::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    // Losing the main window ends the message loop, and with it the program; other frames close
    // without that effect.
    if (app && app->m_pMainWnd == this)
        PostQuitMessage(0);
    CWnd::OnDestroy();
}
