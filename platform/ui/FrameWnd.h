// CFrameWnd: a frame window, holding a menu bar, control bars (tool bars, rebar, status bar) and
// the client pane (a view, a splitter or, in an MDI frame, the area of the child frames).
//
// Commands reach the frame's active view first (and through it the view's document), then the
// frame, then the application. Before a menu shows and when the program goes idle, the items and
// buttons ask the same route through their update handlers whether they are enabled and checked.
//
// Closing (WM_CLOSE) asks the documents to save their changes; a frame class that must not close
// at some time handles WM_CLOSE itself and calls CFrameWnd::OnClose only when closing is allowed.
#pragma once

#include "ui/Wnd.h"

#include <memory>
#include <vector>

class CControlBar;
class CDocTemplate;
class CDocument;
class CView;
namespace Resources { struct AcceleratorTable; }

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;

// What the frame and its views are made for: passed through creation to OnCreateClient and to
// the views, which join m_pCurrentDoc.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the menu and accelerators of resource 'nIDResource' and, with
    // FWS_ADDTOTITLE, the title from the window-title field of the string of the same id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    CView* GetActiveView() const;
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame that holds the active view: this one, or the active MDI child.
    virtual CFrameWnd* GetActiveFrame() { return this; }

    // Places the control bars along the edges and the client pane in what remains.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Shows the frame (nCmdShow -1: as it is, or normally when hidden) and brings it forward.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Runs the views' initial update, makes a view active and shows the frame.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Writes the title from the document and the frame's own title (FWS_ADDTOTITLE).
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }
    CString GetTitle() const { return m_strTitle; }
    // The title with a document's name as the style asks.
    CString ComposeTitle(const CString& document) const;

    // The menu bar: the frame shows 'pMenu' (not owned) or its own loaded menu when null.
    CMenu* GetMenu() const { return m_pMenuShown; }
    void SetMenu(CMenu* pMenu);
    // Rebuilds the shown menu bar from the menu's items.
    void DrawMenuBar();
    // Asks the update handlers about every item of the popup (as before it shows). An item
    // without an update handler is enabled exactly when some target on the route handles its
    // command (m_bAutoMenuEnable, as the framework's default), or keeps its state without that.
    void UpdateMenuItems(CMenu& popup);
    // Some target on the command route handles the command (nothing is run).
    BOOL HasCommandHandler(UINT nID);
    BOOL m_bAutoMenuEnable = TRUE;

    BOOL LoadAccelTable(UINT nIDResource);

    // Control bars register themselves with the frame they are created in.
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CControlBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    // The message line: pane 0 of the status bar (AFX_IDW_STATUS_BAR) shows the text at once.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);

    // The view first, then the frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;
    // Accelerators of the frame.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The frame's close: the documents' save prompts, then the window goes (the main window's
    // closing ends the program).
    void OnClose();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Makes the view of the context's view class in pane AFX_IDW_PANE_FIRST; classes override it
    // to build splitters. FALSE abandons the frame.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The documents of the frame's views that would close with it; for the main window, all.
    virtual BOOL CanCloseFrame();
    // The accelerator whose key matches the message, or 0.
    static UINT FindAccelerator(const Resources::AcceleratorTable* table, const MSG* pMsg);
    // The pane window the layout sizes (the MDI frame's client area).
    virtual CWnd* GetClientPane() const;
    void PostNcDestroy() override { delete this; }

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    // Files dropped on the frame open through the application, one after the other.
    void OnDropFiles(struct HDROP__* hDropInfo);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnBarCheck(UINT nID);

    CString m_strTitle;
    UINT m_nIDResource = 0;
    const Resources::AcceleratorTable* m_pAccel = nullptr;
    std::unique_ptr<CMenu> m_menu; // the frame's own menu from its resource
    CMenu* m_pMenuShown = nullptr;
    class QMenuBar* m_menuBar = nullptr;
    std::vector<CControlBar*> m_controlBars;
    HWND m_hWndActiveView = nullptr;
    CCreateContext* m_pPendingContext = nullptr;
};
