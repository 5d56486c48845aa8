// The main window of a started program: its tool bars per test kind, menus, title, locking, the
// status pane and the enabling of the application's commands, and its structure as a whole.
#include "ShellFixture.h"

#include "documents/DocOfflineTest.h"
#include "documents/DocOnlineTest.h"
#include "documents/CrashFile.h"
#include "documents/VamberDoc.h"
#include "core/Paths.h"
#include "ui/FileDialog.h"
#include "ipc/Messages.h"
#include "ui/Gdi.h"
#include "ui/MDIChildWnd.h"
#include "ui/ToolBar.h"

#include "../../../resources/Tolmar/resource.h"
#include "../../../resources/Vamber/resource.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace {

// Expected texts come from the same string resources the program loads, so a test compares by
// resource id and holds no copy of the wording.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The pop-up of 'menu' (at any depth) that holds the command, or null.
CMenu* PopupOf(CMenu* menu, UINT id)
{
    // The check for a null menu ends the recursion: an item that opens no pop-up has no sub-menu,
    // and the call for it returns null at once.
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (menu->GetMenuItemID(i) == id)
            return menu;
        // The search goes depth first and stops at the first match, so a command that stands in
        // two pop-ups yields the one nearer the start of the menu. The pop-up is returned, not the
        // item, because updating and state queries work on the pop-up.
        if (CMenu* found = PopupOf(menu->GetSubMenu(i), id))
            return found;
    }
    return nullptr;
}

// Gives each test a started program with no test open, and small questions about its frame. InMenu
// tells whether a command exists in the shown menu, ItemEnabled whether it could be chosen now;
// both search the menu the frame has at that moment, which changes as test windows open and close.
class MainFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use Frame()
        // without checking that the program started.
        ASSERT_TRUE(Start());
    }
    bool BarShown(UINT resource) { return Frame()->GetToolBar(resource).IsWindowVisible() != FALSE; }
    CString Title()
    {
        CString title;
        Frame()->GetWindowText(title);
        return title;
    }
    // Whether the command's item of the shown menu is enabled, as before the menu opens.
    bool ItemEnabled(UINT id)
    {
        // A command absent from the shown menu counts as not enabled, the same answer as for a
        // grey one; InMenu tells the two apart.
        CMenu* popup = PopupOf(Frame()->GetMenu(), id);
        if (!popup)
            return false;
        // The grey state is worked out when a menu is about to open. Without this call the flags
        // read below would be those of the last update, not of the program's present state.
        Frame()->UpdateMenuItems(*popup);
        return !(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED);
    }
    bool InMenu(UINT id) { return PopupOf(Frame()->GetMenu(), id) != nullptr; }
    CVamberDoc* NewTest(int kind)
    {
        // Callers set a current patient first; the calibration is done here. The result is null
        // when no document was made or it is of another class, so callers assert on it before use.
        Calibrate();
        return dynamic_cast<CVamberDoc*>(App().NewTestDocument(kind));
    }
};

// Walks through the three test tool bars, going back to the main bar between them, so each case
// starts from the same state as a freshly started program.
TEST_F(MainFrameTest, EachTestKindShowsItsToolBarInsteadOfTheMainOne)
{
    EXPECT_TRUE(BarShown(IDR_MAINFRAME));
    EXPECT_FALSE(BarShown(IDR_TOOLBAR_LABORATORY));
    EXPECT_FALSE(BarShown(IDR_TOOLBAR_FIELD));
    EXPECT_FALSE(BarShown(IDR_TOOLBAR_BIG_ERGOMETER));
    const struct {
        UINT command;
        UINT bar;
    } cases[] = {
        {ID_SHOW_TOOLBAR_137, IDR_TOOLBAR_LABORATORY},
        {ID_SHOW_TOOLBAR_138, IDR_TOOLBAR_FIELD},
        {ID_SHOW_TOOLBAR_159, IDR_TOOLBAR_BIG_ERGOMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Frame()->SendMessage(WM_COMMAND, c.command);
        // Checks the four bars together, so exactly one may be visible: after ID_SHOW_TOOLBAR_138
        // the field bar must be shown and the main, laboratory and big-ergometer bars hidden. The
        // casts give the list a single element type.
        for (UINT bar : {UINT(IDR_MAINFRAME), UINT(IDR_TOOLBAR_LABORATORY), UINT(IDR_TOOLBAR_FIELD),
                         UINT(IDR_TOOLBAR_BIG_ERGOMETER)})
            EXPECT_EQ(BarShown(bar), bar == c.bar) << bar;
        // The closed test brings the main tool bar back.
        Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_DOC_CLOSED);
        EXPECT_TRUE(BarShown(IDR_MAINFRAME));
        EXPECT_FALSE(BarShown(c.bar));
    }
    // 201 and 212 change nothing.
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_TEST_RUNNING);
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_NO_TEST);
    EXPECT_TRUE(BarShown(IDR_MAINFRAME));
    EXPECT_EQ(Title(), "Garrow");
}

