/*
 * Implements CWnd on top of a Qt widget: window messages become calls into WindowProc, and the
 * widget's Qt events are turned into such messages. CreateEx obtains a handle from the bus, enters
 * the window in the maps by handle and by widget, installs the event filter and then sends
 * WM_CREATE; DestroyWindow undoes this in a fixed order. Input runs from HandleEvent through
 * SendInput and the pre-translate hooks to CallWindowProc, WindowProc, OnWndMsg and, where no
 * handler takes it, DefWindowProc. The window maps, the stack of current messages and the mouse
 * capture are shared by all windows. A handler may destroy the window it runs in, so code that
 * goes on after a message has to test m_life, m_hWnd or m_widget first.
 */
#include "ui/Wnd.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/WinApp.h"
#include "core/WinStyles.h"
#include "ipc/Bus.h"
#include "ipc/WindowTable.h"
#include "ui/ClientDC.h"
#include "ui/DropFiles.h"
#include "ui/Gdi.h"
#include "ui/Menu.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"
#include "ui/WndWidget.h"

#include <QMdiSubWindow>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFontInfo>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "core/CodePage.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// The widget that stands for the window among its siblings: an MDI child frame's sub-window (with
// its caption and border), which is what the window's position and size are of; else the widget.
QWidget* PlacedWidget(QWidget* widget)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        return sub;
    return widget;
}

// What WM_GETFONT hands out for a window without a font of its own (the font it shows), by window
// object; interface thread only.
std::unordered_map<const CWnd*, std::unique_ptr<CFont>>& ShownFonts()
{
    // Never destroyed: static window objects go after it at exit.
    static auto* fonts = new std::unordered_map<const CWnd*, std::unique_ptr<CFont>>;
    return *fonts;
}

// The window maps belong to the interface thread: a worker posts or sends a message instead.
void AssertInterfaceThread()
{
    assert(CMessageLoop::IsInterfaceThreadOrNone() && "the window maps are the interface thread's");
}

// Window objects by handle value. The map does not own them: CreateEx enters a window and
// DestroyWindow erases it, so a hit has a live handle. It is allocated once and not freed, so
// window objects destroyed at exit can still use it.
std::unordered_map<DWORD, CWnd*>& Permanent()
{
    AssertInterfaceThread();
    static auto* map = new std::unordered_map<DWORD, CWnd*>;
    return *map;
}

// Objects that FromHandle makes for windows without a permanent object here. This map owns them,
// so they live until DeleteTempMap clears it.
std::unordered_map<DWORD, std::unique_ptr<CWnd>>& Temporary()
{
    AssertInterfaceThread();
    static auto* map = new std::unordered_map<DWORD, std::unique_ptr<CWnd>>;
    return *map;
}

// Window objects by the widget that shows them, for finding the window a Qt widget belongs to.
// Entries come and go together with m_widget.
std::unordered_map<const QWidget*, CWnd*>& ByWidget()
{
    AssertInterfaceThread();
    static auto* map = new std::unordered_map<const QWidget*, CWnd*>;
    return *map;
}

// A stack, because handlers send further messages while their own is still running: a resize
// during WM_CREATE puts WM_SIZE on top, and WM_CREATE is current again once WM_SIZE returns.
std::vector<MSG>& CurrentMessages()
{
    static auto* stack = new std::vector<MSG>;
    return *stack;
}

// The window that holds the mouse capture, or null; not owned. DestroyWindow releases it early, so
// it does not point to a window whose widget has gone.
CWnd* g_capture = nullptr;
// Qt events being handled now: a window destroyed inside one deletes its widget later.
int g_eventDepth = 0;

QString ToQt(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

// Each coordinate is cut to a signed 16-bit word, so negative positions survive if the reader
// takes the words back as SHORT: (-5, 10) becomes 0x000AFFFB.
LPARAM PointParam(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Picks the message by button (row) and event (column). Other buttons give 0, which HandleEvent
// leaves to Qt. Every type except press and release counts as a double click, so mouse moves must
// be sorted out before the call.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    static const UINT table[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                     {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                     {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    int row = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : -1;
    int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    return row < 0 ? 0 : table[row][column];
}

// The virtual-key code of a Qt key; 0 for keys without one.
UINT VirtualKey(const QKeyEvent* e)
{
    const int key = e->key();
    // Tested before the plain digits, because Qt gives both the same key code and tells them apart
    // by the modifier: 5 on the keypad becomes VK_NUMPAD0 + 5, 5 on the main row stays '5'.
    if (e->modifiers() & Qt::KeypadModifier && key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT(VK_NUMPAD0 + (key - Qt::Key_0));
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key); // the same codes as the letters and digits
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    // Several Qt keys share one code: Backtab is Tab with Shift, and Return and Enter are both
    // VK_RETURN.
    static const std::pair<int, int> keys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
        {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_Slash, VK_DIVIDE}};
    for (const auto& [qt, vk] : keys)
        if (qt == key)
            return UINT(vk);
    return 0;
}

} // namespace

// These four are markers for SetWindowPos, not windows: it compares the handle of its insertAfter
// argument with theirs. They must keep these fixed values and are not entered in the window maps.
const CWnd CWnd::wndTop(HandleFromValue(0));
const CWnd CWnd::wndBottom(HandleFromValue(1));
const CWnd CWnd::wndTopMost(HandleFromValue(0xFFFFFFFF));
const CWnd CWnd::wndNoTopMost(HandleFromValue(0xFFFFFFFE));

CWnd::CWnd() = default;

// Virtual calls made from a base destructor reach CWnd's own versions, as the derived part is
// already gone. A derived class that must see WM_DESTROY in its own handlers has to destroy the
// window before this runs. The shown font is keyed by address, so it is erased here lest a later
// object at the same address find it.
CWnd::~CWnd()
{
    // A window object that goes while its window lives takes the window with it.
    if (m_widget)
        DestroyWindow();
    ShownFonts().erase(this);
}

// ---------------------------------------------------------------------------------------- handles

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    // Null when no window object made here holds the handle at the moment. Unlike FromHandle, this
    // makes no temporary object, so the result can be taken as a window of this program.
    auto it = Permanent().find(HandleValue(hwnd));
    return it == Permanent().end() ? nullptr : it->second;
}

// Looks for the window's own object first, then asks the window table. A window known only to the
// table gets a temporary object, good until DeleteTempMap runs. Null for a null or unknown handle.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* own = FromHandlePermanent(hwnd))
        return own;
    // A peer may pass only the low 16 bits of a handle.
    std::optional<WindowEntry> entry = WindowTable::Find(hwnd);
    if (!entry)
        return nullptr;
    // From here on the full handle counts. The own windows are searched again with it, since the
    // first search with a shortened handle could not find them, and both forms lead to one
    // temporary object.
    hwnd = entry->hwnd;
    if (CWnd* own = FromHandlePermanent(hwnd))
        return own;
    // The subscript adds an empty slot on first use; later calls for the same handle return the
    // object already in it.
    auto& temp = Temporary()[HandleValue(hwnd)];
    if (!temp)
        temp.reset(new CWnd(hwnd));
    return temp.get();
}

