/*
 * Tests the way of commands, notifications and keys through a small application with a frame and a
 * view inside it. Menu commands try the view, then the frame, then the application; notifications
 * are offered to the child that sent them before the parent's map sees them; keys pass the
 * application before they reach the view. The handlers write to one shared log, and the tests
 * compare it with the expected order. The fixture builds the application and its window afresh for
 * each test.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/WinApp.h"
#include "ipc/Bus.h"
#include "ui/MessageLoop.h"
#include "ui/Wnd.h"
#include "ui/WmMacros.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT ID_VIEW_ONLY = 32800, ID_FRAME_ONLY = 32801, ID_APP_ONLY = 32802, ID_LOCKED = 32803,
               ID_EVERYWHERE = 32804;
constexpr UINT IDC_CHILD = 100, CODE_CHANGED = 5;
constexpr int NM_PICKED = -2;

// Shared by the handlers of the application, frame, view and child, so that its order shows who
// was asked. SetUp empties it, and tests with several steps empty it between them.
std::vector<std::string> g_log;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("RoutingTest") {}
    int idles = 0;
    int exits = 0;
    bool swallowF2 = true;
    bool closeWhenIdle = false;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override
    {
        ++idles;
        // Posted rather than sent, so the frame is not destroyed while OnIdle is still running.
        if (closeWhenIdle && m_pMainWnd)
            m_pMainWnd->PostMessage(WM_CLOSE);
        return CWinApp::OnIdle(count);
    }
    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance();
    }
    BOOL PreTranslateMessage(tagMSG* msg) override
    {
        // Returning TRUE ends the handling of the message here, so the view gets no WM_KEYDOWN for
        // F2.
        if (swallowF2 && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_F2)) {
            g_log.push_back("app took F2");
            return TRUE;
        }
        return CWinApp::PreTranslateMessage(msg);
    }

protected:
    void OnAppOnly() { g_log.push_back("app"); }
    void OnEverywhere() { g_log.push_back("app everywhere"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
    ON_COMMAND(ID_EVERYWHERE, OnEverywhere)
END_MESSAGE_MAP()

class CViewLike : public CWnd {
protected:
    void OnViewOnly() { g_log.push_back("view"); }
    void OnEverywhere() { g_log.push_back("view everywhere"); }
    void OnLocked() { g_log.push_back("locked ran"); }
    void OnUpdateLocked(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnKeyDown(UINT vk, UINT, UINT) { g_log.push_back("view key " + std::to_string(vk)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CViewLike, CWnd)
    ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
    ON_COMMAND(ID_EVERYWHERE, OnEverywhere)
    ON_COMMAND(ID_LOCKED, OnLocked)
    ON_UPDATE_COMMAND_UI(ID_LOCKED, OnUpdateLocked)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// The routing order a frame gives commands: its active view, itself, then the application.
class CFrameLike : public CWnd {
public:
    CViewLike view;

    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        // The view is skipped while it has no window. The first TRUE ends the search, so a command
        // known to both view and frame runs in the view alone.
        if (view.GetSafeHwnd() && view.OnCmdMsg(id, code, extra))
            return TRUE;
        if (CWnd::OnCmdMsg(id, code, extra))
            return TRUE;
        CWinApp* app = AfxGetApp();
        return app && app->OnCmdMsg(id, code, extra);
    }

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        // -1 from WM_CREATE makes the creation of the frame fail, so InitInstance returns FALSE
        // and SetUp stops the test.
        return view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, 1) ? 0 : -1;
    }
    void OnFrameOnly() { g_log.push_back("frame"); }
    void OnEverywhere() { g_log.push_back("frame everywhere"); }
    void OnChildChanged() { g_log.push_back("child changed"); }
    void OnPicked(NMHDR* header, LRESULT* result)
    {
        g_log.push_back("picked " + std::to_string(header->idFrom));
        *result = 77;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFrameLike, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
    ON_COMMAND(ID_EVERYWHERE, OnEverywhere)
    ON_CONTROL(CODE_CHANGED, IDC_CHILD, OnChildChanged)
    ON_NOTIFY(NM_PICKED, IDC_CHILD, OnPicked)
END_MESSAGE_MAP()

BOOL CTestApp::InitInstance()
{
    auto* frame = new CFrameLike;
    if (!frame->CreateEx(0, "VamberFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0))
        return FALSE;
    m_pMainWnd = frame;
    return TRUE;
}

// A control that handles its own notifications when asked to (reflection).
class CSelfishChild : public CWnd {
public:
    bool keep = false;
    // Offered the child's own notification before the parent handles it. FALSE passes it on to the
    // parent; TRUE keeps it, and *result becomes the answer the sender gets.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override
    {
        if (!keep)
            return FALSE;
        g_log.push_back(message == WM_COMMAND ? "child kept command" : "child kept notify");
        *result = 5;
        return TRUE;
    }
};

class CommandRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget, so this comes before
        // InitInstance creates the frame.
        EnsureQtApplication();
        g_log.clear();
        ASSERT_TRUE(app.InitInstance());
        // A second pointer is kept because m_pMainWnd is null once the main window has been
        // closed.
        frame = static_cast<CFrameLike*>(app.m_pMainWnd);
    }
    void TearDown() override
    {
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        // Destroying the window does not delete the frame object, so the fixture does it, also
        // after a test that closed the window itself. If InitInstance failed, frame is still null
        // and nothing is deleted.
        delete frame;
    }
    CTestApp app;
    CFrameLike* frame = nullptr;
};

} // namespace

TEST_F(CommandRoutingTest, MenuCommandsGoViewFrameApplicationAndDisabledOnesDoNotRun)
{
    // ID_EVERYWHERE has a handler at all three stations and must run in the first one. ID_LOCKED
    // has a handler too, but its update handler disables it, and 32899 has none; both leave the
    // log empty.
    struct Case {
        UINT id;
        std::vector<std::string> expected;
    } cases[] = {
        {ID_VIEW_ONLY, {"view"}},
        {ID_FRAME_ONLY, {"frame"}},
        {ID_APP_ONLY, {"app"}},
        {ID_EVERYWHERE, {"view everywhere"}},
        {ID_LOCKED, {}},
        {32899, {}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        // A zero lParam marks a menu command; a control puts its window handle there.
        frame->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(g_log, c.expected) << c.id;
    }
}

TEST_F(CommandRoutingTest, ChildNotificationsReachTheParentUnlessTheChildKeepsThem)
{
    CSelfishChild child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, IDC_CHILD));
    HWND h = child.GetSafeHwnd();
    // The code is unsigned in the header, so the negative NM_PICKED is converted.
    NMHDR header{h, IDC_CHILD, UINT(NM_PICKED)};
    // The low word holds the control's id and the high word the code, here 100 and 5. The handle
    // in lParam makes it a control notification, which is offered to the child first.
    EXPECT_EQ(frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, CODE_CHANGED), LPARAM(HandleValue(h))), 1);
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, IDC_CHILD, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child changed", "picked 100"}));

    g_log.clear();
    child.keep = true;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, CODE_CHANGED), LPARAM(HandleValue(h)));
    // 5 is the child's answer; 77 would mean that the frame's handler had run.
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, IDC_CHILD, reinterpret_cast<LPARAM>(&header)), 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child kept command", "child kept notify"}));
}

TEST_F(CommandRoutingTest, ACommandPostedByAWorkerIsRoutedOnTheInterfaceThread)
{
    HWND target = frame->GetSafeHwnd();
    // The handle is fetched before the thread starts, and join waits until the command is posted.
    // The handler then runs inside the pump below, so the log is touched by one thread.
    std::thread([target] { PostMessage(target, WM_COMMAND, ID_VIEW_ONLY, 0); }).join();
    EXPECT_TRUE(UiPump::RunUntil([] { return !g_log.empty(); }));
    EXPECT_EQ(g_log, std::vector<std::string>{"view"});
}

TEST_F(CommandRoutingTest, TheApplicationSeesInputFirst)
{
    QTest::keyClick(frame->view.GetWidget(), Qt::Key_F2);
    QTest::keyClick(frame->view.GetWidget(), Qt::Key_F3);
    // 114 is VK_F3 (0x72), the Windows key code rather than Qt's. F2 is missing from the view's
    // entries because the application took it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"app took F2", "view key 114"}));
}

TEST_F(CommandRoutingTest, ClosingTheMainWindowEndsRun)
{
    app.closeWhenIdle = true;
    // The close is posted from OnIdle, so it arrives when the loop is already running. Without it
    // Run would not return.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The frame object is still alive here, but its window and the view's window inside it are
    // gone.
    EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame->view.GetSafeHwnd(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}