// Recognises the menu by commands that belong to one menu and not the other: ID_TEST_LABORATORY
// stands for the main menu, ID_TEST_START for a test window's.
TEST_F(MainFrameTest, ATestWindowBringsItsTemplatesMenu)
{
    EXPECT_TRUE(InMenu(ID_TEST_LABORATORY));
    EXPECT_FALSE(InMenu(ID_TEST_START));
    SetCurrentPatient();
    CVamberDoc* lab = NewTest(TEST_KIND_ONLINE);
    ASSERT_NE(lab, nullptr);
    EXPECT_TRUE(InMenu(ID_TEST_START));
    EXPECT_TRUE(InMenu(32843));  // the laboratory menu (129) has the field-test items
    EXPECT_FALSE(InMenu(32860)); // not the big-ergometer ones
    lab->OnCloseDocument();
    // Closing the test window must bring the main menu back by itself; no notification is sent
    // from here.
    EXPECT_TRUE(InMenu(ID_TEST_LABORATORY));

    CVamberDoc* big = NewTest(TEST_KIND_BIG);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(InMenu(32860)); // menu 133
    big->OnCloseDocument();
    EXPECT_TRUE(InMenu(ID_TEST_LABORATORY));
}

// Follows the title through its three forms: the program name alone, then with the current
// patient, then with the open test's patient and programme.
TEST_F(MainFrameTest, TheTitleNamesTheActiveTestOrTheCurrentPatient)
{
    EXPECT_EQ(Title(), "Garrow");
    SetCurrentPatient();
    // The patient was set directly on the application, so the frame is told of the change by the
    // same command the program uses for it.
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_PATIENT_CHANGED);
    const CString patient = App().m_pPatient->GetName();
    EXPECT_EQ(Title(), "Garrow,   " + patient);

    CVamberDoc* doc = NewTest(TEST_KIND_ONLINE);
    ASSERT_NE(doc, nullptr);
    // The programme name is set through this object further down, so a null pointer must end the
    // test here.
    ASSERT_NE(doc->m_pPhaseData, nullptr);
    // A test without a programme name: still the current patient.
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_FRAME_UPDATED);
    EXPECT_EQ(Title(), "Garrow,   " + patient);
    doc->m_pPhaseData->SetProgramName("Bruce");
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_FRAME_UPDATED);
    // Once a programme name exists, the middle part comes from the document's own patient title
    // and no longer from the application's current patient.
    EXPECT_EQ(Title(), "Garrow,   " + doc->GetPatientTitle() + ",   Bruce");
    doc->OnCloseDocument();
    EXPECT_EQ(Title(), "Garrow,   " + patient);
}

TEST_F(MainFrameTest, ATestWindowIsTitledByItsPatientAndKindWithTheProgramsIcon)
{
    // Taken before a test window opens, as the reference for the icons compared below.
    const QIcon program = Frame()->GetWidget()->windowIcon();
    ASSERT_FALSE(program.isNull()) << "the main window shows the program's icon";
    SetCurrentPatient();
    const struct {
        int kind;
        const char* name;
    } cases[] = {{TEST_KIND_ONLINE, "Laboratory test"}, {TEST_KIND_BIG, "Big-ergometer test"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVamberDoc* doc = NewTest(c.kind);
        ASSERT_NE(doc, nullptr);
        auto* child = dynamic_cast<CMDIChildWnd*>(Frame()->MDIGetActive());
        ASSERT_NE(child, nullptr);
        // Maximised, because in that state the main window's bar takes over the sub-window's title
        // and icon; the events are pumped before anything is read.
        child->MDIMaximize();
        UiPump::Pump();
        const CString expected = App().m_pPatient->GetName() + ",   " + c.name;
        CString title;
        child->GetWindowText(title);
        EXPECT_EQ(title, expected);
        // What the window manager and the maximised window's bar show: the sub-window's title and icon.
        QWidget* sub = child->GetSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->windowTitle().toStdString(), std::string(expected.GetString()));
        // QIcon has no comparison of its own, so both icons are drawn at 32 by 32 and the
        // resulting images compared.
        EXPECT_EQ(sub->windowIcon().pixmap(32, 32).toImage(), program.pixmap(32, 32).toImage());
        doc->OnCloseDocument();
    }
}