// Deletes the temporary objects, so a pointer that FromHandle returned for a window without its
// own object must not be kept across this call.
void CWnd::DeleteTempMap() { Temporary().clear(); }

// Climbs the parents until a widget belongs to a window object, so an inner part of a composite
// control, such as the line edit in a spin box, leads to the control. Null for a null widget or
// when no ancestor is known.
CWnd* CWnd::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto it = ByWidget().find(w); it != ByWidget().end())
            return it->second;
    return nullptr;
}

// -------------------------------------------------------------------------- creation and destruction

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* createParams)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, createParams);
}

// An override may change the structure, and CreateEx works with the changed values. Returning
// FALSE stops the creation before a handle or widget exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// An override can return a Qt control instead. CreateEx then finds that it is not a CWndWidget and
// leaves painting and unhandled input to the control. The parent is null for a top-level window
// without an owner.
QWidget* CWnd::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    return new CWndWidget(this, parent, (cs.style & WS_CHILD) ? Qt::Widget : Qt::Window);
}

// Everything is registered before WM_CREATE goes out, so its handler can already use the handle,
// the widget and the children. Returns FALSE if the object already has a window, PreCreateWindow
// refuses, a child has no live parent, no handle is given, or WM_CREATE answers -1 or ends the
// window.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* createParams)
{
    if (m_hWnd)
        return FALSE;
    CMessageLoop::Instance();
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = LONG(style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.hMenu = id;
    cs.lpCreateParams = createParams;
    // The hook may rewrite cs, so the code after it reads cs and not the arguments; only the
    // parent stays as passed.
    if (!PreCreateWindow(cs))
        return FALSE;
    const bool child = (DWORD(cs.style) & WS_CHILD) != 0;
    if (child && (!parent || !parent->m_widget))
        return FALSE;

    // WS_VISIBLE is not kept in m_style. GetStyle reads it from the widget, so the two cannot
    // disagree.
    m_style = DWORD(cs.style) & ~WS_VISIBLE;
    m_exStyle = cs.dwExStyle;
    m_className = cs.lpszClass ? cs.lpszClass : "";
    m_text = cs.lpszName ? cs.lpszName : "";
    m_nID = child ? UINT(cs.hMenu) : 0;
    // A window has either a parent or an owner, not both, and GetParent relies on that. The owner
    // is the top-level window above the given parent: with a button as parent, the dialog around
    // the button becomes the owner.
    CWnd* owner = !child && parent ? parent->GetTopLevelParent() : nullptr;
    m_hWndParent = child ? parent->m_hWnd : nullptr;
    m_hWndOwner = owner ? owner->m_hWnd : nullptr;
    DWORD flags = (child ? 0 : WindowEntry::TopLevel) | ((m_style & WS_DISABLED) ? 0 : WindowEntry::Enabled);
    // SubclassWindow leaves a handle here to be taken over. The exchange clears it, so it serves
    // one creation, and the existing bus entry is rewritten instead of a new one made.
    if (m_reuseHandle) {
        m_hWnd = std::exchange(m_reuseHandle, nullptr);
        CBus::Instance().SetWindowInfo(m_hWnd, m_className, m_text, flags);
    } else {
        m_hWnd = CBus::Instance().CreateWindowHandle(m_className, m_text, flags);
    }
    if (!m_hWnd)
        return FALSE;
    // Entered before the widget is made, so the handle already leads to this object while
    // CreateWidget runs.
    Permanent()[HandleValue(m_hWnd)] = this;
    if (child) {
        // The index is capped at the number of siblings. With four siblings the usual SIZE_MAX
        // becomes 4 and the window goes last; an index of 1 left by SubclassWindow puts it between
        // the first and the second.
        auto& siblings = parent->m_children;
        siblings.insert(siblings.begin() + std::ptrdiff_t(std::min(std::exchange(m_siblingIndex, SIZE_MAX), siblings.size())), this);
    }

    // An owned window's widget has the owner's widget as its Qt parent. Qt would delete it along
    // with the owner, which is why DestroyWindow ends owned windows before its own widget.
    m_widget = CreateWidget(child ? parent->m_widget : (owner ? owner->m_widget : nullptr), cs);
    // True for a plain window, which paints into m_backing on WM_PAINT and takes all its input;
    // false for a Qt control, which does its own painting and its own default handling.
    m_backed = dynamic_cast<CWndWidget*>(m_widget) != nullptr;
    ByWidget()[m_widget] = this;
    // The filter is a child of the widget and is deleted with it, so DestroyWindow only detaches
    // it and clears the pointer.
    m_events = new CWndEvents(this);
    m_events->setParent(m_widget);
    m_widget->installEventFilter(m_events);
    if (child) {
        // A window made in the place of another keeps that one's place in the stacking order.
        const auto& siblings = parent->m_children;
        auto self = std::find(siblings.begin(), siblings.end(), this);
        if (self != siblings.end() && self + 1 != siblings.end() && (*(self + 1))->m_widget)
            m_widget->stackUnder((*(self + 1))->m_widget);
    }
    // Done before the window is first shown, because changing the flags of a Qt window hides it.
    ApplyWindowFlags();
    if (!child)
        m_widget->setWindowTitle(ToQt(m_text));
    m_widget->setEnabled(!(m_style & WS_DISABLED));
    // A child may have no size at all, but a top-level window gets at least one pixel each way.
    // Negative sizes, from a rectangle with its sides swapped, are raised to the same limits.
    if (child) {
        m_widget->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
    } else {
        m_widget->move(cs.x, cs.y);
        m_widget->resize(std::max(1, cs.cx), std::max(1, cs.cy));
    }

    // The WM_CREATE handler may destroy the window or even delete this object. The weak pointer
    // expires when the object goes; members may be read after the call only while it has not.
    std::weak_ptr<int> alive = m_life;
    if (CallWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (!alive.expired())
            DestroyWindow();
        return FALSE;
    }
    if (alive.expired() || !m_hWnd)
        return FALSE;
    // Comes after WM_CREATE, so a WM_SIZE handler finds what the create handler made. Qt holds
    // back the resize event of a widget not yet shown, so the first size is reported from here
    // unless the create handler already caused that.
    NoteSize();
    if ((DWORD(cs.style) & WS_VISIBLE) && m_hWnd)
        ShowWindow(SW_SHOW);
    else if (m_hWnd && m_widget && (DWORD(cs.style) & WS_CHILD))
        m_widget->hide(); // stays hidden when its parent shows, as a child without WS_VISIBLE does
    return m_hWnd != nullptr;
}

// WM_DESTROY is sent while the children still exist, then children and owned windows go, then
// WM_NCDESTROY is sent, and only after that are the widget and the handle given up. A second call,
// for instance from a WM_DESTROY handler, finds m_destroying set and returns FALSE.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || !m_widget || m_destroying)
        return FALSE;
    m_destroying = true;
    std::weak_ptr<int> alive = m_life;
    if (CMessageLoop::Exists())
        CMessageLoop::Instance().KillTimers(m_hWnd);
    // Released while the widget and the handle still work, so that WM_CAPTURECHANGED still reaches
    // this window.
    if (g_capture == this)
        ReleaseCapture();
    CallWindowProc(WM_DESTROY, 0, 0);
    // Child windows, then the windows this one owns.
    for (CWnd* c : std::vector<CWnd*>(m_children))
        c->DestroyWindow();
    // Collected first, because each DestroyWindow erases from the map being walked. The children
    // above are walked in a copy for the same reason: each takes itself out of m_children.
    std::vector<CWnd*> owned;
    for (const auto& [value, wnd] : Permanent())
        if (wnd->m_hWndOwner == m_hWnd)
            owned.push_back(wnd);
    for (CWnd* w : owned)
        w->DestroyWindow();
    CallWindowProc(WM_NCDESTROY, 0, 0);

    // The main window's end ends the program's message loop.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Only a child has to leave a list; an owner keeps none, and its windows are found through
    // m_hWndOwner. The parent is looked up by handle, so one that is already gone is simply not
    // found.
    if (CWnd* parent = FromHandlePermanent(m_hWndParent))
        std::erase(parent->m_children, this);
    // The filter and the widget were both given a pointer to this object, and with deleteLater
    // they can outlive it. They are cut off before hide() and the deletion cause more events.
    m_events->Detach();
    if (m_backed)
        static_cast<CWndWidget*>(m_widget)->Detach();
    ByWidget().erase(m_widget);
    m_widget->hide();
    // Qt goes on using a widget after its event handler returns, so inside an event the deletion
    // waits for the event loop.
    if (g_eventDepth > 0)
        m_widget->deleteLater();
    else
        delete m_widget;
    m_widget = nullptr;
    m_events = nullptr;
    Permanent().erase(HandleValue(m_hWnd));
    // SubclassWindow sets m_keepHandle so that the handle stays on the bus for the window that
    // takes its place.
    if (!m_keepHandle)
        CBus::Instance().DestroyWindowHandle(m_hWnd);
    m_hWnd = nullptr;
    m_children.clear();
    m_systemMenu.reset();
    m_destroying = false;
    m_keepHandle = false;
    // Must stay last: the members are reset by now, and an override may delete the object, so
    // nothing after this call touches a member.
    PostNcDestroy();
    return TRUE;
}

