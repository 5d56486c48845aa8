// The application's side of the desktop: the command line and its shell command, the recent-file
// list in the File menu, files dropped on the main window, the file types registered for the
// user, menus enabled by their handlers, and message boxes of a headless run.
#include "TestDocument.h"
#include "resources/resource.h"

#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include "core/CommandLineInfo.h"
#include "core/Paths.h"
#include "core/WinApp.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/MDIChildWnd.h"
#include "ui/MDIFrameWnd.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/RecentFileList.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The smallest view a document template can create; CView leaves OnDraw to its subclasses, so an
// empty one is needed.
class CShellView : public CView {
    DECLARE_DYNCREATE(CShellView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CShellView, CView)

class CShellMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CShellMainFrame)
protected:
    // Does nothing when called. Its entry in the message map is what counts: it makes ID_TEST_STOP
    // a handled command, while ID_TEST_MARK has no entry here.
    void OnStop() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CShellMainFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CShellMainFrame, CMDIFrameWnd)
    ON_COMMAND(ID_TEST_STOP, OnStop)
END_MESSAGE_MAP()

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so the searches in the result fail and
    // the test reports it.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a small application for each test: a main frame, one document type, a recent-file list
// and a saved document on disk. The document manager, the message loop and the command line are
// shared by the whole process, so TearDown has to put each of them back.
class ShellCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        main = new CShellMainFrame;
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
        app.m_pMainWnd = main;
        // The handle is kept beside the pointer, because a frame window deletes its object when it
        // is destroyed. TearDown can then ask whether the window still exists without touching the
        // pointer.
        mainHandle = main->GetSafeHwnd();
        vamber = new CMultiDocTemplate(IDR_VAMBERTYPE, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(CShellView));
        AfxGetDocManager()->AddDocTemplate(vamber);
        // Gives the recent-file list room for four entries; TearDown sets it back to 0.
        AfxGetDocManager()->LoadStdProfileSettings(4);
        // A test file on disk.
        file = dir.file("Kowalski.vmr");
        CTestDoc doc;
        // Three numbers from 1 on: 1, 2 and 3.
        doc.Fill("Kowalski Jan", 1, 3);
        ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));
    }
    void TearDown() override
    {
        // Cleared first, so the application does not point to a window that is about to go.
        app.m_pMainWnd = nullptr;
        if (CWnd* wnd = CWnd::FromHandlePermanent(mainHandle))
            wnd->DestroyWindow();
        // Documents are closed before their templates are removed, since an open document still
        // belongs to its template.
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        // A quit request left in the shared loop would reach the tests that follow.
        CMessageLoop::Instance().ResetQuit();
        AfxGetDocManager()->RemoveAllDocTemplates();
        AfxGetDocManager()->LoadStdProfileSettings(0);
        CWinApp::SetCommandLine(0, nullptr);
    }
    int OpenDocuments() const { return AfxGetDocManager()->GetOpenDocumentCount(); }
    // Turns the strings into the argument array a program gets at its start; the first one stands
    // for the program's name. The copy in args keeps the pointers valid during the call.
    static void SetArguments(std::vector<std::string> args)
    {
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        CWinApp::SetCommandLine(int(argv.size()), argv.data());
    }

    // Declared first and so destroyed last, after the application and the other members.
    TempDir dir;
    CWinApp app{"ShellTest"};
    CShellMainFrame* main = nullptr;
    HWND mainHandle = nullptr;
    CDocTemplate* vamber = nullptr;
    std::string file;
};

TEST_F(ShellCommandTest, TheCommandLineOpensItsFileOrEndsTheStart)
{
    // One start of the program: its arguments, the command they must parse to, whether carrying it
    // out succeeds and how many documents are open afterwards.
    struct Case {
        std::vector<std::string> args;
        int shellCommand;
        BOOL processed;
        int documents;
    };
    const std::string missing = dir.file("missing.vmr");
    // "FILE" is swapped for the saved document's path in the loop. A missing file still parses as
    // FileOpen but fails when it is processed, while a plain start and /dde succeed without
    // opening a document.
    const Case cases[] = {
        {{"vamber"}, CCommandLineInfo::FileNew, TRUE, 0},
        {{"vamber", "FILE"}, CCommandLineInfo::FileOpen, TRUE, 1},
        {{"vamber", missing}, CCommandLineInfo::FileOpen, FALSE, 0},
        {{"vamber", "/dde"}, CCommandLineInfo::FileDDE, TRUE, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "FILE")
                a = file;
        // Names the failing case by its last argument.
        SCOPED_TRACE(args.back());
        SetArguments(args);
        // A new object for each case, so nothing parsed earlier carries over.
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand);
        EXPECT_EQ(app.ProcessShellCommand(info), c.processed);
        EXPECT_EQ(OpenDocuments(), c.documents);
        // Brings the count back to 0, so each case is counted by itself.
        AfxGetDocManager()->CloseAllDocuments(FALSE);
    }
}

