/*
 * Tests how an MDI main frame, its child frames and their documents share the menu, the commands
 * and the captions. The fixture loads a real main frame and registers two document templates; the
 * tests open documents through those templates and send window messages to the frame. Handlers in
 * the test documents, view and frame append a line to one shared log, so comparing the whole log
 * shows who handled a command, and in what order. The fixture empties that log before each test,
 * and its teardown clears the application-wide state that the next test would otherwise inherit.
 */
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "resources/resource.h"

#include "core/WinApp.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/MessageLoop.h"
#include "ui/Document.h"
#include "ui/MDIChildWnd.h"
#include "ui/MDIFrameWnd.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CVamberTestDoc : public CDocument {
    DECLARE_DYNCREATE(CVamberTestDoc)
protected:
    // The title goes into the log entry, so the test sees which document handled the command, not
    // just its class: "vamber stop Vamber1".
    void OnStop() { g_log.push_back("vamber stop " + std::string(GetTitle().GetString())); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CVamberTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CVamberTestDoc, CDocument)
    ON_COMMAND(ID_TEST_STOP, OnStop)
END_MESSAGE_MAP()

class CLumtarTestDoc : public CDocument {
    DECLARE_DYNCREATE(CLumtarTestDoc)
protected:
    void OnStop() { g_log.push_back("lumtar stop"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CLumtarTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CLumtarTestDoc, CDocument)
    ON_COMMAND(ID_TEST_STOP, OnStop)
END_MESSAGE_MAP()

class CChildView : public CView {
    DECLARE_DYNCREATE(CChildView)
public:
    // One entry per view that gets its initial update, so two opened documents must leave exactly
    // two.
    void OnInitialUpdate() override { g_log.push_back("initial update"); }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CChildView, CView)

class CMainTestFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainTestFrame)
protected:
    void OnStop() { g_log.push_back("main stop"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMainTestFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CMainTestFrame, CMDIFrameWnd)
    ON_COMMAND(ID_TEST_STOP, OnStop)
END_MESSAGE_MAP()

CString FirstMenuTitle(CFrameWnd* frame)
{
    CString text;
    // A frame without a menu gives an empty string, so the comparison in the test fails instead of
    // dereferencing null.
    if (CMenu* menu = frame->GetMenu())
        menu->GetMenuString(0, text, MF_BYPOSITION);
    return text;
}

class MDIFrameWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created, so this comes ahead
        // of the frame.
        EnsureQtApplication();
        g_log.clear();
        main = new CMainTestFrame;
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
        app.m_pMainWnd = main;
        // Teardown finds the frame through this handle rather than through the pointer, which
        // would dangle if the window had already been destroyed.
        mainHandle = main->GetSafeHwnd();
        vamber = new CMultiDocTemplate(IDR_VAMBERTYPE, RUNTIME_CLASS(CVamberTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CChildView));
        lumtar = new CMultiDocTemplate(IDR_LUMTARTYPE, RUNTIME_CLASS(CLumtarTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CChildView));
        AfxGetDocManager()->AddDocTemplate(vamber);
        AfxGetDocManager()->AddDocTemplate(lumtar);
    }
    void TearDown() override
    {
        // The application lets go of the frame before the frame is destroyed, so it never points
        // to a dead window.
        app.m_pMainWnd = nullptr;
        if (CWnd* wnd = CWnd::FromHandlePermanent(mainHandle))
            wnd->DestroyWindow();
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        // A closed main window ends the program's loop; the next test runs a new one.
        CMessageLoop::Instance().ResetQuit();
        // Each setup adds a new pair of templates to the shared manager; left in place, they would
        // pile up from test to test.
        AfxGetDocManager()->RemoveAllDocTemplates();
    }
    static CMDIChildWnd* FrameOf(CDocument* doc)
    {
        // Goes from the document to its first view and on to that view's parent frame. The result
        // is null when there is no view or the parent is not an MDI child.
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? dynamic_cast<CMDIChildWnd*>(doc->GetNextView(pos)->GetParentFrame()) : nullptr;
    }

    CWinApp app{"MdiTest"};
    CMainTestFrame* main = nullptr;
    HWND mainHandle = nullptr;
    CDocTemplate* vamber = nullptr;
    CDocTemplate* lumtar = nullptr;
};