// Replaces a child window rather than hooking it: the old window is destroyed and this object
// creates its own with the same handle, id, style, text, position and place among the siblings.
// Content beyond these, the font and the focus is not carried over. Works only for a child that
// has an object and a parent here.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    CWnd* old = FromHandlePermanent(hwnd);
    CWnd* parent = old ? old->GetParent() : nullptr;
    if (m_hWnd || !old || old == this || !parent || !(old->m_style & WS_CHILD))
        return FALSE;
    // Everything needed is read before the old window goes, since its object may be deleted in the
    // process. The rectangle is turned into the parent's client coordinates, which CreateEx
    // expects for a child.
    CRect rect;
    old->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    const DWORD style = old->GetStyle(); // with WS_VISIBLE and WS_DISABLED as they are now
    const DWORD exStyle = old->m_exStyle;
    const UINT id = old->m_nID;
    const CString className = old->m_className;
    CString text;
    old->GetWindowText(text);
    CFont* font = old->m_font;
    const QFont qfont = old->m_widget->font();
    const bool hadFocus = GetFocus() == old;
    const auto& siblings = parent->m_children;
    const std::size_t index = std::size_t(std::find(siblings.begin(), siblings.end(), old) - siblings.begin());

    old->m_keepHandle = true;
    old->DestroyWindow(); // a control the dialog made goes with its window
    m_reuseHandle = hwnd;
    m_siblingIndex = index;
    const BOOL created = CreateEx(exStyle, className, text, style, rect, parent, id);
    // CreateEx clears these when it uses them, but it can fail before that. Left set, they would
    // affect the next window made with this object.
    m_reuseHandle = nullptr;
    m_siblingIndex = SIZE_MAX;
    if (!created) {
        // The handle is no window's any more.
        if (!m_hWnd)
            CBus::Instance().DestroyWindowHandle(hwnd);
        return FALSE;
    }
    // The look is copied straight to the widget without a WM_SETFONT. If the old window had no
    // CFont of its own, m_font stays null and WM_GETFONT goes on describing the font shown.
    m_widget->setFont(qfont);
    m_font = font;
    if (hadFocus)
        SetFocus();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
    return item && SubclassWindow(item->m_hWnd);
}

// ---------------------------------------------------------------------------------------- messages

const MSG* CWnd::GetCurrentMessage()
{
    // Points into the message stack, so it holds only until the next message is sent: a push may
    // move the entries.
    return CurrentMessages().empty() ? nullptr : &CurrentMessages().back();
}

// The direct way into WindowProc, with the message recorded so that Default() can repeat it. The
// object may be gone when WindowProc returns; the clean-up touches only the shared stack, not this
// window.
LRESULT CWnd::CallWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    // Popped however the handler ends: an exception that a caller catches must not leave this
    // message as the current one of whatever runs next.
    struct Current {
        explicit Current(const MSG& m) { CurrentMessages().push_back(m); }
        ~Current() { CurrentMessages().pop_back(); }
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;
    } current(msg);
    return WindowProc(message, wParam, lParam);
}

// A window object without a widget here, or a call from another thread, goes through the global
// function by handle instead.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // On the interface thread a message to one's own window is a call.
    if (m_widget && CMessageLoop::IsInterfaceThread())
        return CallWindowProc(message, wParam, lParam);
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// Each child gets the message before its own descendants. A child whose object went while handling
// it is not descended into.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (CWnd* c : std::vector<CWnd*>(m_children)) {
        std::weak_ptr<int> alive = c->m_life;
        c->SendMessage(message, wParam, lParam);
        if (deep && !alive.expired())
            c->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

// The result comes from a handler if OnWndMsg finds one, and otherwise from DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Tells whether a handler took the message; FALSE sends it on to DefWindowProc. Commands and
// notifications have their own routes, as they may first go back to the control they came from.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, result);
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // One entry (ON_WM_CTLCOLOR) serves every kind; the kind rides above the control's handle.
        ULONGLONG kind = message - WM_CTLCOLORMSGBOX;
        // For a static control the kind is 6, so a control handle of 0x1234 is packed as
        // 0x600001234. This needs an LPARAM wider than 32 bits.
        LPARAM packed = LPARAM((ULONGLONG(lParam) & 0xFFFFFFFFu) | (kind << 32));
        return DispatchMessage(WM_CTLCOLOR, wParam, packed, result);
    }
    return DispatchMessage(message, wParam, lParam, result);
}

// Repeats the current message with the parameters it arrived with; values that the handler changed
// in its own arguments are not seen. Outside any message it returns 0.
LRESULT CWnd::Default()
{
    const MSG* msg = GetCurrentMessage();
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

// The argument goes unused because Default() takes the device context from the current message's
// wParam.
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }

