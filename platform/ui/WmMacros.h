// Message-map entries for the window messages, with the framework's handler signatures:
//
//   ON_WM_PAINT          void OnPaint()
//   ON_WM_ERASEBKGND     BOOL OnEraseBkgnd(CDC*)
//   ON_WM_CREATE         int OnCreate(LPCREATESTRUCT)          (-1 fails the creation)
//   ON_WM_DESTROY        void OnDestroy()
//   ON_WM_CLOSE          void OnClose()
//   ON_WM_ENDSESSION     void OnEndSession(BOOL ending)
//   ON_WM_SIZE           void OnSize(UINT type, int cx, int cy)
//   ON_WM_TIMER          void OnTimer(UINT_PTR id)
//   ON_WM_xBUTTONxxx     void On...(UINT flags, CPoint point)  (client coordinates, MK_ flags)
//   ON_WM_MOUSEMOVE      void OnMouseMove(UINT flags, CPoint point)
//   ON_WM_MOUSEWHEEL     BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
//   ON_WM_KEYDOWN/UP     void OnKeyDown(UINT vk, UINT repeat, UINT flags)
//   ON_WM_CHAR           void OnChar(UINT ch, UINT repeat, UINT flags)   (ch: a Windows-1250 byte)
//   ON_WM_SETFOCUS       void OnSetFocus(CWnd* old)
//   ON_WM_KILLFOCUS      void OnKillFocus(CWnd* next)
//   ON_WM_CONTEXTMENU    void OnContextMenu(CWnd* wnd, CPoint screenPoint)
//   ON_WM_HSCROLL/VSCROLL void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
//   ON_WM_COPYDATA       BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data)
//   ON_WM_SYSCOMMAND     void OnSysCommand(UINT id, LPARAM lParam)
//   ON_WM_GETMINMAXINFO  void OnGetMinMaxInfo(MINMAXINFO*)
//   ON_WM_SHOWWINDOW     void OnShowWindow(BOOL show, UINT status)
//   ON_WM_ACTIVATE       void OnActivate(UINT state, CWnd* other, BOOL minimized)
//   ON_WM_DRAWITEM       void OnDrawItem(int id, LPDRAWITEMSTRUCT)
//   ON_WM_MEASUREITEM    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT)
//   ON_WM_CTLCOLOR       brush OnCtlColor(CDC*, CWnd* control, UINT kind)  (a brush pointer or handle)
#pragma once

#include "ui/DropFiles.h"
#include "ui/Wnd.h"

class CDC;
class CScrollBar; // a control class (CWnd-derived)

#define VAMBER_ON_WM(msg, body)                                                                        \
    {MessageMap::Kind::Message, UINT(msg), nullptr, 0, 0, 0, VAMBER_MSG_HANDLER(body)},

#define VAMBER_WM_POINT(l) CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))
#define VAMBER_WM_WND(w) CWnd::FromHandle(HandleFromValue(UINT_PTR(w)))

// void OnDropFiles(HDROP) (ui/DropFiles.h); the handler frees the drop with DragFinish.
#define ON_WM_DROPFILES() VAMBER_ON_WM(WM_DROPFILES, self_->OnDropFiles(reinterpret_cast<HDROP>(c_.wParam)); return 0;)
#define ON_WM_PAINT() VAMBER_ON_WM(WM_PAINT, self_->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                             \
    VAMBER_ON_WM(WM_ERASEBKGND, return LRESULT(self_->OnEraseBkgnd(reinterpret_cast<CDC*>(c_.wParam)));)
#define ON_WM_CREATE()                                                                                 \
    VAMBER_ON_WM(WM_CREATE, return LRESULT(self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c_.lParam)));)
#define ON_WM_DESTROY() VAMBER_ON_WM(WM_DESTROY, self_->OnDestroy(); return 0;)
#define ON_WM_CLOSE() VAMBER_ON_WM(WM_CLOSE, self_->OnClose(); return 0;)
#define ON_WM_ENDSESSION() VAMBER_ON_WM(WM_ENDSESSION, self_->OnEndSession(BOOL(c_.wParam)); return 0;)
#define ON_WM_SIZE()                                                                                   \
    VAMBER_ON_WM(WM_SIZE, self_->OnSize(UINT(c_.wParam), int(LOWORD(DWORD_PTR(c_.lParam))),            \
                                        int(HIWORD(DWORD_PTR(c_.lParam)))); return 0;)
#define ON_WM_TIMER() VAMBER_ON_WM(WM_TIMER, self_->OnTimer(UINT_PTR(c_.wParam)); return 0;)

#define VAMBER_ON_WM_MOUSE(msg, fn)                                                                    \
    VAMBER_ON_WM(msg, self_->fn(UINT(c_.wParam), VAMBER_WM_POINT(c_.lParam)); return 0;)