TEST_F(MDIFrameWndTest, ActiveChildShowsItsTemplateMenuAndGetsTheCommands)
{
    EXPECT_EQ(FirstMenuTitle(main), CString("&File"));
    main->SendMessage(WM_COMMAND, ID_TEST_STOP);
    EXPECT_EQ(g_log, std::vector<std::string>{"main stop"});

    CDocument* first = vamber->OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    CDocument* second = lumtar->OpenDocumentFile(nullptr);
    ASSERT_NE(second, nullptr);
    CMDIChildWnd* firstFrame = FrameOf(first);
    CMDIChildWnd* secondFrame = FrameOf(second);
    ASSERT_NE(firstFrame, nullptr);
    ASSERT_NE(secondFrame, nullptr);
    EXPECT_EQ(firstFrame->GetMDIFrame(), main);
    // The log was not cleared after the first command, so its entry still leads, followed by one
    // initial update for each document.
    EXPECT_EQ(g_log, (std::vector<std::string>{"main stop", "initial update", "initial update"}));

    // The newest child is active with the Lumtar menu.
    EXPECT_EQ(main->MDIGetActive(), secondFrame);
    EXPECT_EQ(main->GetActiveDocument(), second);
    EXPECT_EQ(FirstMenuTitle(main), CString("&Lumtar"));
    // Cleared so that the exact comparison also proves the main frame's own handler for the same
    // command did not run.
    g_log.clear();
    main->SendMessage(WM_COMMAND, ID_TEST_STOP);
    EXPECT_EQ(g_log, std::vector<std::string>{"lumtar stop"});

    main->MDIActivate(firstFrame);
    EXPECT_EQ(main->MDIGetActive(), firstFrame);
    EXPECT_EQ(FirstMenuTitle(main), CString("&Test"));
    g_log.clear();
    main->SendMessage(WM_COMMAND, ID_TEST_STOP);
    EXPECT_EQ(g_log, std::vector<std::string>{"vamber stop Vamber1"});
    CString title;
    main->GetWindowText(title);
    EXPECT_EQ(title, CString("Garrow - Vamber1"));

    // With two children, one step reaches the other child and a second step wraps round to the
    // start.
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), secondFrame);
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), firstFrame);

    // The window commands are enabled while a child is there.
    CCmdUI state;
    EXPECT_TRUE(main->OnCmdMsg(ID_WINDOW_CASCADE, CN_UPDATE_COMMAND_UI, &state));
    EXPECT_TRUE(state.m_enabled);
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    main->MDIMaximize(firstFrame);
    BOOL maximized = FALSE;
    EXPECT_EQ(main->MDIGetActive(&maximized), firstFrame);
    EXPECT_TRUE(maximized);
    main->MDIRestore(firstFrame);
    // The variable still holds TRUE from the maximized check, so the call itself must write FALSE
    // for the next line to pass.
    main->MDIGetActive(&maximized);
    EXPECT_FALSE(maximized);
}

TEST_F(MDIFrameWndTest, ClosingAChildClosesItsDocumentAndTheMenuFollows)
{
    CDocument* first = vamber->OpenDocumentFile(nullptr);
    CDocument* second = lumtar->OpenDocumentFile(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Taken before the close, because afterwards neither the frame nor its document may be used;
    // the bare handle can still be tested.
    HWND secondHandle = FrameOf(second)->GetSafeHwnd();
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 2);

    FrameOf(second)->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(secondHandle));
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(first));
    EXPECT_EQ(FirstMenuTitle(main), CString("&Test"));

    // Closing the document closes its frame; with no child the main menu is back.
    first->OnCloseDocument();
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(FirstMenuTitle(main), CString("&File"));
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
    CCmdUI state;
    main->OnCmdMsg(ID_WINDOW_CASCADE, CN_UPDATE_COMMAND_UI, &state);
    EXPECT_FALSE(state.m_enabled);
}

TEST_F(MDIFrameWndTest, AChildsCaptionShowsItsDocumentsTitle)
{
    CDocument* doc = vamber->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // The same subwindow is kept across the title change, so the last check shows that the
    // existing caption was updated.
    QMdiSubWindow* sub = FrameOf(doc)->GetSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), QString("Vamber1"));
    doc->SetTitle("Nowak Anna");
    main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE); // the loop's idle pass
    EXPECT_EQ(sub->windowTitle(), QString("Nowak Anna"));
}

} // namespace