// The standard behaviour for messages that no handler took or that a handler passed on with
// Default(). The flag set first tells SendInput that a Qt control should handle the event itself.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_defaultReached = true;
    switch (message) {
    // Closes without asking, so a handler that wants to keep the window open must not pass
    // WM_CLOSE on to here.
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        m_text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        // A top-level window shows its text in its own caption, an MDI child frame in the caption
        // of its sub-window.
        if (m_widget) {
            QWidget* titled = PlacedWidget(m_widget);
            if (titled->isWindow() || titled != m_widget)
                titled->setWindowTitle(ToQt(m_text));
        }
        SyncBusEntry();
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the terminator. With room for 5 and the text "Hello!", n is min(4, 6) = 4,
        // the buffer gets "Hell" and a zero, and 4 is returned. A count of 0 was turned away
        // above, as subtracting 1 would wrap round to a huge size.
        size_t n = std::min<size_t>(size_t(wParam) - 1, size_t(m_text.GetLength()));
        std::memcpy(buffer, m_text.GetString(), n);
        buffer[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return m_text.GetLength();
    case WM_SETFONT:
        // Only the pointer is kept, and WM_GETFONT hands it out again, so the caller's font must
        // outlive its use by the window. A null font clears m_font and leaves the widget's look as
        // it is.
        m_font = reinterpret_cast<CFont*>(wParam);
        if (m_font && m_widget) {
            QFont font(HostFontFamily(m_font->m_lf.lfFaceName));
            // The sign is dropped, so heights of -13 and 13 both give 13 pixels; 0 leaves Qt's
            // default size.
            if (m_font->m_lf.lfHeight != 0)
                font.setPixelSize(std::abs(int(m_font->m_lf.lfHeight)));
            font.setBold(m_font->m_lf.lfWeight >= 600);
            font.setItalic(m_font->m_lf.lfItalic != 0);
            m_widget->setFont(font);
        }
        if (lParam)
            Invalidate();
        return 0;
    case WM_GETFONT:
        if (!m_font && m_widget) {
            // A control shows its dialog's font, and answers with it as the system does.
            std::unique_ptr<CFont>& held = ShownFonts()[this];
            if (!held)
                held = std::make_unique<CFont>();
            const QFont shown = m_widget->font();
            LOGFONT lf{};
            // A font set in points has no pixel size, so QFontInfo supplies the real one. The
            // height is negative, which in a LOGFONT means the character height: 13 pixels become
            // -13, and WM_SETFONT turns that back into 13.
            lf.lfHeight = -(shown.pixelSize() > 0 ? shown.pixelSize() : QFontInfo(shown).pixelSize());
            lf.lfWeight = shown.bold() ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = shown.italic() ? 1 : 0;
            const std::string face = CodePage::FromUtf8(shown.family().toStdString());
            // The structure starts zeroed and its last byte is left alone, so a family name that
            // is too long is cut but still terminated.
            std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
            // A made font, so that GetLogFont answers (a bold copy of a bar's font starts from it).
            held->CreateFontIndirect(&lf);
            // The font belongs to ShownFonts(), not to the caller: it is rewritten by the next
            // WM_GETFONT and goes with the window object.
            return reinterpret_cast<LRESULT>(held.get());
        }
        return reinterpret_cast<LRESULT>(m_font);
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        if (!dc)
            return FALSE;
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, m_backgroundColor);
        return TRUE;
    }
    // Making the paint DC is the whole job: it validates the window, so a paint that no handler
    // takes is not asked for again.
    case WM_PAINT: {
        CPaintDC dc(this);
        return 0;
    }
    case WM_SYSCOMMAND: {
        // The low four bits are not part of the command: 0xF063 becomes 0xF060, which is SC_CLOSE.
        const UINT command = UINT(wParam) & 0xFFF0;
        // A command that the system menu lacks or greys is refused (a locked window stays open).
        if (m_systemMenu) {
            UINT state = m_systemMenu->GetMenuState(command, MF_BYCOMMAND);
            if (state == UINT(-1) || (state & (MF_GRAYED | MF_DISABLED)))
                return 0;
        }
        switch (command) {
        // Goes through WM_CLOSE rather than straight to DestroyWindow, so that a handler can ask
        // the user or refuse.
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        }
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // A plain child window passes these on to its parent; a Qt control's own handling runs.
        if (m_backed && (m_style & WS_CHILD))
            if (CWnd* parent = GetParent())
                return parent->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to its target window, then to each parent in turn, and ends at the first one
// that takes it. The stop window still gets its turn; a null stop lets the walk go up to the
// top-level window. Owners are not visited.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h;) {
        CWnd* w = FromHandlePermanent(h);
        if (!w)
            break;
        if (w->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
        h = w->m_hWndParent;
    }
    return FALSE;
}

// Sets the widget's flag, which HandleEvent tests before it takes a drag or a drop.
void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_widget)
        m_widget->setAcceptDrops(accept != FALSE);
}

// ------------------------------------------------------------------------------- command routing

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the command or control id, the high word the notification code, and lParam
    // the control's handle, null for a menu or accelerator. FALSE makes the message go on to
    // DefWindowProc.
    const UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = HandleFromValue(UINT_PTR(lParam));
    if (!control) {
        // A menu command or an accelerator: its update handler may have disabled it meanwhile.
        if (id == 0)
            return FALSE;
        // Runs the command's update handler first. TRUE without running the command means that the
        // handler disabled it, so an accelerator cannot trigger what the menu shows greyed.
        // Otherwise the code becomes CN_COMMAND, whatever the high word held.
        CCmdUI state;
        state.m_nID = id;
        if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state) && state.m_enableChanged && !state.m_enabled)
            return TRUE;
        code = int(CN_COMMAND);
    } else if (CWnd* child = FromHandlePermanent(control)) {
        // The control's own object sees its notification first; if it takes it, the parent's
        // handlers do not run.
        LRESULT ignored = 0;
        if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr);
}

// Works like OnCommand for notifications: the sending control's object comes first, then this
// window's handlers by id and code. Both are read from the header, so wParam is not needed.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (CWnd* child = FromHandlePermanent(header->hwndFrom))
        if (child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
            return TRUE;
    return DispatchNotify(UINT(header->idFrom), int(header->code), header, result);
}

// Declines by default, which leaves the notification to the parent. A control class overrides this
// to deal with its own notifications.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// -------------------------------------------------------------------------------- Qt events

bool CWnd::SendInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sends one input message and returns true if Qt is to do nothing more with the event. That is
    // also the answer when the window was destroyed on the way, since its widget is then gone or
    // about to go.
    MSG msg;
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    QPoint cursor = QCursor::pos();
    msg.pt = {cursor.x(), cursor.y()};
    CMessageLoop::Instance().ScheduleIdle();
    std::weak_ptr<int> alive = m_life;
    CWinApp* app = AfxGetApp();
    if (app ? app->PreTranslateMessage(&msg) : WalkPreTranslateTree(nullptr, &msg))
        return true;
    if (alive.expired() || !m_hWnd)
        return true;
    // Cleared just before the call, because earlier messages may have set it. The hooks were given
    // msg by address and may have changed it, so its fields are sent, not the arguments.
    m_defaultReached = false;
    CallWindowProc(msg.message, msg.wParam, msg.lParam);
    if (alive.expired() || !m_hWnd)
        return true;
    // A plain window takes all its input; a Qt control keeps its own handling where the message
    // reached DefWindowProc (as a subclassed control calls the original procedure).
    return m_backed || !m_defaultReached;
}

