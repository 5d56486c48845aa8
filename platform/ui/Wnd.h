// CWnd: a window of this program. It wraps a Qt widget (a plain CWndWidget that shows a backing
// image, or the Qt control that a control class makes in CreateWidget), holds the window's handle
// from the session bus's table, and runs the window procedure: Qt events become window messages,
// which go through the class's message map, and what no handler takes reaches DefWindowProc (for a
// Qt control: Qt's own handling of the event).
//
// All windows belong to the interface thread. Other threads talk to them only by PostMessage and
// SendMessage on their handles (ipc/Bus.h), which the message loop delivers here.
#pragma once

#include "core/String.h"
#include "ipc/Bus.h" // the free PostMessage, SendMessage, IsWindow, FindWindow
#include "ui/CmdTarget.h"
#include "ui/Menu.h"
#include "ui/WinMessages.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CWndEvents;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Insert-after values of SetWindowPos.
    static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;

    // --- Handles
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The window object of a handle: this program's own window, or a temporary object for a
    // window of another program (valid until the loop next goes idle). Null for a dead handle.
    static CWnd* FromHandle(HWND hwnd);
    // Only this program's own windows.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The window whose widget is 'widget' or contains it.
    static CWnd* FromWidget(const QWidget* widget);
    QWidget* GetWidget() const { return m_widget; }
    // Frees the temporary objects of FromHandle (the loop does it when idle).
    static void DeleteTempMap();

    // --- Creation and destruction
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* createParams = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, void* createParams = nullptr);
    // WM_DESTROY to this window, then its child and owned windows go, then WM_NCDESTROY and
    // PostNcDestroy (which a window that deletes itself overrides).
    virtual BOOL DestroyWindow();
    // Makes this (window-less) object the window object of an existing child window, so that its
    // class handles the window's messages: a dialog's control gets the dialog's C++ control
    // member. The control is made again by this object's class, in the same place, with the same
    // handle, id, styles, text, font, state and position among its siblings (the tab order); what
    // the old object held besides (a spin's range, a list's items) is not carried over, so this is
    // done before the control is filled, as DDX_Control does in the first data exchange.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // --- Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    // The window procedure: the message map first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Input before it is dispatched; TRUE when handled here (accelerators, dialog navigation).
    virtual BOOL PreTranslateMessage(MSG* msg);
    // PreTranslateMessage of the window of 'msg' and its parents up to 'stop' (excluded).
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    // The message being handled (for handlers that need its parameters).
    static const MSG* GetCurrentMessage();

    // --- Geometry (child windows: in the parent's client coordinates; others: on the screen)
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // --- State
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // --- Text and font
    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // --- Painting: invalid parts are painted (WM_PAINT) into the backing image, which the widget
    // shows. Drawing outside WM_PAINT (CClientDC) goes into the same image.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE) const;
    QImage& BackingImage() { return m_backing; }
    // Shows what was drawn into the backing image without invalidating it.
    void ShowBacking(const QRect& area);

    // --- Focus, capture, relations
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
    CWnd* GetTopLevelParent() const;
    // The nearest frame window among the parents (FrameWnd.cpp).
    CFrameWnd* GetParentFrame() const;
    BOOL IsChild(const CWnd* wnd) const;
    // The window's direct child windows, in creation order.
    std::vector<CWnd*> GetChildren() const;

    // --- Dialog items (child windows by control id); buttons answer BM_GETCHECK/BM_SETCHECK
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return int(m_nID); }
    int SetDlgCtrlID(int id);
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPTSTR buffer, int maxCount) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // A message box (ui/MessageBox.h) captioned with the application's name when 'caption' is null.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = 0);

    // --- Timers (WM_TIMER, or 'proc', on the interface thread, measured on the platform clock)
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // --- Dropped files: with TRUE the window takes files dropped on it (or on a child that does
    // not take them) and gets WM_DROPFILES with their names.
    void DragAcceptFiles(BOOL accept = TRUE);

    // --- Wait cursor and system menu
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
    // The window's system menu (Restore, Move, Size, Minimize, Maximize, separator, Close). With
    // 'revert' it goes back to that default and null is returned. Removing or greying Close keeps
    // the window from being closed by the user; removing Minimize or Maximize removes the buttons.
    CMenu* GetSystemMenu(BOOL revert);

    // --- Command routing (see OnCmdMsg in CCmdTarget): WM_COMMAND and WM_NOTIFY arrive here.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A control's chance to handle the notification it sent to its parent (reflection); the
    // parent asks the control first.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    // Before creation: a class may change the styles or the size.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Makes the window's Qt widget; control classes return their Qt control.
    virtual QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs);
    // Last call for this object after its window is gone; a window that lives on the heap and
    // belongs to nobody deletes itself here.
    virtual void PostNcDestroy() {}
    // Map-dispatch of one message: WM_COMMAND and WM_NOTIFY, then the message map.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Default handlers that derived classes call from theirs.
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC* dc);
    void OnClose() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnDestroy() { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    // DefWindowProc with the current message.
    LRESULT Default();

    // The colour WM_ERASEBKGND fills with.
    COLORREF m_backgroundColor = 0xFFFFFF;

private:
    friend class CWndEvents;
    friend class CPaintDC;
    explicit CWnd(HWND constant) : m_hWnd(constant) {}

    // Qt event → message, through PreTranslateMessage for input. Returns whether the event was
    // taken (false: Qt handles it as well).
    bool HandleEvent(class QEvent* event);
    bool SendInput(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void NoteSize();
    void PaintNow();
    void ApplySystemMenu();
    void SyncBusEntry();
    void ApplyWindowFlags();

    QWidget* m_widget = nullptr;
    CWndEvents* m_events = nullptr;
    bool m_ownsWidget = true;
    bool m_backed = false; // a plain window that shows its backing image
    HWND m_hWndParent = nullptr;
    HWND m_hWndOwner = nullptr;
    UINT m_nID = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    CString m_className;
    CString m_text;
    CFont* m_font = nullptr;
    QImage m_backing;
    QRegion m_invalid;
    bool m_erase = false;
    bool m_paintValidated = false; // a CPaintDC of the current WM_PAINT validated the window
    CSize m_lastSize{-1, -1};
    std::unique_ptr<CMenu> m_systemMenu;
    bool m_defaultReached = false; // DefWindowProc ran for the current Qt event
    bool m_destroying = false;
    std::vector<CWnd*> m_children;
    // While a subclassing re-creates a window: the handle it keeps and its place among the siblings.
    HWND m_reuseHandle = nullptr;
    std::size_t m_siblingIndex = SIZE_MAX;
    bool m_keepHandle = false;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // expires with the object
};

// Ends the mouse capture of SetCapture (WM_CAPTURECHANGED to the window that had it).
BOOL ReleaseCapture();