#define ON_WM_LBUTTONDOWN() VAMBER_ON_WM_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VAMBER_ON_WM_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VAMBER_ON_WM_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VAMBER_ON_WM_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VAMBER_ON_WM_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VAMBER_ON_WM_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VAMBER_ON_WM_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() VAMBER_ON_WM_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() VAMBER_ON_WM_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEWHEEL()                                                                             \
    VAMBER_ON_WM(WM_MOUSEWHEEL, return LRESULT(self_->OnMouseWheel(UINT(LOWORD(c_.wParam)),            \
                                                                   GET_WHEEL_DELTA_WPARAM(c_.wParam),  \
                                                                   VAMBER_WM_POINT(c_.lParam)));)

#define VAMBER_ON_WM_KEY(msg, fn)                                                                      \
    VAMBER_ON_WM(msg, self_->fn(UINT(c_.wParam), UINT(LOWORD(DWORD_PTR(c_.lParam))),                   \
                                UINT(HIWORD(DWORD_PTR(c_.lParam)))); return 0;)
#define ON_WM_KEYDOWN() VAMBER_ON_WM_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VAMBER_ON_WM_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() VAMBER_ON_WM_KEY(WM_CHAR, OnChar)

#define ON_WM_SETFOCUS() VAMBER_ON_WM(WM_SETFOCUS, self_->OnSetFocus(VAMBER_WM_WND(c_.wParam)); return 0;)
#define ON_WM_KILLFOCUS() VAMBER_ON_WM(WM_KILLFOCUS, self_->OnKillFocus(VAMBER_WM_WND(c_.wParam)); return 0;)
#define ON_WM_CONTEXTMENU()                                                                            \
    VAMBER_ON_WM(WM_CONTEXTMENU, self_->OnContextMenu(VAMBER_WM_WND(c_.wParam), VAMBER_WM_POINT(c_.lParam)); \
                 return 0;)
// The scroll bar control that sent the message, or null for the window's own scroll bars.
#define VAMBER_ON_WM_SCROLL(msg, fn)                                                                   \
    VAMBER_ON_WM(msg, self_->fn(UINT(LOWORD(c_.wParam)), UINT(HIWORD(c_.wParam)),                      \
                                reinterpret_cast<CScrollBar*>(c_.lParam ? VAMBER_WM_WND(c_.lParam) : nullptr)); \
                 return 0;)
#define ON_WM_HSCROLL() VAMBER_ON_WM_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() VAMBER_ON_WM_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_COPYDATA()                                                                               \
    VAMBER_ON_WM(WM_COPYDATA, return LRESULT(self_->OnCopyData(                                        \
                                  VAMBER_WM_WND(c_.wParam), reinterpret_cast<COPYDATASTRUCT*>(c_.lParam)));)
#define ON_WM_SYSCOMMAND() VAMBER_ON_WM(WM_SYSCOMMAND, self_->OnSysCommand(UINT(c_.wParam), c_.lParam); return 0;)
#define ON_WM_GETMINMAXINFO()                                                                          \
    VAMBER_ON_WM(WM_GETMINMAXINFO, self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c_.lParam)); return 0;)
#define ON_WM_SHOWWINDOW()                                                                             \
    VAMBER_ON_WM(WM_SHOWWINDOW, self_->OnShowWindow(BOOL(c_.wParam), UINT(c_.lParam)); return 0;)
#define ON_WM_ACTIVATE()                                                                               \
    VAMBER_ON_WM(WM_ACTIVATE, self_->OnActivate(UINT(LOWORD(c_.wParam)), VAMBER_WM_WND(c_.lParam),     \
                                                BOOL(HIWORD(c_.wParam))); return 0;)
#define ON_WM_DRAWITEM()                                                                               \
    VAMBER_ON_WM(WM_DRAWITEM, self_->OnDrawItem(int(c_.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c_.lParam)); \
                 return TRUE;)
#define ON_WM_MEASUREITEM()                                                                            \
    VAMBER_ON_WM(WM_MEASUREITEM,                                                                       \
                 self_->OnMeasureItem(int(c_.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c_.lParam)); return TRUE;)
// WM_CTLCOLORxxx from a control reaches this entry (see CWnd::OnWndMsg) with wParam the CDC* and
// lParam the control's handle in its low 32 bits and the CTLCOLOR_ kind above them.
#define ON_WM_CTLCOLOR()                                                                               \
    VAMBER_ON_WM(WM_CTLCOLOR, return reinterpret_cast<LRESULT>(self_->OnCtlColor(                      \
                                  reinterpret_cast<CDC*>(c_.wParam), VAMBER_WM_WND(c_.lParam & 0xFFFFFFFF), \
                                  UINT(ULONGLONG(c_.lParam) >> 32)));)