// Turns one Qt event into messages. True means that the event is used up, false that Qt goes on
// with its own handling.
bool CWnd::HandleEvent(QEvent* event)
{
    // Counted by an object so that every return lowers it again. Events nest, hence a counter and
    // not a flag.
    struct Depth {
        Depth() { ++g_eventDepth; }
        ~Depth() { --g_eventDepth; }
    } depth;
    switch (event->type()) {
    // WM_PAINT is sent only when part of the window is invalid. If the window is merely uncovered
    // there is nothing to send, and the widget's own paint handling follows in both cases.
    case QEvent::Paint:
        if (m_backed && !m_invalid.isEmpty())
            PaintNow();
        return false;
    case QEvent::Resize:
        NoteSize();
        return false;
    case QEvent::Move:
        CallWindowProc(WM_MOVE, 0, PointParam(m_widget->x(), m_widget->y()));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        UINT message = event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(event->type(), e->button());
        if (!message)
            return false;
        QPoint p = e->position().toPoint();
        return SendInput(message, MouseFlags(e->buttons(), e->modifiers()), PointParam(p.x(), p.y()));
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        QPoint p = e->globalPosition().toPoint();
        // The rotation rides in the high word with its sign: one usual notch of 120 towards the
        // user, with no button or key held, gives 0xFF880000. The position is in screen
        // coordinates, while the other mouse messages carry client ones.
        WPARAM w = MAKEWPARAM(WORD(MouseFlags(e->buttons(), e->modifiers())), WORD(SHORT(e->angleDelta().y())));
        return SendInput(WM_MOUSEWHEEL, w, PointParam(p.x(), p.y()));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && e->isAutoRepeat())
            return m_backed; // a held key: only the repeated presses count
        // Alt selects the WM_SYS messages and keeps WM_CHAR from being sent. The value of l is 1
        // for a first press, 0x40000001 for a repeat and 0xC0000001 for a release.
        const bool alt = e->modifiers() & Qt::AltModifier;
        // lParam: repeat count 1; bit 30 the previous state (a repeat), bit 31 a release.
        LPARAM l = 1 | (e->isAutoRepeat() || !press ? (1 << 30) : 0) | (press ? 0 : LPARAM(1u << 31));
        bool taken = false;
        if (UINT vk = VirtualKey(e)) {
            UINT message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            std::weak_ptr<int> alive = m_life;
            taken = SendInput(message, vk, l);
            if (alive.expired() || !m_hWnd)
                return true;
        }
        if (press && !alt) {
            // One key press can carry several characters, and each becomes a WM_CHAR with one byte
            // of the program's code page. Characters that convert to 0 are left out.
            for (QChar ch : e->text()) {
                char byte = CodePage::FromUnicode(char32_t(ch.unicode()));
                if (byte == 0)
                    continue;
                std::weak_ptr<int> alive = m_life;
                // SendInput stands on the left so that it runs even if an earlier message was
                // already taken.
                taken = SendInput(WM_CHAR, WPARAM(BYTE(byte)), l) || taken;
                if (alive.expired() || !m_hWnd)
                    return true;
            }
        }
        return taken;
    }
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        return SendInput(WM_CONTEXTMENU, WPARAM(HandleValue(m_hWnd)), PointParam(e->globalX(), e->globalY()));
    }
    case QEvent::FocusIn:
        CallWindowProc(WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        CallWindowProc(WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Qt also sends activation events to the widgets inside the window, but WM_ACTIVATE is for
        // the top-level window alone.
        if (m_widget->isWindow())
            CallWindowProc(WM_ACTIVATE, event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!m_widget->acceptDrops() || !e->mimeData()->hasUrls())
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!m_widget->acceptDrops() || !e->mimeData()->hasUrls())
            return false;
        auto* drop = new HDROP__;
        // Only local files have a path to hand over. If the drop holds nothing but other links,
        // the list stays empty and no message is sent.
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                drop->files.push_back(Paths::FromHost(url.toLocalFile().toStdString()));
        e->acceptProposedAction();
        // The handler frees the drop (DragFinish); without one it is freed here.
        LRESULT handled = 0;
        if (drop->files.empty() || !DispatchMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, &handled))
            DragFinish(drop);
        return true;
    }
    // The event is ignored so that Qt does not close the widget by itself; it goes through
    // DestroyWindow if WM_SYSCOMMAND and WM_CLOSE let it.
    case QEvent::Close:
        // The close box: a system command, which a locked system menu refuses.
        event->ignore();
        CallWindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------- geometry

