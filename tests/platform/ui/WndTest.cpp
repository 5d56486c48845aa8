/*
 * Checks the window class on top of Qt widgets, in both directions: Qt events must arrive as
 * window messages, and calls on the window must show in its widget. CLogWnd writes each message it
 * handles as a short text, and the tests compare these texts with what they sent. Painting goes
 * into a backing image that the widget shows, so pictures are checked by reading pixels. The last
 * part checks that an exception in a handler leaves no trace in the record of the current message.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/ClientDC.h"
#include "ui/MessageLoop.h"
#include "ui/Wnd.h"
#include "ui/WmMacros.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A COLORREF keeps red in its lowest byte, while Qt's pixels keep it in the highest colour byte,
// so this colour reads back as 0xFF0000.
constexpr COLORREF kRed = 0x0000FF;

// A window that logs the messages it gets, with the handler signatures of the framework.
class CLogWnd : public CWnd {
public:
    std::vector<std::string> log;
    int paints = 0;
    bool closeLogged = false;

    std::string Last() const { return log.empty() ? "" : log.back(); }
    bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

protected:
    // Returning 0 lets the creation go on.
    int OnCreate(LPCREATESTRUCT cs)
    {
        log.push_back("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
        return 0;
    }
    void OnPaint()
    {
        ++paints;
        // The paint DC also marks the window as valid. Without it the update area would stay and
        // the window would be painted again.
        CPaintDC dc(this);
        // Covers only the top left 20 by 20; the rest keeps the erased background, which the pixel
        // tests rely on.
        dc.FillSolidRect(0, 0, 20, 20, kRed);
    }
    void OnSize(UINT type, int cx, int cy) { log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // Common text for the mouse handlers: name, key flags, then x,y in client coordinates, as in
    // "ldown 5 5,6".
    void Mouse(const char* what, UINT flags, CPoint p)
    {
        log.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnLButtonDown(UINT flags, CPoint p) { Mouse("ldown", flags, p); }
    void OnLButtonUp(UINT flags, CPoint p) { Mouse("lup", flags, p); }
    void OnLButtonDblClk(UINT flags, CPoint p) { Mouse("ldbl", flags, p); }
    void OnRButtonDown(UINT flags, CPoint p) { Mouse("rdown", flags, p); }
    void OnMouseMove(UINT flags, CPoint p) { Mouse("move", flags, p); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint)
    {
        log.push_back("wheel " + std::to_string(flags) + " " + std::to_string(delta));
        return TRUE;
    }
    void OnKeyDown(UINT vk, UINT, UINT) { log.push_back("keydown " + std::to_string(vk)); }
    void OnKeyUp(UINT vk, UINT, UINT) { log.push_back("keyup " + std::to_string(vk)); }
    void OnChar(UINT ch, UINT, UINT) { log.push_back("char " + std::to_string(ch)); }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    void OnClose()
    {
        log.push_back("close");
        // The base class destroys the window, so "close" is followed by "destroy" in the log.
        CWnd::OnClose();
    }
    void OnDestroy() { log.push_back("destroy"); }
    DECLARE_MESSAGE_MAP()
};

// A handler is reached only through its entry here; a message without one, such as the release of
// the right button, leaves nothing in the log.
BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    // A visible top-level window of 200 x 100.
    void CreateTop(CWnd& wnd, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        // A failed ASSERT ends only this helper, not the test that called it. The rectangle runs
        // from 10,10 to 210,110, which gives the 200 by 100 that the tests expect.
        ASSERT_TRUE(wnd.CreateEx(0, "VamberTest", "Test window", style, CRect(10, 10, 210, 110), nullptr, 0));
    }
};

// Drops the alpha byte, so colours compare as 0xRRGGBB.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST_F(WndTest, CreationSendsCreateAndSizeAndDestroyFreesTheHandle)
{
    CLogWnd wnd;
    CreateTop(wnd);
    // Kept in a local, because the object loses its handle when the window is destroyed and the
    // checks after that still need it.
    HWND hwnd = wnd.GetSafeHwnd();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_GE(wnd.log.size(), 2u);
    // The creation message comes before the first size message.
    EXPECT_EQ(wnd.log[0], "create 200x100");
    EXPECT_EQ(wnd.log[1], "size 0 200x100");
    EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(wnd.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(FindWindow("VamberTest", "Test window"), hwnd);

    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.Last(), "destroy");
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    // There is no window left, so a second call reports failure.
    EXPECT_FALSE(wnd.DestroyWindow());
}

TEST_F(WndTest, MouseInputArrivesWithClientCoordinatesAndKeyFlags)
{
    CLogWnd wnd;
    CreateTop(wnd);
    QWidget* w = wnd.GetWidget();
    // An action and the log entry it must cause. The number after the name adds up key flags: left
    // button 1, right button 2, Shift 4, Control 8. So 5 is the left button with Shift and 10 the
    // right button with Control.
    struct Case {
        std::function<void()> act;
        std::string expected;
    } cases[] = {
        // First: QTest moves with the modifiers of the events before.
        {[&] { QTest::mouseMove(w, QPoint(30, 40)); }, "move 0 30,40"},
        {[&] { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20)); }, "ldown 1 10,20"},
        {[&] { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(11, 21)); }, "lup 0 11,21"},
        {[&] { QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6)); }, "ldown 5 5,6"},
        {[&] { QTest::mouseRelease(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6)); }, "lup 4 5,6"},
        {[&] {
             // 199,99 is the last pixel inside a window of 200 by 100. The release keeps the
             // button from being held into the next case.
             QTest::mousePress(w, Qt::RightButton, Qt::ControlModifier, QPoint(199, 99));
             QTest::mouseRelease(w, Qt::RightButton, Qt::ControlModifier, QPoint(199, 99));
         },
         "rdown 10 199,99"},
        {[&] {
             // An angle of -120 is one notch of the wheel towards the user. QTest has no call for
             // it here, so the event is built and sent directly.
             QWheelEvent e(QPointF(3, 4), QPointF(w->mapToGlobal(QPoint(3, 4))), QPoint(), QPoint(0, -120),
                           Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w, &e);
         },
         "wheel 8 -120"},
        // Last: QTest leaves the button down after a double click.
        {[&] { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8)); }, "ldbl 1 7,8"},
    };
    for (const Case& c : cases) {
        wnd.log.clear();
        c.act();
        // Looks for the entry anywhere in the log, because one action can log more than one
        // message.
        EXPECT_TRUE(wnd.Has(c.expected)) << c.expected << " not in: " << (wnd.log.empty() ? "" : wnd.log.front());
    }
}

TEST_F(WndTest, KeysArriveAsVirtualKeysAndCharacters)
{
    CLogWnd wnd;
    CreateTop(wnd);
    QWidget* w = wnd.GetWidget();
    // The complete log for one key click. A letter gives its upper-case code as a key (65) and the
    // typed character (97 for a); keys without a character, such as F5 and Left, skip the "char"
    // entry. The 7 on the keypad has its own key code, 103, but the character 55 of any 7.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, {"keydown 65", "char 97", "keyup 65"}},
        {Qt::Key_Return, Qt::NoModifier, {"keydown 13", "char 13", "keyup 13"}},
        {Qt::Key_Escape, Qt::NoModifier, {"keydown 27", "char 27", "keyup 27"}},
        {Qt::Key_F5, Qt::NoModifier, {"keydown 116", "keyup 116"}},
        {Qt::Key_Left, Qt::NoModifier, {"keydown 37", "keyup 37"}},
        {Qt::Key_7, Qt::KeypadModifier, {"keydown 103", "char 55", "keyup 103"}},
    };
    for (const Case& c : cases) {
        wnd.log.clear();
        QTest::keyClick(w, c.key, c.modifiers);
        // Compares the whole log, so an extra or misplaced message fails too.
        EXPECT_EQ(wnd.log, c.expected) << "key " << c.key;
    }
}

TEST_F(WndTest, PaintDrawsIntoTheBackingImageThatTheWidgetShows)
{
    CLogWnd wnd;
    CreateTop(wnd);
    // Paints at once instead of waiting for the message loop.
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
    // Qt paints a window once it is exposed.
    ASSERT_TRUE(UiPump::RunUntil([&] { return wnd.GetWidget()->windowHandle()->isExposed(); }));
    UiPump::Pump();
    EXPECT_EQ(Pixel(wnd.BackingImage(), 5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(wnd.BackingImage(), 50, 50), 0xFFFFFFu); // erased with the background
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1) << "nothing invalid, nothing to paint";

    // A repaint by Qt shows the image without painting again; an invalidation paints again.
    wnd.GetWidget()->repaint();
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(wnd.GetWidget()->grab().toImage().pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // Only this small area is invalid, and GetUpdateRect must report just that area.
    CRect area(0, 0, 4, 4);
    wnd.InvalidateRect(&area);
    CRect update;
    EXPECT_TRUE(wnd.GetUpdateRect(&update));
    EXPECT_EQ(update, area);
    // The window is invalid this time, so the same repaint call that left the count alone above
    // now leads to OnPaint.
    wnd.GetWidget()->repaint();
    EXPECT_EQ(wnd.paints, 2);
    EXPECT_FALSE(wnd.GetUpdateRect(&update));
}

TEST_F(WndTest, DrawingOutsidePaintIsShownAndAnInversionTwiceRestoresThePicture)
{
    CLogWnd wnd;
    CreateTop(wnd);
    wnd.UpdateWindow();
    // A deep copy, so the drawing below cannot change it.
    QImage before = wnd.BackingImage().copy();
    {
        // The braces end the DC before the picture is looked at.
        CClientDC dc(&wnd);
        dc.PatBlt(0, 0, 40, 40, DSTINVERT);
    }
    // Inverting turns the red 0xFF0000 into 0x00FFFF, and the white at 30,30 into black.
    EXPECT_EQ(Pixel(wnd.BackingImage(), 5, 5), 0x00FFFFu);
    EXPECT_EQ(Pixel(wnd.BackingImage(), 30, 30), 0x000000u);
    wnd.GetWidget()->repaint();
    EXPECT_EQ(wnd.paints, 1) << "showing client drawing must not repaint over it";
    EXPECT_EQ(wnd.GetWidget()->grab().toImage().pixel(30, 30) & 0xFFFFFF, 0x000000u);
    {
        CClientDC dc(&wnd);
        dc.PatBlt(0, 0, 40, 40, DSTINVERT);
    }
    // A second inversion of the same area cancels the first, bit by bit.
    EXPECT_EQ(wnd.BackingImage(), before);
}

TEST_F(WndTest, SizeComesFromMoveWindowAndFromQt)
{
    CLogWnd wnd;
    CreateTop(wnd);
    // The arguments are left, top, width and height, so the size message must say 300x150.
    wnd.MoveWindow(20, 30, 300, 150);
    EXPECT_EQ(wnd.Last(), "size 0 300x150");
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 300, 150));
    // The other way round: Qt changes the size and the window must learn of it.
    wnd.GetWidget()->resize(320, 160);
    UiPump::Pump();
    EXPECT_EQ(wnd.Last(), "size 0 320x160");
    size_t count = wnd.log.size();
    // The zeros for width and height are ignored because of SWP_NOSIZE.
    wnd.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(wnd.log.size(), count) << "a move alone does not resize";
    // The image has followed the last size change.
    EXPECT_EQ(wnd.BackingImage().size(), QSize(320, 160));
}

TEST_F(WndTest, ClosingGoesThroughCloseToDestroyUnlessTheSystemMenuIsLocked)
{
    CLogWnd wnd;
    CreateTop(wnd);
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    // The five commands deleted below, the separator and Close.
    EXPECT_EQ(menu->GetMenuItemCount(), 7);
    // Lock it the way a running procedure does: remove all but Close, and grey Close.
    for (UINT id : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_MOVE})
        EXPECT_TRUE(menu->DeleteMenu(id, MF_BYCOMMAND));
    // With the commands gone, the separator stands first.
    EXPECT_TRUE(menu->DeleteMenu(0, MF_BYPOSITION)); // the separator
    EXPECT_EQ(menu->GetMenuItemCount(), 1);
    // The return value is the state before the change, so Close was enabled until now.
    EXPECT_EQ(menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    Qt::WindowFlags flags = wnd.GetWidget()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // With Close greyed the request gets no further: no close message is sent and the window
    // stays.
    wnd.GetWidget()->close();
    UiPump::Pump();
    EXPECT_FALSE(wnd.Has("close"));
    EXPECT_NE(wnd.GetSafeHwnd(), nullptr);

    // TRUE throws the changed menu away and returns null; the title bar buttons come back with the
    // default menu.
    EXPECT_EQ(wnd.GetSystemMenu(TRUE), nullptr);
    flags = wnd.GetWidget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    wnd.GetWidget()->close();
    UiPump::Pump();
    EXPECT_TRUE(wnd.Has("close"));
    EXPECT_EQ(wnd.Last(), "destroy");
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

TEST_F(WndTest, TopmostAndStateFollowTheCalls)
{
    CLogWnd wnd;
    CreateTop(wnd);
    // The zeros have no effect, as the flags keep position and size.
    EXPECT_TRUE(wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(wnd.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(wnd.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);

    // The result tells whether the window was disabled before the call, so it is FALSE here and
    // TRUE when the window is enabled again.
    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_FALSE(wnd.IsWindowEnabled());
    EXPECT_TRUE(wnd.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(wnd.EnableWindow(TRUE));
    // The result is the visibility before the call.
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(wnd.IsWindowVisible());
    EXPECT_FALSE(TopLevelWindows().front().Has(WindowEntry::Visible));

    // The three bytes are the letters Łół in code page 1250. The window keeps them as bytes, so
    // the length is 8 + 3 = 11, while the Qt title must show them as Unicode.
    wnd.SetWindowText("Patient \xA3\xF3\xB3");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, CString("Patient \xA3\xF3\xB3"));
    EXPECT_EQ(wnd.GetWindowTextLength(), 11);
    EXPECT_EQ(wnd.GetWidget()->windowTitle(), QString::fromUtf8("Patient Łół"));
    char small[5];
    // A buffer of 5 holds four characters and the closing zero.
    EXPECT_EQ(wnd.GetWindowText(small, 5), 4);
    EXPECT_STREQ(small, "Pati");
}

TEST_F(WndTest, ChildWindowsHaveUniqueShortHandlesAndGoWithTheirParent)
{
    CLogWnd parent;
    CreateTop(parent);
    // The test owns the child objects, so they can still be asked after the parent has taken their
    // windows down.
    std::vector<std::unique_ptr<CLogWnd>> children;
    std::set<WORD> shortHandles;
    for (int i = 0; i < 40; ++i) {
        auto child = std::make_unique<CLogWnd>();
        ASSERT_TRUE(child->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(i, i, i + 10, i + 10), &parent, 1000 + i));
        // Collects the low 16 bits of each handle; a set drops duplicates, so its size shows
        // whether they are unique.
        shortHandles.insert(LOWORD(HandleValue(child->GetSafeHwnd())));
        children.push_back(std::move(child));
    }
    shortHandles.insert(LOWORD(HandleValue(parent.GetSafeHwnd())));
    // 40 children and the parent.
    EXPECT_EQ(shortHandles.size(), 41u);
    for (int i = 0; i < 40; ++i) {
        CLogWnd* child = children[size_t(i)].get();
        HWND h = child->GetSafeHwnd();
        EXPECT_EQ(CWnd::FromHandle(h), child);
        // The low 16 bits alone must be enough to find the window again.
        EXPECT_EQ(CWnd::FromHandle(HandleFromValue(LOWORD(HandleValue(h)))), child);
        EXPECT_EQ(parent.GetDlgItem(1000 + i), child);
        EXPECT_EQ(child->GetDlgCtrlID(), 1000 + i);
        EXPECT_EQ(child->GetParent(), &parent);
        EXPECT_TRUE(parent.IsChild(child));
    }
    CRect r;
    children[5]->GetWindowRect(&r);
    // Takes the screen rectangle back into the parent's coordinates, where child 5 was placed at
    // 5,5.
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(5, 5, 15, 15));

    HWND first = children[0]->GetSafeHwnd();
    parent.DestroyWindow();
    for (const auto& child : children) {
        EXPECT_EQ(child->GetSafeHwnd(), nullptr);
        EXPECT_TRUE(child->Has("destroy"));
    }
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(CWnd::FromHandle(first), nullptr);
}

TEST_F(WndTest, DialogItemTextAndNumbersGoThroughMessages)
{
    CLogWnd parent;
    CreateTop(parent);
    CWnd edit;
    ASSERT_TRUE(edit.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 101));
    // A text, how to read it, and the number and success flag expected. Blanks around a number are
    // allowed, but letters after it, an empty text, or a minus sign in an unsigned read fail with
    // 0. The limits are checked on both sides: 4294967295 still fits an unsigned number and
    // 4294967296 does not; 2147483648 is one too many for a signed one.
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"42", TRUE, 42, TRUE},       {" -7 ", TRUE, UINT(-7), TRUE}, {"-7", FALSE, 0, FALSE},
        {"12a", TRUE, 0, FALSE},      {"", TRUE, 0, FALSE},          {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        parent.SetDlgItemText(101, c.text);
        // Neither TRUE nor FALSE, so the comparison below fails if the call does not write its
        // result.
        BOOL translated = -1;
        EXPECT_EQ(parent.GetDlgItemInt(101, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // The value travels as unsigned; the TRUE makes it be written with its sign, as three
    // characters.
    parent.SetDlgItemInt(101, UINT(-15), TRUE);
    CString text;
    EXPECT_EQ(parent.GetDlgItemText(101, text), 3);
    EXPECT_EQ(text, CString("-15"));
    BOOL translated = TRUE;
    // There is no control 999: the number is 0 and the flag is cleared.
    EXPECT_EQ(parent.GetDlgItemInt(999, &translated), 0u);
    EXPECT_FALSE(translated);
}

namespace {

// A window whose handler of one message throws, and that notes the current message of the others.
class CThrowingWnd : public CWnd {
public:
    static constexpr UINT WM_THROW = WM_USER + 40;
    static constexpr UINT WM_NOTE = WM_USER + 41;
    const MSG* noted = nullptr;
    UINT notedMessage = 0;

protected:
    // Throws before the base class sees the message, so the exception leaves through SendMessage
    // itself.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_THROW)
            throw std::runtime_error("handler failed");
        if (message == WM_NOTE) {
            noted = GetCurrentMessage();
            // Copied out during the call, because the current message is gone once the handler
            // returns.
            notedMessage = noted ? noted->message : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(WndTest, AHandlerThatThrowsLeavesNoCurrentMessageBehind)
{
    CThrowingWnd wnd;
    CreateTop(wnd);
    // The exception must reach the sender unchanged.
    EXPECT_THROW(wnd.SendMessage(CThrowingWnd::WM_THROW, 0, 0), std::runtime_error);
    EXPECT_EQ(nullptr, CWnd::GetCurrentMessage());
    // A normal message afterwards shows that the record still works: it is set during the handler
    // and empty again after it.
    wnd.SendMessage(CThrowingWnd::WM_NOTE, 0, 0);
    EXPECT_EQ(CThrowingWnd::WM_NOTE, wnd.notedMessage);
    EXPECT_EQ(nullptr, CWnd::GetCurrentMessage());
    wnd.DestroyWindow();
}