TEST_F(MainFrameTest, EveryToolBarButtonShowsAPictureFromTheThemeOrOurOwn)
{
    // The common commands by their freedesktop names; the program's own keep the strips' pictures.
    const std::map<UINT, std::string> themed = {
        {ID_FILE_OPEN, "document-open"}, {ID_FILE_SAVE, "document-save"}, {ID_FILE_PRINT, "document-print"},
        {ID_TEST_START, "media-playback-start"}, {ID_TEST_STOP, "media-playback-stop"},
    };
    // Counts pixels that are more than half opaque; above 20 of the 484 in a 22 by 22 picture
    // counts as a picture. A null icon gives an empty image, the loops do not run, and the answer
    // is false.
    const auto pictured = [](const QIcon& icon) {
        const QImage image = icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        return opaque > 20;
    };
    // Run once with the icon theme and once without it. An ASSERT inside the lambda leaves the
    // lambda, not the test, so the steps after the call still run.
    const auto check = [&](bool withTheme) {
        for (UINT resource : {UINT(IDR_MAINFRAME), UINT(IDR_TOOLBAR_LABORATORY), UINT(IDR_TOOLBAR_FIELD),
                              UINT(IDR_TOOLBAR_BIG_ERGOMETER)}) {
            CToolBar& bar = Frame()->GetToolBar(resource);
            for (int i = 0; i < bar.GetCount(); ++i) {
                const UINT id = bar.GetItemID(i);
                // Id 0 is a separator between buttons, which has neither a picture nor a tip to
                // check.
                if (!id)
                    continue;
                SCOPED_TRACE(testing::Message() << "bar " << resource << ", command " << id);
                QAction* action = bar.GetButtonAction(i);
                ASSERT_NE(action, nullptr);
                EXPECT_TRUE(pictured(action->icon()));
                EXPECT_EQ(action->toolTip().toStdString(), std::string(bar.GetButtonTip(i).GetString()));
                const auto name = themed.find(id);
                // An icon taken from the theme carries its theme name, while one made from a
                // picture has an empty name, so the name shows which source was used. ID_FILE_OPEN
                // must give "document-open" with the theme and an empty string without it.
                if (name != themed.end())
                    EXPECT_EQ(action->icon().name().toStdString(), withTheme ? name->second : std::string());
            }
        }
    };
    check(true);

    // Without the theme (no data folder holds it) the same buttons show the pictures of our strips.
    const QStringList paths = QIcon::themeSearchPaths();
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // Copied before setenv changes the variable, since the pointer from getenv may not survive
    // that. Afterwards dataDirs serves only to tell whether the variable was set at all.
    const std::string kept = dataDirs ? dataDirs : "";
    setenv("XDG_DATA_DIRS", m_dir.file("no-icons").c_str(), 1);
    QIcon::setThemeSearchPaths({});
    // The running program's buttons already hold their icons, so the program is closed and started
    // again to build them under the changed search paths. m_closed is reset because a program is
    // running again from here on.
    CloseProgram();
    m_closed = false;
    ASSERT_TRUE(Start());
    check(false);
    // Environment and search paths belong to the whole process, so later tests would otherwise run
    // without the theme. A variable that was not set is removed again, as an empty value is not
    // the same as none.
    if (dataDirs)
        setenv("XDG_DATA_DIRS", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
    QIcon::setThemeSearchPaths(paths);
}

// Locks the frame by the notification that acquisition has started, tries the ways to close it,
// then unlocks it and expects the normal window back.
TEST_F(MainFrameTest, ALockedFrameCanBeNeitherMovedNorClosed)
{
    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_ACQ_STARTED);
    CMenu* system = Frame()->GetSystemMenu(FALSE);
    ASSERT_EQ(system->GetMenuItemCount(), 1);
    EXPECT_EQ(system->GetMenuItemID(0), UINT(SC_CLOSE));
    // Locked, the system menu is cut down to its Close item, and that one is grey; the minimise
    // and maximise boxes are gone from the style as well.
    EXPECT_TRUE(system->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(Frame()->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);

    // Neither the close box, nor Exit, nor a close from elsewhere ends it.
    Frame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT);
    Frame()->SendMessage(WM_CLOSE);
    // The messages above are sent, not posted, so they have been handled by now. A destroyed
    // window would have a null handle, and asking for its visibility would then make no sense.
    ASSERT_NE(Frame()->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());

    Frame()->SendMessage(WM_COMMAND, ID_NOTIFY_ACQ_STOPPED);
    // The menu is fetched again instead of reusing the pointer from the locked state, because
    // unlocking may have replaced the menu.
    system = Frame()->GetSystemMenu(FALSE);
    EXPECT_EQ(system->GetMenuItemCount(), 7);
    EXPECT_FALSE(system->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    // Compared with the full mask, so that both boxes must be back; a test for non-zero would pass
    // with one of them.
    EXPECT_EQ(Frame()->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), DWORD(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(MainFrameTest, AStatusTextFromAWorkerShowsInTheStatusPane)
{
    std::thread worker([&] { App().ShowStatusText(IDS_SMARTFILE_FAILED); });
    // The window's thread handles no messages while it waits here, so ShowStatusText must not wait
    // for the window: a call that did would hang the test at this line.
    worker.join();
    // The text reaches the pane only when this thread runs its message loop, hence the polling;
    // SetStatusMessage below is checked without pumping.
    EXPECT_TRUE(UiPump::RunUntil([&] { return Frame()->GetStatusBar().GetPaneText(0) == Text(IDS_SMARTFILE_FAILED); }));

    // The message line takes a text at once.
    App().SetStatusMessage(IDS_FIELD_TEST_PENDING);
    EXPECT_EQ(Frame()->GetStatusBar().GetPaneText(0), Text(IDS_FIELD_TEST_PENDING));
}

TEST_F(MainFrameTest, SkipVentilationIsOfferedOnlyWhenEnabled)
{
    EXPECT_FALSE(InMenu(ID_SKIP_VENTILATION));
    // The program is started anew after the setting is written, so that the menu is built with the
    // setting in place. A store without the setting means the command is not offered.
    CloseProgram();
    m_closed = false;
    SetSetting("Settings\\Advanced", "EnableSkipVentil", 1);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(InMenu(ID_SKIP_VENTILATION));
}

TEST_F(MainFrameTest, CommandsAreEnabledByTheProgramsState)
{
    // Without a patient no test can start; a new patient can always be entered.
    EXPECT_FALSE(ItemEnabled(ID_TEST_LABORATORY));
    EXPECT_FALSE(ItemEnabled(ID_TEST_FIELD));
    EXPECT_TRUE(ItemEnabled(ID_PATIENT_NEW));
    EXPECT_TRUE(ItemEnabled(ID_PATIENT_DATA));
    EXPECT_TRUE(ItemEnabled(ID_APP_ABOUT));
    EXPECT_TRUE(ItemEnabled(ID_FILE_OPEN));
    // Items whose commands nothing handles (yet) are grey.
    EXPECT_FALSE(ItemEnabled(32785));
    EXPECT_FALSE(ItemEnabled(ID_SERVICE_TREADMILL));

    SetCurrentPatient();
    EXPECT_TRUE(ItemEnabled(ID_TEST_LABORATORY));
    EXPECT_TRUE(ItemEnabled(ID_TEST_FIELD));
    // An invalid patient starts no test.
    App().m_pPatient->m_dWeight = 0.0;
    EXPECT_FALSE(ItemEnabled(ID_TEST_LABORATORY));
    // Put back before the next step, since a test needs a valid patient.
    App().m_pPatient->m_dWeight = 82.0;

    CVamberDoc* doc = NewTest(TEST_KIND_ONLINE);
    ASSERT_NE(doc, nullptr);
    Frame()->MDIActivate(nullptr);
    // While a test is open: no second test and no new patient (checked on the main menu's items).
    CMenu main;
    // A copy of the main menu is loaded from the resources, so the check does not depend on which
    // menu the frame shows while a test is open.
    ASSERT_TRUE(main.LoadMenu(IDR_MAINFRAME));
    for (UINT id : {UINT(ID_TEST_LABORATORY), UINT(ID_PATIENT_NEW)}) {
        CMenu* popup = PopupOf(&main, id);
        ASSERT_NE(popup, nullptr);
        Frame()->UpdateMenuItems(*popup);
        EXPECT_TRUE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    }
}

TEST_F(MainFrameTest, TheAboutBoxShowsTheProgramsVersion)
{
    ModalScript dialogs;
    CString version;
    // The step is queued before the command is sent, because SendMessage does not return until the
    // modal box closes. The text is copied out while the box exists; its controls are gone
    // afterwards.
    dialogs.Then([&](CDialog&, DialogDriver& driver) {
        version = driver.Text(IDC_ABOUT_VERSION);
        driver.PressOk();
    });
    Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(version, "Vamber Version 1.9.2.0");
}

TEST_F(MainFrameTest, FileOpenOpensTheChosenTestFromTheResultsFolder)
{
    const std::string test = WriteTestFile("lab.vmr", "Torvi_Big");
    App().m_strPathName = "C:\\KELM\\Results";
    CString proposed, filter;
    // Stands in for the user at the file dialog: it records what the program proposed, supplies a
    // path and returns TRUE for a confirmed choice. An empty filter list gives an empty string,
    // since front() needs an element.
    auto previous = UiHooks::SetFileDialogHandler([&](const CFileDialog& dialog, CString& path) {
        proposed = dialog.GetProposedName();
        filter = dialog.GetFilters().empty() ? CString() : dialog.GetFilters().front().patterns;
        path = test.c_str();
        return TRUE;
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    // The handler refers to local variables of this test, so it must be taken out before they go
    // out of scope.
    UiHooks::SetFileDialogHandler(previous);
    EXPECT_EQ(proposed, "C:\\KELM\\Results\\.vmr");
    EXPECT_EQ(filter, "*.vmr");
    ASSERT_EQ(OpenDocuments(), 1);
    // The file has the ordinary .vmr extension; the kind is written inside it as "Torvi_Big", and
    // that must select the template.
    EXPECT_EQ(Frame()->GetActiveDocument()->GetDocTemplate(), App().GetDocTemplate(TEST_KIND_BIG));
}

std::vector<BYTE> FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes unchanged for the comparison. A file that cannot be opened reads
    // as an empty vector, which does not equal a snapshot with content.
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// At the end of the session nobody can be asked about unsaved tests: each goes to a crash copy of
// its own, which the next start offers back; none is written over by another. A test without
// changes is in its file already.
TEST_F(MainFrameTest, AtTheEndOfTheSessionEveryUnsavedTestIsKept)
{
    std::vector<CVamberDoc*> tests;
    for (const char* name : {"Nowak", "Kowalska", "Lis"}) {
        CPatientData patient = Patient();
        patient.m_strLastName = name;
        const std::string path = WriteTestFile(std::string(name) + ".vmr", "Torvi_Online", patient);
        tests.push_back(dynamic_cast<CVamberDoc*>(App().OpenTestFile(path.c_str())));
        ASSERT_NE(tests.back(), nullptr) << name;
    }
    // Two of the three tests are changed: two copies show whether one overwrites the other, and
    // the untouched third shows that no needless copy is made.
    tests[0]->SetModifiedFlag(TRUE);
    tests[1]->SetModifiedFlag(TRUE);
    const std::filesystem::path folder = m_dir.file("drive_c/KELM");

    // TRUE means that the session really ends; Windows sends FALSE when the shutdown was called
    // off. The message is sent, so the copies must be complete when it returns.
    Frame()->SendMessage(WM_ENDSESSION, TRUE, 0);

    EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.LastText().GetString();
    for (CVamberDoc* kept : {tests[0], tests[1]}) {
        ASSERT_NE(kept->GetCrashFile(), nullptr);
        // The copy must equal, byte for byte, what the document would store now, so a truncated or
        // outdated copy fails as well.
        EXPECT_EQ(FileBytes(Paths::ToHost(kept->GetCrashFile()->GetPath())), kept->StoreSnapshot());
    }
    EXPECT_NE(tests[0]->GetCrashFile()->GetPath(), tests[1]->GetCrashFile()->GetPath());
    EXPECT_EQ(tests[2]->GetCrashFile(), nullptr);
    // Counts the copies on disk, not those the documents know of, so a stray file left in the
    // folder is noticed too.
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        copies += entry.path().filename().string().starts_with("TORVI_TEMP");
    EXPECT_EQ(copies, 2);
}

// The main window's parts as the frame's description gives them, written one per line.
std::string Structure(CMainFrame& frame)
{
    // Builds one text for the whole window, so a single comparison covers menu, bars, bands and
    // status bar, and a failure shows the differing line.
    std::ostringstream out;
    CString title;
    frame.GetWindowText(title);
    out << "title " << title.GetString() << "\n";
    CMenu* menu = frame.GetMenu();
    out << "menu";
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        CString text;
        // Read by position, because the top-level entries open pop-ups and have no command id to
        // look them up by.
        menu->GetMenuString(i, text, MF_BYPOSITION);
        out << " " << text.GetString();
    }
    out << "\n";
    for (UINT resource : {UINT(IDR_MAINFRAME), UINT(IDR_TOOLBAR_LABORATORY), UINT(IDR_TOOLBAR_FIELD),
                          UINT(IDR_TOOLBAR_BIG_ERGOMETER)}) {
        CToolBar& bar = frame.GetToolBar(resource);
        // The base set by std::hex stays in force on a stream, so std::dec must follow the id;
        // otherwise the button sizes and command ids after it would come out in hexadecimal too.
        out << "toolbar " << resource << " id 0x" << std::hex << std::uppercase << bar.GetDlgCtrlID() << std::dec
            << " " << bar.GetButtonSize().cx << "x" << bar.GetButtonSize().cy
            << (bar.IsWindowVisible() ? " shown" : " hidden") << ":";
        for (int i = 0; i < bar.GetCount(); ++i)
            out << " " << bar.GetItemID(i);
        out << "\n";
    }
    out << "rebar id 0x" << std::hex << std::uppercase << frame.GetReBar().GetDlgCtrlID() << std::dec << " bands";
    for (CWnd* band : frame.GetReBar().GetChildren())
        out << " 0x" << std::hex << std::uppercase << band->GetDlgCtrlID() << std::dec;
    out << "\n";
    CStatusBar& status = frame.GetStatusBar();
    // Zeroed first, so a status bar without a font reports weight 0 instead of an undefined
    // number.
    LOGFONT lf{};
    if (CFont* font = status.GetFont())
        font->GetLogFont(&lf);
    out << "status panes " << status.GetCount() << " first " << status.GetItemID(0) << " weight " << lf.lfWeight
        << "\n";
    return out.str();
}

TEST_F(MainFrameTest, TheWindowIsBuiltAsDescribed)
{
    // A tool bar line gives resource, control id, button size, visibility and then the command ids
    // in order, with 0 for a separator. A deliberate change to a menu, bar or band must be made
    // here as well. Directly after the start only bar 128 is shown.
    const std::string golden =
        "title Garrow\n"
        "menu &File &Test &Patient Data&base T&ools &Options &Help\n"
        "toolbar 128 id 0xE800 22x22 shown: 32813 32814 32911 0 32854 33001 0 57601 57603 0 57609 57607 32818 "
        "32989 0 32783 32784 0 32821 32816 0 57664 0 32938 32939 32940 32941 0 32950 32955 32974 32979\n"
        "toolbar 137 id 0xE806 22x22 hidden: 57601 57603 0 57607 32818 0 32773 32804 32789 32994 32835 32852 "
        "32945 0 32989 0 32821 32816 32817 0 57664 32907 0 32938 32939 32940 32941 0 32950 32955 32974 32979 0 "
        "32947 227\n"
        "toolbar 138 id 0xE807 44x30 hidden: 57601 57603 0 57607 32818 0 32773 32804 32789 0 32843 32844 32842 "
        "32907 0 32816 32817 0 57664\n"
        "toolbar 159 id 0xE808 22x22 hidden: 57601 57603 0 57607 32818 0 32773 32804 32789 32994 32835 32852 "
        "32945 32860 32989 0 32821 32816 32817 0 57664 32922 0 32938 32939 32940 32941 0 32950 32955 32974 "
        "32979 32947 227 0 33012 33011\n"
        "rebar id 0xE804 bands 0xE800 0xE806 0xE807 0xE808\n"
        "status panes 2 first 0 weight 700\n";
    EXPECT_EQ(Structure(*Frame()), golden);

    // The picture of the window, kept for a person to look at.
    Frame()->MoveWindow(0, 0, 1024, 700);
    UiPump::Pump();
    const QImage shot = Frame()->GetWidget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/shell-main-window.png"));

    // And with a patient's laboratory test open.
    SetCurrentPatient();
    ASSERT_NE(NewTest(TEST_KIND_ONLINE), nullptr);
    // Brings up the laboratory bar in place of the main one, so the picture shows the window as it
    // looks during such a test.
    Frame()->SendMessage(WM_COMMAND, ID_SHOW_TOOLBAR_137);
    UiPump::Pump();
    Frame()->GetWidget()->grab().toImage().save(
        QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/shell-test-window.png"));
}

} // namespace

namespace {

// With a test open, the last name field serves as the probe for full access: levels 10, 20 and 101
// may edit it, 0 and 5 may not. Level 5 comes after the higher ones, so a level remembered from an
// earlier opening would show.
TEST_F(MainFrameTest, PatientDataWhileATestIsOpenIsRestrictedUnlessTheUserMayEditIt)
{
    SetCurrentPatient();
    CVamberDoc* doc = NewTest(TEST_KIND_ONLINE);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(App().HasActiveChild());
    const struct {
        int userLevel;
        bool everyField;
    } cases[] = {{0, false}, {10, true}, {20, true}, {101, true}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userLevel);
        App().m_nUserLevel = c.userLevel;
        ModalScript dialogs;
        bool lastNameEditable = false;
        // The state of the field is noted inside the step and compared after the dialog has
        // closed, as the command below blocks while the dialog is open.
        dialogs.Then([&](CDialog&, DialogDriver& driver) {
            lastNameEditable = driver.IsEnabled(IDC_PD_LAST_NAME);
            driver.SetText(IDC_PD_FIRST_NAME, "Janusz");
            driver.PressOk();
        });
        Frame()->SendMessage(WM_COMMAND, ID_PATIENT_DATA);
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(lastNameEditable, c.everyField);
    }
    // Without a test window the patient's every field is editable for anyone.
    doc->OnCloseDocument();
    EXPECT_FALSE(App().HasActiveChild());
    // Level 0 was restricted above, so an editable field now can only come from the closed test
    // window.
    App().m_nUserLevel = 0;
    ModalScript dialogs;
    bool lastNameEditable = false;
    dialogs.Then([&](CDialog&, DialogDriver& driver) {
        lastNameEditable = driver.IsEnabled(IDC_PD_LAST_NAME);
        driver.PressCancel();
    });
    Frame()->SendMessage(WM_COMMAND, ID_PATIENT_DATA);
    EXPECT_TRUE(lastNameEditable);
}

TEST_F(MainFrameTest, PatientDataWithoutAPatientEntersANewOne)
{
    ModalScript dialogs;
    dialogs.Then([](CDialog&, DialogDriver& driver) {
        driver.SetText(IDC_PD_LAST_NAME, "Nowak");
        // Cancelled after a name was typed: the entry must be dropped, and the application must
        // still have no patient.
        driver.PressCancel();
    });
    Frame()->SendMessage(WM_COMMAND, ID_PATIENT_DATA);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(App().m_pPatient, nullptr);
}

} // namespace

namespace {

TEST_F(MainFrameTest, TheTestCommandsOpenTheirKindOfTestForTheCurrentPatient)
{
    const struct {
        UINT command;
        CRuntimeClass* kind;
    } cases[] = {{ID_TEST_LABORATORY, RUNTIME_CLASS(CDocOnlineTest)}, {ID_TEST_FIELD, RUNTIME_CLASS(CDocOfflineTest)}};
    // Without a patient the commands are refused.
    Frame()->SendMessage(WM_COMMAND, ID_TEST_LABORATORY);
    // The command is sent straight to the frame, past the grey menu item, so the refusal must hold
    // in the command's own handling too.
    EXPECT_EQ(OpenDocuments(), 0);
    SetCurrentPatient();
    Calibrate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Frame()->SendMessage(WM_COMMAND, c.command);
        // Exactly one open document also proves that the previous case's test was really closed.
        ASSERT_EQ(OpenDocuments(), 1);
        CDocument* doc = Frame()->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        // The class of the document tells the kinds apart: the laboratory command must make a
        // CDocOnlineTest, the field command a CDocOfflineTest.
        EXPECT_TRUE(doc->IsKindOf(c.kind));
        // A second test is refused while one is open.
        Frame()->SendMessage(WM_COMMAND, ID_TEST_LABORATORY);
        EXPECT_EQ(OpenDocuments(), 1);
        // Closed before the next case, whose command would otherwise be refused like the second
        // one above.
        doc->OnCloseDocument();
    }
}

} // namespace