TEST_F(ShellCommandTest, RecentFilesFillTheFileMenuAndOpenFromIt)
{
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_TEST_STOP, "&Stop");
    popup.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, ID_TEST_MARK, "&Mark");

    // Nothing opened yet: the grey placeholder.
    main->UpdateMenuItems(popup);
    // Stop, the placeholder, the separator and Mark: nothing was added or removed.
    ASSERT_EQ(popup.GetMenuItemCount(), 4);
    EXPECT_EQ(popup.GetMenuItemID(1), UINT(ID_FILE_MRU_FILE1));
    EXPECT_TRUE(popup.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);

    const std::string second = dir.file("Nowak.vmr");
    CTestDoc doc;
    doc.Fill("Nowak Anna", 5, 2);
    ASSERT_TRUE(doc.OnSaveDocument(second.c_str()));
    // Kowalski is opened first and Nowak second, so the list, newest first, starts with Nowak.
    ASSERT_NE(app.OpenDocumentFile(file.c_str()), nullptr);
    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    // Closing the documents leaves the recent-file list as it is.
    AfxGetDocManager()->CloseAllDocuments(FALSE);

    main->UpdateMenuItems(popup);
    // Two entries took the place of the one placeholder: 4 - 1 + 2 = 5.
    ASSERT_EQ(popup.GetMenuItemCount(), 5);
    CString text;
    popup.GetMenuString(1, text, MF_BYPOSITION);
    // The ampersand makes the entry's number its access key.
    EXPECT_EQ(text, "&1 " + AfxGetDocManager()->GetRecentFileList()->GetDisplayName(0));
    EXPECT_NE(text.Find("Nowak.vmr"), -1);
    popup.GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_NE(text.Find("Kowalski.vmr"), -1);
    // The entries have consecutive places and their own command ids, so the second one answers to
    // ID_FILE_MRU_FILE2.
    EXPECT_EQ(popup.GetMenuItemID(2), UINT(ID_FILE_MRU_FILE2));
    EXPECT_FALSE(popup.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(popup.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
    // Updating again does not add the entries twice.
    main->UpdateMenuItems(popup);
    EXPECT_EQ(popup.GetMenuItemCount(), 5);

    // The second entry opens its file, which moves up; a file that is gone leaves the list.
    main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    // The second entry was Kowalski. Opening it moves it to the top and pushes Nowak down to
    // second place.
    EXPECT_EQ(OpenDocuments(), 1);
    AfxGetDocManager()->CloseAllDocuments(FALSE);
    // Nowak's file is deleted while it is second in the list, so the same command now leads to a
    // file that is gone.
    std::remove(second.c_str());
    main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    EXPECT_EQ(OpenDocuments(), 0);
    CRecentFileList* list = AfxGetDocManager()->GetRecentFileList();
    // The list keeps paths in the program's own form, so the host path is converted before it is
    // compared.
    EXPECT_EQ((*list)[0], Paths::FromHost(file));
    // The failed opening removed Nowak, and nothing moved into its place.
    EXPECT_TRUE((*list)[1].IsEmpty());
}

TEST_F(ShellCommandTest, MenuItemsAreEnabledExactlyWhenSomethingHandlesThem)
{
    // Each item starts in the state opposite to the one expected, so the test passes only if the
    // update both enables and greys items.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING | MF_GRAYED, ID_TEST_STOP, "&Stop"); // the frame handles it
    popup.AppendMenu(MF_STRING, ID_TEST_MARK, "&Mark");             // nobody does
    popup.AppendMenu(MF_STRING | MF_GRAYED, ID_APP_EXIT, "E&xit");  // the application does
    // The handlers are looked for beyond the frame itself: Exit is enabled although the frame's
    // own map has no entry for it.
    main->UpdateMenuItems(popup);
    EXPECT_FALSE(popup.GetMenuState(ID_TEST_STOP, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(popup.GetMenuState(ID_TEST_MARK, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(popup.GetMenuState(ID_APP_EXIT, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(ShellCommandTest, FilesDroppedOnTheMainWindowOpen)
{
    QMimeData data;
    // The desktop hands files over as local file URLs, not as plain paths.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    // The desktop's drag: it enters the window, then drops.
    auto dragAndDrop = [&] {
        // The drag must enter first, because a window decides there whether it takes the data.
        // Both events are sent directly and handled before sendEvent returns, so the local data
        // object lives long enough.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->GetWidget(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->GetWidget(), &drop);
    };

    // A window that does not take files ignores the drop.
    dragAndDrop();
    EXPECT_EQ(OpenDocuments(), 0);

    // The same drag now opens the file; only this call differs from the first attempt.
    main->DragAcceptFiles();
    dragAndDrop();
    ASSERT_EQ(OpenDocuments(), 1);
    EXPECT_EQ(main->GetActiveDocument()->GetPathName(), Paths::FromHost(file));
}

TEST_F(ShellCommandTest, FileTypesAreRegisteredForTheUserWithTheProgramsAbsolutePath)
{
    // A second document type, to show that the registration covers every template, in the order
    // they were added.
    AfxGetDocManager()->AddDocTemplate(new CMultiDocTemplate(IDR_LUMTARTYPE, RUNTIME_CLASS(CTestDoc),
                                                             RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CShellView)));
    const std::string data = dir.file("data");
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    const std::string saved = previous ? previous : "";
    // Sends the registration into the temporary directory, away from the user's real data.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const BOOL registered = AfxGetDocManager()->RegisterShellFileTypes(TRUE);
    // Set back before the assertion, since a failed ASSERT leaves the test at once and later tests
    // would otherwise see the temporary path.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    ASSERT_TRUE(registered);

    // The executable's name is also the name of both files written.
    const std::string exe = app.m_pszExeName;
    const std::string mime = ReadAll(data + "/mime/packages/" + exe + ".xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-pravel\">\n    <comment>Garrow Document</comment>\n"
                        "    <glob pattern=\"*.vmr\"/>"),
              std::string::npos)
        << mime;
    EXPECT_NE(mime.find("<mime-type type=\"application/x-lumtar\">\n    <comment>Lumtar Document</comment>\n"
                        "    <glob pattern=\"*.lmr\"/>"),
              std::string::npos)
        << mime;
    const std::string entry = ReadAll(data + "/applications/" + exe + ".desktop");
    EXPECT_NE(entry.find("MimeType=application/x-pravel;application/x-lumtar;\n"), std::string::npos) << entry;
    // The slash right after the quote shows that the program is given by its absolute path.
    const size_t exec = entry.find("Exec=\"/");
    ASSERT_NE(exec, std::string::npos) << entry;
    // Searched from the Exec entry on: the quoted path must end in the program's name, followed by
    // %f for the file to open.
    EXPECT_NE(entry.find("/" + exe + "\" %f\n", exec), std::string::npos) << entry;
}

TEST(DesktopExecLine, QuotesThePathAsTheDesktopEntryRulesAsk)
{
    // Two rules add up here. Inside the quotes a dollar sign, backquote, quote or backslash gets a
    // backslash, and the entry file then doubles every backslash. So $ becomes two backslashes and
    // $, and a single backslash becomes four. A percent sign is doubled because it starts a field
    // code, and a space needs only the quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/vamber/bin/vamber", R"("/opt/vamber/bin/vamber" %f)"},
        {"/home/jan kowalski/bin/vamber", R"("/home/jan kowalski/bin/vamber" %f)"},
        {"/opt/$HOME/`x`/\"q\"/vamber", R"("/opt/\\$HOME/\\`x\\`/\\"q\\"/vamber" %f)"},
        {"/opt/a\\b/vamber", R"("/opt/a\\\\b/vamber" %f)"},
        {"/opt/100%/vamber", R"("/opt/100%%/vamber" %f)"},
    };
    for (const auto& [path, line] : cases)
        EXPECT_EQ(CDocManager::DesktopExecLine(path), line) << path;
}

TEST(HeadlessMessageBox, WithoutAHookTheBoxIsWrittenOutAndTakesItsDefaultButton)
{
    EnsureQtApplication();
    // On a platform with a real screen the box would wait for a user, so the test stops here
    // instead.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    const struct {
        // The box type names the buttons and the default one: with MB_YESNO the second button is
        // No, with MB_YESNOCANCEL the third is Cancel. The icon does not change the answer.
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
    };
    for (const auto& c : cases) {
        // Each capture must be ended by GetCapturedStderr before the next one starts.
        testing::internal::CaptureStderr();
        const int answer = ShowMessageBox("Nothing to see here", "Headless", c.type);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.type;
        // Title, colon, text and line end, whatever the type of the box.
        EXPECT_EQ(written, "Headless: Nothing to see here\n");
    }
}

} // namespace
