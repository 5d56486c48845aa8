/*
 * Builds a complete application with a template, document, frame and view and checks how they
 * cooperate on commands, tool and status bars, menus, accelerators, closing and scrolling. The
 * test classes write a line to a shared log when a handler runs, and several handle the same
 * command, so the log shows who got it first. Update handlers grey or check items when a test
 * sends the idle message or opens a menu, as there is no message loop to do it. Setup opens the
 * document, which already leaves one log entry, and teardown has to cope with a frame that the
 * test has closed.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "resources/resource.h"

#include "core/WinApp.h"
#include "ui/ClientDC.h"
#include "ui/DC.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/MessageLoop.h"
#include "ui/Document.h"
#include "ui/FrameWnd.h"
#include "ui/Menu.h"
#include "ui/ScrollView.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all the handlers below and emptied by SetUp. Tests that compare the whole log clear it
// again before the step they examine.
std::vector<std::string> g_log;
// While true, the view's update handler disables ID_TEST_MARK, although it is the application that
// carries the command out.
bool g_markLocked = false;

// The last stop of the command route. It also handles ID_TEST_START, which it gets only when
// nobody earlier on the route has taken it.
class CRouteApp : public CWinApp {
public:
    CRouteApp() : CWinApp("FrameTest") {}

protected:
    void OnStart() { g_log.push_back("app start"); }
    void OnMark() { g_log.push_back("app mark"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
    ON_COMMAND(ID_TEST_START, OnStart)
    ON_COMMAND(ID_TEST_MARK, OnMark)
END_MESSAGE_MAP()

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    // Takes the place of the real question: it logs that it was asked and returns the scripted
    // answer, where FALSE keeps the window open.
    BOOL SaveModified() override
    {
        g_log.push_back("save prompt");
        return answer;
    }
    BOOL answer = TRUE;

protected:
    void OnStop() { g_log.push_back("doc stop"); }
    void OnStart() { g_log.push_back("doc start"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)

BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
    ON_COMMAND(ID_TEST_STOP, OnStop)
    ON_COMMAND(ID_TEST_START, OnStart)
END_MESSAGE_MAP()

class CRouteView : public CScrollView {
    DECLARE_DYNCREATE(CRouteView)
public:
    void OnInitialUpdate() override
    {
        g_log.push_back("initial update");
        CScrollView::OnInitialUpdate();
    }
    void OnDraw(CDC*) override {}

protected:
    void OnStart() { g_log.push_back("view start"); }
    // Enabling is asked along the same route as the command. The view can therefore disable a
    // command that it does not handle itself.
    void OnUpdateMark(CCmdUI* ui) { ui->Enable(!g_markLocked); }
    void OnUpdateStop(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CScrollView)

BEGIN_MESSAGE_MAP(CRouteView, CScrollView)
    ON_COMMAND(ID_TEST_START, OnStart)
    ON_UPDATE_COMMAND_UI(ID_TEST_MARK, OnUpdateMark)
    ON_UPDATE_COMMAND_UI(ID_TEST_STOP, OnUpdateStop)
END_MESSAGE_MAP()

// A frame that refuses to close while its lock is set, with a tool bar and a status bar.
class CRouteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRouteFrame)
public:
    bool locked = false;
    CToolBar toolBar;
    CStatusBar statusBar;
    CString patient = "P. Novak";

protected:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The bars are children of this window, so the base class has to finish first. Returning
        // -1 from here makes the creation of the window fail.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The separator stands for the message pane at index 0; the patient pane comes after it at
        // index 1.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_PATIENT};
        if (!toolBar.CreateEx(this) || !toolBar.LoadToolBar(IDR_MAINFRAME) || !statusBar.Create(this) ||
            !statusBar.SetIndicators(indicators, 2))
            return -1;
        return 0;
    }
    void OnClose()
    {
        // Returning without calling the base class is what keeps the window open; the document is
        // not even asked to save.
        if (locked) {
            g_log.push_back("close refused");
            return;
        }
        CFrameWnd::OnClose();
    }
    void OnStop() { g_log.push_back("frame stop"); }
    void OnUpdatePatient(CCmdUI* ui) { ui->SetText(patient); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(ID_TEST_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_PATIENT, OnUpdatePatient)
END_MESSAGE_MAP()

class FrameWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        g_log.clear();
        g_markLocked = false;
        // The three runtime classes let the template create the objects itself, so the test has to
        // find them afterwards: the document from the open call, the view from the document and
        // the frame from the view.
        tmpl = new CSingleDocTemplate(IDR_VAMBERTYPE, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                      RUNTIME_CLASS(CRouteView));
        AfxGetDocManager()->AddDocTemplate(tmpl);
        doc = dynamic_cast<CRouteDoc*>(tmpl->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        ASSERT_NE(pos, nullptr);
        view = dynamic_cast<CRouteView*>(doc->GetNextView(pos));
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CRouteFrame*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        app.m_pMainWnd = frame;
        // The handle is kept because a test may close the frame, after which the pointer must not
        // be used but the handle can still be looked up.
        frameHandle = frame->GetSafeHwnd();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        // A test's hook refers to that test's local variables, which are gone by now.
        CMenu::SetTrackHook(nullptr);
        // The lookup gives null when the test has already closed the frame, so the window is not
        // destroyed twice.
        if (CWnd* wnd = CWnd::FromHandlePermanent(frameHandle)) {
            static_cast<CRouteFrame*>(wnd)->locked = false;
            wnd->DestroyWindow();
        }
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        // A closed main window ends the program's loop; the next test runs a new one.
        CMessageLoop::Instance().ResetQuit();
        // The templates go last, after the documents that belong to them have been closed.
        AfxGetDocManager()->RemoveAllDocTemplates();
    }
    // SendMessage returns after the handler has run, so the log can be checked right away.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }

    CRouteApp app;
    CDocTemplate* tmpl = nullptr;
    CRouteDoc* doc = nullptr;
    CRouteView* view = nullptr;
    CRouteFrame* frame = nullptr;
    HWND frameHandle = nullptr;
};

TEST_F(FrameWndTest, TemplateBuildsFrameAndViewAndRunsInitialUpdate)
{
    // A single entry: opening the document runs the view's initial update exactly once.
    EXPECT_EQ(g_log, std::vector<std::string>{"initial update"});
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(view->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(frame->IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    // The frame title is the document string's first field (empty here), so the document's title alone.
    EXPECT_EQ(title, doc->GetTitle());
    frame->SetTitle("Garrow");
    EXPECT_EQ(frame->ComposeTitle("Vamber1"), CString("Vamber1 - Garrow"));
    // A new frame title does not reach the window's caption until the caption is composed again.
    frame->OnUpdateFrameTitle(TRUE);
    frame->GetWindowText(title);
    EXPECT_EQ(title, doc->GetTitle() + " - Garrow");
}

TEST_F(FrameWndTest, CommandsGoViewThenDocumentThenFrameThenApplication)
{
    struct Case {
        UINT id;
        const char* expected;
    };
    // ID_TEST_START: view, doc and app handle it; ID_TEST_STOP: doc and frame; ID_TEST_MARK: app only.
    for (const Case& c : {Case{ID_TEST_START, "view start"}, Case{ID_TEST_STOP, "doc stop"}, Case{ID_TEST_MARK, "app mark"}}) {
        g_log.clear();
        Command(c.id);
        // Comparing the whole log shows that the command stopped at its first handler and did not
        // run further along the route.
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << c.id;
    }
    // Without an active view the document's handlers are out of the route.
    frame->SetActiveView(nullptr);
    g_log.clear();
    Command(ID_TEST_START);
    Command(ID_TEST_STOP);
    // The frame has no handler for ID_TEST_START, so that one falls through to the application,
    // while it handles ID_TEST_STOP itself.
    EXPECT_EQ(g_log, (std::vector<std::string>{"app start", "frame stop"}));
}

TEST_F(FrameWndTest, ToolBarButtonsTakeTheThemesPicturesOrKeepTheirOwnAndCarryTheirTip)
{
    CToolBar& bar = frame->toolBar;
    QAction* start = bar.GetButtonAction(bar.CommandToIndex(ID_TEST_START));
    QAction* stop = bar.GetButtonAction(bar.CommandToIndex(ID_TEST_STOP));
    ASSERT_TRUE(start && stop);
    // The tip is also the text a button shows when it has no picture.
    EXPECT_EQ(start->text().toStdString(), "Start test");
    EXPECT_EQ(start->toolTip().toStdString(), "Start test");
    // Copied before the theme is applied, to compare with afterwards.
    const QImage own = stop->icon().pixmap(16, 15).toImage();
    ASSERT_FALSE(own.isNull()) << "the strip's picture";

    CToolBar::SetIconTheme("Tango");
    bar.SetThemeIcons({{ID_TEST_START, "media-playback-start"}, {ID_TEST_STOP, "no-such-picture-in-any-theme"}});
    // The icon carries the theme's name, which tells it from a picture cut out of the strip.
    EXPECT_EQ(start->icon().name().toStdString(), "media-playback-start");
    EXPECT_EQ(stop->icon().pixmap(16, 15).toImage(), own) << "a name the theme lacks keeps the strip's picture";
    EXPECT_EQ(stop->toolTip().toStdString(), "Stop test");
}

TEST_F(FrameWndTest, UpdateHandlerDisablesCommandButtonAndMenuItem)
{
    g_markLocked = true;
    Command(ID_TEST_MARK);
    // The one entry is the initial update left from SetUp.
    EXPECT_TRUE(g_log.size() == 1) << "a disabled command does not run";

    // Tool bar at idle: button 3 (ID_TEST_MARK) is greyed, ID_TEST_STOP checked.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
    const int mark = frame->toolBar.CommandToIndex(ID_TEST_MARK);
    ASSERT_EQ(mark, 3);
    EXPECT_FALSE(frame->toolBar.IsButtonEnabled(mark));
    EXPECT_TRUE(frame->toolBar.IsButtonChecked(frame->toolBar.CommandToIndex(ID_TEST_STOP)));
    g_log.clear();
    // Pressing a greyed button must send nothing, so the log stays empty.
    frame->toolBar.PressButton(mark);
    EXPECT_TRUE(g_log.empty());
    g_markLocked = false;
    // Changing the flag alone does not touch the button; its state follows at the next idle
    // update.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(frame->toolBar.IsButtonEnabled(mark));
    frame->toolBar.PressButton(mark);
    EXPECT_EQ(g_log, std::vector<std::string>{"app mark"});

    // A menu before it shows.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_VAMBERTYPE));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    g_markLocked = true;
    // The same update handlers serve the menu, so its items show the states that the tool bar
    // buttons had.
    frame->UpdateMenuItems(*popup);
    EXPECT_EQ(popup->GetMenuState(ID_TEST_MARK, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(popup->GetMenuState(ID_TEST_STOP, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // It has no update handler, but something on the route handles the command, and that is enough
    // to keep it enabled.
    EXPECT_EQ(popup->GetMenuState(ID_TEST_START, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(FrameWndTest, ToolBarButtonsTipsAndImagesComeFromTheResource)
{
    CToolBar& bar = frame->toolBar;
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(0), UINT(ID_TEST_START));
    // The separator takes an index of its own and has the ID 0, which is why the Stop button is at
    // index 2.
    EXPECT_EQ(bar.GetItemID(1), 0u);
    EXPECT_EQ(bar.GetButtonTip(0), CString("Start test"));
    EXPECT_EQ(bar.GetButtonTip(2), CString("Stop test"));
    EXPECT_EQ(bar.GetButtonTip(3), CString()) << "a prompt without a tip part";
    EXPECT_EQ(bar.GetButtonSize(), CSize(16, 15));
    // The strip's pictures go to the buttons in order, skipping the separator.
    auto* toolBar = qobject_cast<QToolBar*>(bar.GetWidget());
    ASSERT_NE(toolBar, nullptr);
    const QList<QAction*> actions = toolBar->actions();
    ASSERT_EQ(actions.size(), 4);
    // The 0 at index 1 only fills the separator's place; the loop leaves that index out.
    const QRgb colours[] = {qRgb(255, 0, 0), 0, qRgb(0, 0, 255), qRgb(0, 255, 0)};
    for (int i : {0, 2, 3}) {
        const QImage image = actions[i]->icon().pixmap(16, 15).toImage();
        // The mask drops the alpha byte so that only the colour counts. The pixel is taken from
        // the middle of the 16 by 15 picture.
        EXPECT_EQ(image.pixel(8, 7) & 0xFFFFFF, colours[i] & 0xFFFFFF) << i;
    }
    g_log.clear();
    bar.PressButton(0);
    EXPECT_EQ(g_log, std::vector<std::string>{"view start"});
}

TEST_F(FrameWndTest, StatusBarPanesAndViewMenuCommands)
{
    CStatusBar& bar = frame->statusBar;
    ASSERT_EQ(bar.GetCount(), 2);
    // No idle update has run yet, so the pane still shows its initial text.
    EXPECT_EQ(bar.GetPaneText(1), CString("No patient"));
    EXPECT_TRUE(bar.SetPaneText(0, "Measuring"));
    EXPECT_EQ(bar.GetPaneText(0), CString("Measuring"));
    // There are two panes, 0 and 1, so index 2 is refused.
    EXPECT_FALSE(bar.SetPaneText(2, "none"));
    bar.SetPaneInfo(1, ID_INDICATOR_PATIENT, SBPS_NORMAL, 120);
    // Starts at a value other than the expected one, so that the check below proves GetPaneInfo
    // filled it in.
    UINT id = 0, style = 1;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, UINT(ID_INDICATOR_PATIENT));
    EXPECT_EQ(style, UINT(SBPS_NORMAL));
    EXPECT_EQ(width, 120);
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
    // The idle update asked the frame's handler, which replaced the initial text with the
    // patient's name.
    EXPECT_EQ(bar.GetPaneText(1), CString("P. Novak"));

    // ID_VIEW_STATUS_BAR hides and shows the bar; the view gets the room.
    CRect before;
    view->GetClientRect(&before);
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    CRect after;
    view->GetClientRect(&after);
    EXPECT_GT(after.Height(), before.Height());
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    CCmdUI state;
    state.m_nID = ID_VIEW_TOOLBAR;
    // The command object travels as the extra argument, and the handler leaves its answer in it.
    // The check mark stands for a visible tool bar.
    EXPECT_TRUE(frame->OnCmdMsg(ID_VIEW_TOOLBAR, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_EQ(state.m_check, 1);
}

TEST_F(FrameWndTest, ContextMenuReturnsOrPostsTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_VAMBERTYPE));
    CMenu* popup = menu.GetSubMenu(0);
    UINT pick = ID_TEST_STOP;
    int shown = 0;
    // Takes the place of the user's choice. It captures pick by reference, so assigning pick later
    // changes what the next menu returns.
    CMenu::SetTrackHook([&](CMenu& m) {
        ++shown;
        EXPECT_EQ(&m, popup);
        return pick;
    });
    EXPECT_EQ(UINT(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, frame)), UINT(ID_TEST_STOP));
    // The initial update from SetUp is still the only entry.
    EXPECT_TRUE(g_log.size() == 1) << "TPM_RETURNCMD only returns the command";

    g_log.clear();
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, frame));
    // Without TPM_RETURNCMD the command is posted, so it runs only once the queue is pumped.
    EXPECT_TRUE(UiPump::RunUntil([] { return !g_log.empty(); }));
    EXPECT_EQ(g_log, std::vector<std::string>{"doc stop"});

    // A command that its update handler greys cannot be picked.
    g_markLocked = true;
    pick = ID_TEST_MARK;
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, frame), 0);
    // The hook ran for the greyed command as well: the menu was shown, but the choice was turned
    // into 0.
    EXPECT_EQ(shown, 3);
}

TEST_F(FrameWndTest, AContextMenuGreysTheItemsOfItsSubMenusThatNothingHandles)
{
    // A pop-up with a sub-menu: a command that the document handles, one that nothing handles.
    constexpr UINT Unhandled = 41234;
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_TEST_STOP, "Stop");
    auto* sub = new CMenu;
    sub->CreatePopupMenu();
    sub->AppendMenu(MF_STRING, ID_TEST_STOP, "Stop");
    sub->AppendMenu(MF_STRING, Unhandled, "Nobody");
    popup.AppendMenu(MF_POPUP, UINT_PTR(sub), "More");
    // All bits are set to begin with, MF_GRAYED included, so the checks that expect an enabled
    // item would fail if the hook did not run.
    UINT stop = UINT(-1), nobody = UINT(-1), nobodyTop = UINT(-1);
    // The states are read inside the hook, at the moment when the user would see the menu.
    // Returning 0 stands for closing it without a choice.
    CMenu::SetTrackHook([&](CMenu& m) {
        CMenu* inner = m.GetSubMenu(1);
        stop = inner->GetMenuState(0, MF_BYPOSITION);
        nobody = inner->GetMenuState(1, MF_BYPOSITION);
        // This is the top-level Stop item, which the document handles, so it is expected to stay
        // enabled.
        nobodyTop = m.GetMenuState(0, MF_BYPOSITION);
        return 0u;
    });
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, 0, 0, frame);
    EXPECT_FALSE(stop & MF_GRAYED);
    EXPECT_TRUE(nobody & MF_GRAYED);
    EXPECT_FALSE(nobodyTop & MF_GRAYED);
}

TEST_F(FrameWndTest, AcceleratorsSendTheirCommands)
{
    // The frame's accelerators are the document string resource's; load the main frame's table.
    ASSERT_TRUE(frame->LoadAccelTable(IDR_MAINFRAME));
    g_log.clear();
    MSG msg{};
    // The key goes to the view, as it would with the focus there, although the table belongs to
    // the frame.
    msg.hwnd = view->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    // The walk starts at the message's window and goes up through its parents, which is how the
    // frame gets to see the key. The null argument sets no window to stop at.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
    EXPECT_EQ(g_log, std::vector<std::string>{"doc stop"});
    msg.wParam = 'S'; // without Ctrl: no accelerator
    EXPECT_FALSE(frame->PreTranslateMessage(&msg));
    // The log still holds the one entry from F5.
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(FrameWndTest, CloseAsksToSaveAndHonoursTheLock)
{
    frame->locked = true;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_log.back(), "close refused");
    EXPECT_TRUE(IsWindow(frameHandle));

    frame->locked = false;
    doc->answer = FALSE;
    // The lock is off, so the close gets as far as the document, whose FALSE then stops it.
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_log.back(), "save prompt");
    EXPECT_TRUE(IsWindow(frameHandle)) << "the user cancelled the save prompt";

    doc->answer = TRUE;
    frame->SendMessage(WM_CLOSE);
    // The frame is gone, and its document with it, so the checks use the saved handle and the
    // document manager instead of the pointers.
    EXPECT_FALSE(IsWindow(frameHandle));
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(FrameWndTest, ScrollViewOriginFollowsTheScrollPosition)
{
    frame->MoveWindow(0, 0, 300, 250);
    CRect client;
    view->GetClientRect(&client);
    view->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    view->ScrollToPosition(CPoint(120, 300));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(120, 300));
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    // The origin moves against the scroll position: at (120, 300) the document's start lies 120
    // pixels left of the window and 300 above it.
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-120, -300));
    // Beyond the end the position stops where the document's end meets the window's.
    view->ScrollToPosition(CPoint(5000, 5000));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(1000 - client.Width(), 2000 - client.Height()));

    // MM_LOENGLISH: hundredths of an inch, y upwards; 96 pixels per inch on the test screen.
    view->SetScrollSizes(MM_LOENGLISH, CSize(1000, 1000));
    view->ScrollToPosition(CPoint(100, -200));
    // 100 hundredths of an inch are 96 pixels and 200 are 192. The vertical sign turns because
    // this mode counts upwards and the device downwards.
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(96, 192));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, -200));

    view->SetScaleToFitSize(CSize(500, 400));
    // The whole document fits the window in this mode, so the earlier scroll position is dropped.
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, 0));
    CClientDC fit(view);
    view->OnPrepareDC(&fit);
    CPoint corner(500, 400);
    fit.LPtoDP(&corner);
    // The far corner of the 500 by 400 document lands on the far corner of the client area, so
    // both directions are scaled to fit.
    EXPECT_EQ(corner, CPoint(client.Width(), client.Height()));
}

} // namespace