void CWnd::NoteSize()
{
    // Called on Qt's resize event and also after creating, moving and showing, because Qt delays
    // that event for hidden widgets. Comparing with m_lastSize keeps a size from being reported
    // twice in a row.
    if (!m_widget)
        return;
    CSize size(m_widget->width(), m_widget->height());
    if (size == m_lastSize)
        return;
    // Stored before WM_SIZE is sent, so a handler that leads back here with the same size ends at
    // the test above.
    m_lastSize = size;
    if (m_backed) {
        // A QImage without width or height is null and cannot be painted on, so each side is at
        // least 1: a window of 0 by 30 gets an image of 1 by 30.
        QImage image(std::max(1, int(size.cx)), std::max(1, int(size.cy)), QImage::Format_RGB32);
        // The colour has red in its lowest byte: 0x00FF8000 is red 0, green 128 and blue 255. The
        // old picture is then copied to the top left corner, so only newly gained area shows the
        // background until the next WM_PAINT.
        image.fill(QColor(int(m_backgroundColor & 0xFF), int((m_backgroundColor >> 8) & 0xFF), int((m_backgroundColor >> 16) & 0xFF)));
        if (!m_backing.isNull()) {
            QPainter painter(&image);
            painter.drawImage(0, 0, m_backing);
        }
        m_backing = image;
        // A new size makes the whole client area invalid, not just the part gained, so handlers
        // that lay out by size draw everything again.
        m_invalid = QRegion(0, 0, size.cx, size.cy);
        m_erase = true;
    }
    UINT type = SIZE_RESTORED;
    if (m_widget->isWindow() && m_widget->isMinimized())
        type = SIZE_MINIMIZED;
    else if (m_widget->isWindow() && m_widget->isMaximized())
        type = SIZE_MAXIMIZED;
    CallWindowProc(WM_SIZE, type, MAKELPARAM(WORD(size.cx), WORD(size.cy)));
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (!m_widget)
        return;
    if (m_widget->isWindow()) {
        // Starts with limits that restrict nothing; a WM_GETMINMAXINFO handler narrows them. Only
        // the two track sizes are used here, and only for top-level windows.
        MINMAXINFO limits{};
        limits.ptMinTrackSize = {0, 0};
        limits.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
        CallWindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // The upper limit is raised to the lower one if need be, because std::clamp requires them
        // in order: with a minimum of 300 and a maximum of 200, a width of 250 becomes 300.
        width = std::clamp<int>(width, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
        height = std::clamp<int>(height, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
        m_widget->move(x, y);
        m_widget->resize(std::max(1, width), std::max(1, height));
    } else {
        PlacedWidget(m_widget)->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
    NoteSize();
    if (repaint)
        Invalidate();
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Hides first and shows last, so that moving, sizing and restacking are not seen on the way.
// Returns FALSE only without a widget.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_widget)
        return FALSE;
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    // The part that is not to change is filled in from the present state. For a top-level window
    // the position is that of its frame, which is what QWidget::move() sets, while the size is
    // without the frame, as resize() takes it.
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        QWidget* placed = m_widget->isWindow() ? m_widget : PlacedWidget(m_widget);
        QPoint at = m_widget->isWindow() ? m_widget->frameGeometry().topLeft() : placed->pos();
        MoveWindow((flags & SWP_NOMOVE) ? at.x() : x, (flags & SWP_NOMOVE) ? at.y() : y,
                   (flags & SWP_NOSIZE) ? placed->width() : cx, (flags & SWP_NOSIZE) ? placed->height() : cy,
                   !(flags & SWP_NOREDRAW));
    }
    if (!(flags & SWP_NOZORDER) && insertAfter) {
        HWND after = insertAfter->m_hWnd;
        if (after == wndTopMost.m_hWnd || after == wndNoTopMost.m_hWnd) {
            // Staying on top is a window flag in Qt, not a stacking position, so the style bit is
            // changed and the flags are applied again.
            DWORD topmost = after == wndTopMost.m_hWnd ? WS_EX_TOPMOST : 0;
            m_exStyle = (m_exStyle & ~WS_EX_TOPMOST) | topmost;
            ApplyWindowFlags();
        } else if (after == wndTop.m_hWnd) {
            m_widget->raise();
        } else if (after == wndBottom.m_hWnd) {
            m_widget->lower();
        } else if (CWnd* other = FromHandlePermanent(after); other && other->m_widget) {
            m_widget->stackUnder(other->m_widget);
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    *rect = m_widget ? RECT{0, 0, m_widget->width(), m_widget->height()} : RECT{};
}

// Screen coordinates, with the frame for top-level windows and MDI child frames. Right and bottom
// are worked out from the width and height because QRect::right() is one less: 100 pixels from 20
// end at 120, where right() gives 119.
void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!m_widget) {
        *rect = {};
        return;
    }
    QWidget* placed = PlacedWidget(m_widget);
    QRect r = m_widget->isWindow() ? m_widget->frameGeometry()
                                   : QRect(placed->mapToGlobal(QPoint(0, 0)), placed->size());
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

namespace {

// Maps both corners of a rectangle with a point mapping.
template <typename MapPoint>
void MapCorners(LPRECT rect, MapPoint map)
{
    POINT tl{rect->left, rect->top}, br{rect->right, rect->bottom};
    map(&tl);
    map(&br);
    *rect = {tl.x, tl.y, br.x, br.y};
}

} // namespace

// Without a widget there is nothing to map by, and the point stays as it is.
void CWnd::ClientToScreen(LPPOINT point) const
{
    QPoint p = m_widget ? m_widget->mapToGlobal(QPoint(point->x, point->y)) : QPoint(point->x, point->y);
    *point = {p.x(), p.y()};
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    MapCorners(rect, [this](LPPOINT p) { ClientToScreen(p); });
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    QPoint p = m_widget ? m_widget->mapFromGlobal(QPoint(point->x, point->y)) : QPoint(point->x, point->y);
    *point = {p.x(), p.y()};
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    MapCorners(rect, [this](LPPOINT p) { ScreenToClient(p); });
}

// Centres over the given window, else over the owner or parent, else over the free area of the
// main screen.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_widget)
        return;
    CWnd* over = alternateOwner ? alternateOwner : GetOwner();
    QRect area;
    if (over && over->m_widget) {
        CRect r;
        over->GetWindowRect(&r);
        area = QRect(r.left, r.top, r.Width(), r.Height());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    CRect mine;
    GetWindowRect(&mine);
    // With an owner at 100 that is 800 wide, QRect puts the centre at (100 + 899) / 2 = 499, so a
    // window 200 wide starts at 399.
    int x = area.center().x() - mine.Width() / 2, y = area.center().y() - mine.Height() / 2;
    // A child is placed in its parent's client coordinates, while the sum above is in screen
    // coordinates.
    if (!m_widget->isWindow()) {
        POINT p{x, y};
        GetParent()->ScreenToClient(&p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// ------------------------------------------------------------------------------------------- state

BOOL CWnd::ShowWindow(int cmdShow)
{
    if (!m_widget)
        return FALSE;
    // isHidden() is the window's own state: a shown child inside a hidden parent counts as shown,
    // as with WS_VISIBLE. This earlier state is the return value.
    const BOOL was = !m_widget->isHidden();
    const bool show = cmdShow != SW_HIDE;
    if (bool(was) != show)
        CallWindowProc(WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (!m_widget)
        return was;
    // Minimizing, maximizing and restoring apply to top-level windows; any other window is just
    // shown.
    const bool window = m_widget->isWindow();
    switch (cmdShow) {
    case SW_HIDE:
        m_widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        window ? m_widget->showMinimized() : m_widget->show();
        break;
    case SW_SHOWMAXIMIZED:
        window ? m_widget->showMaximized() : m_widget->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        window ? m_widget->showNormal() : m_widget->show();
        break;
    default:
        m_widget->show();
        break;
    }
    if (show && !was)
        Invalidate();
    // The bus entry carries the visible flag, and a size that Qt held back while the window was
    // hidden is reported now.
    SyncBusEntry();
    NoteSize();
    return was;
}

// The window and every parent must be shown; a shown child in a hidden parent gives FALSE. Owners
// do not count.
BOOL CWnd::IsWindowVisible() const
{
    for (const CWnd* w = this; w; w = FromHandlePermanent(w->m_hWndParent))
        if (!w->m_widget || w->m_widget->isHidden())
            return FALSE;
    return TRUE;
}

// Returns whether the window was disabled before. If nothing changes, no WM_ENABLE is sent.
BOOL CWnd::EnableWindow(BOOL enable)
{
    const BOOL wasDisabled = (m_style & WS_DISABLED) ? TRUE : FALSE;
    if (!m_widget || bool(enable) == !wasDisabled)
        return wasDisabled;
    m_style = enable ? (m_style & ~WS_DISABLED) : (m_style | WS_DISABLED);
    m_widget->setEnabled(enable != FALSE);
    if (!enable) {
        // Qt disables the windows a widget owns along with it; an owned window (the modal dialog
        // that disabled its owner, a dialog opened from that one) keeps its own state, as owned
        // windows do. Owners come before the windows they own, so each takes its own state last.
        for (QWidget* w : m_widget->findChildren<QWidget*>()) {
            const Qt::WindowType type = w->windowType();
            if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
                continue; // a control's own pop-up follows its control
            // A window that has no object here, or whose own style is not disabled, is enabled
            // again; one disabled in its own right stays so.
            auto it = ByWidget().find(w);
            if (it == ByWidget().end() || !(it->second->m_style & WS_DISABLED))
                w->setEnabled(true);
        }
    }
    CallWindowProc(WM_ENABLE, enable, 0);
    SyncBusEntry();
    return wasDisabled;
}

// Looks at the window's own state only; a disabled parent makes no difference.
BOOL CWnd::IsWindowEnabled() const { return m_widget && !(m_style & WS_DISABLED); }
BOOL CWnd::IsIconic() const { return m_widget && m_widget->isWindow() && m_widget->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_widget && m_widget->isWindow() && m_widget->isMaximized(); }

// Adds the bits that can change without m_style being told, such as when the user minimizes the
// window; they are read from the widget on each call.
DWORD CWnd::GetStyle() const
{
    DWORD style = m_style;
    if (m_widget && !m_widget->isHidden())
        style |= WS_VISIBLE;
    if (IsIconic())
        style |= WS_MINIMIZE;
    if (IsZoomed())
        style |= WS_MAXIMIZE;
    return style;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    DWORD before = GetStyle();
    DWORD after = (before & ~remove) | add;
    if (after == before)
        return FALSE;
    // Disabling and showing have effects beyond the style bit, so their functions do the work.
    // They run before m_style is written, as they compare with the old state.
    if ((after ^ before) & WS_DISABLED)
        EnableWindow(!(after & WS_DISABLED));
    if ((after ^ before) & WS_VISIBLE)
        ShowWindow((after & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    // Visible, minimized and maximized are read from the widget by GetStyle and so are not stored.
    m_style = (after & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) | (m_style & WS_DISABLED);
    ApplyWindowFlags();
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    DWORD after = (m_exStyle & ~remove) | add;
    if (after == m_exStyle)
        return FALSE;
    m_exStyle = after;
    ApplyWindowFlags();
    return TRUE;
}

// Turns the styles and the state of the system menu into Qt window flags. It must run after either
// changes; a child has no frame flags and is left alone.
void CWnd::ApplyWindowFlags()
{
    if (!m_widget || (m_style & WS_CHILD))
        return;
    // As long as nobody has asked for the system menu every command counts as usable; afterwards
    // one that is missing or greyed loses its button.
    auto usable = [this](UINT command) {
        if (!m_systemMenu)
            return true;
        UINT state = m_systemMenu->GetMenuState(command, MF_BYCOMMAND);
        return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED));
    };
    Qt::WindowFlags f = (m_exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared: a
    // popup with only a border has no title bar.
    if ((m_style & WS_POPUP) && (m_style & WS_CAPTION) != WS_CAPTION) {
        f |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off the buttons Qt would add by itself, so the title bar has
        // just those chosen below.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_style & WS_SYSMENU) {
            f |= Qt::WindowSystemMenuHint;
            if (usable(SC_CLOSE))
                f |= Qt::WindowCloseButtonHint;
            if ((m_style & WS_MINIMIZEBOX) && usable(SC_MINIMIZE))
                f |= Qt::WindowMinimizeButtonHint;
            if ((m_style & WS_MAXIMIZEBOX) && usable(SC_MAXIMIZE))
                f |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (m_exStyle & WS_EX_TOPMOST)
        f |= Qt::WindowStaysOnTopHint;
    // Setting even the same flags would hide the window and show it again, a visible flicker.
    if (m_widget->windowFlags() == f)
        return;
    const bool visible = !m_widget->isHidden();
    m_widget->setWindowFlags(f); // hides the window
    if (visible)
        m_widget->show();
}

// Writes the full bus entry anew from the present state. Whatever changes the text, the visibility
// or the enabled state has to call this, or the entry goes stale.
void CWnd::SyncBusEntry()
{
    if (!m_hWnd || !m_widget)
        return;
    DWORD flags = ((m_style & WS_CHILD) ? 0 : WindowEntry::TopLevel) |
                  (m_widget->isHidden() ? 0 : WindowEntry::Visible) |
                  ((m_style & WS_DISABLED) ? 0 : WindowEntry::Enabled);
    CBus::Instance().SetWindowInfo(m_hWnd, m_className, m_text, flags);
}

// ------------------------------------------------------------------------------------ text, font

void CWnd::SetWindowText(LPCTSTR text) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

// Asks by message, so a control that handles WM_GETTEXT can supply its own text. A negative count
// is passed as 0, for which DefWindowProc writes nothing and returns 0.
int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, WPARAM(std::max(0, maxCount)),
                                                    reinterpret_cast<LPARAM>(buffer)));
}

void CWnd::GetWindowText(CString& text) const
{
    // For "abc" the length is 3, the buffer holds 4 with the terminator, and 3 characters come
    // back. Only the part really delivered is used, in case the second message gives less than the
    // first announced.
    int length = GetWindowTextLength();
    std::string buffer(size_t(length) + 1, '\0');
    int got = GetWindowText(buffer.data(), length + 1);
    text = CString(buffer.substr(0, size_t(std::max(0, got))).c_str());
}

int CWnd::GetWindowTextLength() const { return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH)); }

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)); }

// ---------------------------------------------------------------------------------------- painting

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

// A null rectangle means the whole client area, and a given one is cut to it. Areas add up until
// they are painted, and a request to erase is not withdrawn by a later one without it. Nothing is
// painted here; Qt's next paint event or UpdateWindow does that.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (!m_widget)
        return;
    QRect client(0, 0, m_widget->width(), m_widget->height());
    QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) & client : client;
    if (m_backed) {
        m_invalid += area;
        m_erase = m_erase || erase;
    }
    m_widget->update(area);
}

// Takes the area, or all of it for null, off the invalid region. If nothing is left, a paint event
// that Qt has already scheduled sends no WM_PAINT.
void CWnd::ValidateRect(const RECT* rect)
{
    if (rect)
        m_invalid -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        m_invalid = QRegion();
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) const
{
    QRect r = m_invalid.boundingRect();
    if (rect)
        *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return !m_invalid.isEmpty();
}

// Paints at once instead of waiting for Qt's paint event, if there is anything to paint.
void CWnd::UpdateWindow()
{
    if (m_backed && !m_invalid.isEmpty())
        PaintNow();
}

void CWnd::PaintNow()
{
    std::weak_ptr<int> alive = m_life;
    // Cleared first, so that afterwards it tells about this paint and not an earlier one.
    m_paintValidated = false;
    CallWindowProc(WM_PAINT, 0, 0);
    // A paint handler that did not paint must not make us ask again and again. One that did
    // (CPaintDC validates as it starts) keeps what it invalidated while painting for the next paint.
    if (!alive.expired() && !m_paintValidated)
        m_invalid = QRegion();
}

// Asks Qt to redraw the area but, unlike InvalidateRect, leaves m_invalid alone, so it does not by
// itself cause a WM_PAINT.
void CWnd::ShowBacking(const QRect& area)
{
    if (m_widget)
        m_widget->update(area);
}

// ------------------------------------------------------------------------ focus, capture, relations

CWnd* CWnd::SetFocus()
{
    // Read before the focus moves, as it is the return value. The top-level window is activated
    // first because in Qt only a widget of the active window has the keyboard focus.
    CWnd* old = GetFocus();
    if (m_widget) {
        QWidget* window = m_widget->window();
        if (!window->isActiveWindow())
            window->activateWindow();
        m_widget->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus() { return FromWidget(QApplication::focusWidget()); }

CWnd* CWnd::SetCapture()
{
    CWnd* previous = g_capture;
    if (previous == this)
        return previous;
    // The previous holder is told with WM_CAPTURECHANGED before the new one is entered.
    if (previous)
        ReleaseCapture();
    g_capture = this;
    // Qt can grab the mouse only for a visible widget; a hidden window is recorded as the holder
    // without a grab.
    if (m_widget && m_widget->isVisible())
        m_widget->grabMouse();
    return previous;
}

CWnd* CWnd::GetCapture() { return g_capture; }

// The parent of a child, or the owner of a top-level window, as the system function does.
CWnd* CWnd::GetParent() const { return FromHandlePermanent(m_hWndParent ? m_hWndParent : m_hWndOwner); }

// Works only for child windows, and only with a new parent that has a widget; otherwise nothing
// changes. Returns the former parent in either case.
CWnd* CWnd::SetParent(CWnd* newParent)
{
    CWnd* old = GetParent();
    if (!m_widget || !(m_style & WS_CHILD) || !newParent || !newParent->m_widget)
        return old;
    if (CWnd* parent = FromHandlePermanent(m_hWndParent))
        std::erase(parent->m_children, this);
    m_hWndParent = newParent->m_hWnd;
    newParent->m_children.push_back(this);
    // Qt hides a widget when it gets another parent, so one that was shown has to be shown again.
    const bool visible = !m_widget->isHidden();
    m_widget->setParent(newParent->m_widget);
    if (visible)
        m_widget->show();
    return old;
}

CWnd* CWnd::GetOwner() const
{
    if (m_hWndOwner)
        return FromHandle(m_hWndOwner);
    return GetParent();
}

// Follows parents and not owners, so for a control in an owned dialog it ends at the dialog.
CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* w = this;
    while (CWnd* parent = FromHandlePermanent(w->m_hWndParent))
        w = parent;
    return const_cast<CWnd*>(w);
}

// True for a descendant at any depth, but not for the window itself; FALSE for null.
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    for (const CWnd* w = wnd ? FromHandlePermanent(wnd->m_hWndParent) : nullptr; w; w = FromHandlePermanent(w->m_hWndParent))
        if (w == this)
            return TRUE;
    return FALSE;
}

// Returns a copy, so the caller can destroy children while walking it.
std::vector<CWnd*> CWnd::GetChildren() const { return m_children; }

// ------------------------------------------------------------------------------------ dialog items

CWnd* CWnd::GetDlgItem(int id) const
{
    // Searches the direct children only, and the first match wins if an id occurs twice. The cast
    // lets an id of -1 match one stored as 0xFFFFFFFF.
    for (CWnd* c : m_children)
        if (int(c->m_nID) == id)
            return c;
    return nullptr;
}

int CWnd::SetDlgCtrlID(int id)
{
    int old = int(m_nID);
    m_nID = UINT(id);
    return old;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

// Emptied first, so a missing control gives an empty text and 0, not what the string held before.
int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPTSTR buffer, int maxCount) const
{
    if (CWnd* item = GetDlgItem(id))
        return item->GetWindowText(buffer, maxCount);
    if (buffer && maxCount > 0)
        buffer[0] = '\0';
    return 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString text;
    // The same bits read two ways: 0xFFFFFFFF is written as -1 if signed and as 4294967295 if not.
    if (isSigned)
        text.Format("%d", int(value));
    else
        text.Format("%u", value);
    SetDlgItemText(id, text.GetString());
}

// The whole text, apart from blanks around it, must be a number in range. " 42 " gives 42, "42a"
// gives 0 with translated FALSE, and "-1" is accepted only if signed, returned as 0xFFFFFFFF. As 0
// is also a valid number, only translated tells a failure apart.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    if (translated)
        *translated = FALSE;
    CString text;
    if (!GetDlgItem(id))
        return 0;
    GetDlgItemText(id, text);
    text.Trim();
    const char* begin = text.GetString();
    if (!*begin)
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    if (*end || errno == ERANGE)
        return 0;
    // The value is held in 64 bits, so both 32-bit ranges can be checked without overflow.
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return UINT(value);
}

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check); }

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return UINT(const_cast<CWnd*>(this)->SendDlgItemMessage(id, BM_GETCHECK));
}

// ------------------------------------------------------------------------------ timers and others

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // Without a window there is nothing to attach a timer to, and 0 reports the failure.
    // DestroyWindow stops the timers that are still running.
    return m_hWnd ? CMessageLoop::Instance().SetTimer(m_hWnd, id, elapse, proc) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return m_hWnd ? CMessageLoop::Instance().KillTimer(m_hWnd, id) : FALSE; }

void CWnd::BeginWaitCursor() { WaitCursor::Begin(); }
void CWnd::EndWaitCursor() { WaitCursor::End(); }
void CWnd::RestoreWaitCursor() { WaitCursor::Restore(); }

// The menu is made on the first request. With revert set the standard menu is built anew and null
// is returned; a pointer from an earlier call is then no longer valid, as the window owns the
// menu.
CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (revert || !m_systemMenu) {
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->CreatePopupMenu();
        m_systemMenu->AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
        m_systemMenu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
        m_systemMenu->AppendMenu(MF_STRING, SC_SIZE, "&Size");
        m_systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
        m_systemMenu->AppendMenu(MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        m_systemMenu->AppendMenu(MF_SEPARATOR);
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        // Set after the items are in, so filling the menu does not trigger it. From then on
        // greying or removing SC_CLOSE also takes the close button off the title bar.
        m_systemMenu->SetChangeHook([this] { ApplyWindowFlags(); });
        ApplyWindowFlags();
    }
    return revert ? nullptr : m_systemMenu.get();
}

BOOL ReleaseCapture()
{
    CWnd* had = g_capture;
    if (!had)
        return TRUE;
    // Cleared before the message goes out, so a WM_CAPTURECHANGED handler sees no capture, and a
    // further call from it returns at once.
    g_capture = nullptr;
    // The widget may not hold the grab, as SetCapture does not take one for a hidden window.
    if (QWidget* w = had->GetWidget(); w && QWidget::mouseGrabber() == w)
        w->releaseMouse();
    had->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
