// Every command the program offers does its work. The menus and tool bars of each window are
// walked as the user meets them (each pop-up opened, the idle update run): the main window alone,
// the window of each test kind, the calibrations, a test opened from its file, the running test and
// the test just stopped. Every enabled item and button must reach a handler on the command's route
// (view, document, child frame, main frame, application); where no test runs, choosing it must also
// show something (a dialog, a message, a file or print window, another window, a change of the
// main window's picture or of the documents), or it is listed below with the reason it is fine.
#include "DayInTheLab.h"

#include "ui/CmdTarget.h"
#include "views/ViewChart.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/PreviewWnd.h"
#include "ui/PrintDialog.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QImage>

#include <filesystem>
#include <map>
#include <set>

namespace {

// Commands offered whose choice shows nothing right away, or that the walk does not choose.
const std::map<UINT, const char*> kFine = {
    {ID_APP_EXIT, "ends the program (the framework's handler)"},
    {ID_FILE_CLOSE, "closes the window it is chosen in (the framework's handler)"},
    {ID_TEST_START, "starts the test; the running test's window is walked"},
    {ID_FILE_MRU_FILE1, "opens the test of the file again, in a window of its own"},
    {ID_WINDOW_ARRANGE, "arranges the minimised windows: none is minimised"},
    {ID_DOC_FILLING_SYSTEM, "switches the filling of the stabilisation on and off: its check mark says which"},
    {ID_DOC_DEFAULT_RANGE_X, "gives the time window its default width, which the zooms in and out before it left"},
};

class MenuWalk : public DayInTheLab {
protected:
    // What the user sees that a command may change.
    struct Seen {
        size_t dialogs = 0, boxes = 0, fileWindows = 0, printWindows = 0;
        std::filesystem::file_time_type saved;
        int documents = 0;
        CDocument* active = nullptr;
        BOOL modified = FALSE;
        QImage picture;
        std::set<QWidget*> windows;

        bool operator==(const Seen& o) const
        {
            return dialogs == o.dialogs && boxes == o.boxes && fileWindows == o.fileWindows &&
                   printWindows == o.printWindows && saved == o.saved && documents == o.documents && active == o.active &&
                   modified == o.modified && picture == o.picture && windows == o.windows;
        }
    };

    Seen Look()
    {
        Seen seen;
        seen.dialogs = m_dialogs.size();
        seen.boxes = m_boxes.Boxes().size();
        seen.fileWindows = m_fileWindows;
        seen.printWindows = m_printWindows;
        seen.documents = OpenDocuments();
        seen.active = Frame()->GetActiveDocument();
        seen.modified = seen.active ? seen.active->IsModified() : FALSE;
        std::error_code none;
        if (seen.active && !seen.active->GetPathName().IsEmpty())
            seen.saved = std::filesystem::last_write_time(HostPath(seen.active->GetPathName()), none);
        seen.picture = Frame()->GetWidget()->grab().toImage();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                seen.windows.insert(window);
        return seen;
    }

    // The target that takes the command on its route from the main window, null when none.
    CCmdTarget* HandlerOf(UINT id)
    {
        AFX_CMDHANDLERINFO info;
        return Frame()->OnCmdMsg(id, int(CN_COMMAND), &info) ? info.pTarget : nullptr;
    }

    std::string Name(CCmdTarget* handler)
    {
        if (!handler)
            return "NONE";
        return handler == &App() ? "the application" : handler->GetRuntimeClass()->m_lpszClassName;
    }

    // Each pop-up of the menu bar as it opens, kept beside the build as <name>-<menu>.png.
    void MenuPictures(const std::string& name)
    {
        QMenuBar* bar = Frame()->GetWidget()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions()) {
            QMenu* menu = action->menu();
            if (!menu)
                continue;
            emit menu->aboutToShow();
            menu->adjustSize();
            const QString caption = action->text().remove('&');
            menu->grab().save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name + "-") +
                              caption + ".png");
        }
    }

    // Whether the command is enabled now, as the framework asks before it runs one.
    bool StillOffered(UINT id)
    {
        CCmdUI state;
        state.m_nID = id;
        if (Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state))
            return !state.m_enableChanged || state.m_enabled;
        return HandlerOf(id) != nullptr;
    }

    // Walks the window shown now, named 'window'; 'choose' chooses each offered command that is not
    // listed as fine and expects it to show something. Windows and documents a command opened are
    // closed again, a print preview left.
    void Walk(const char* window, bool choose)
    {
        SCOPED_TRACE(window);
        // Dialogs, file and print windows are cancelled; message boxes take their first button.
        auto modal = UiHooks::SetModalDialogHandler([this](CDialog& dialog) -> INT_PTR {
            m_dialogs.push_back(dialog.GetTemplateId());
            return IDCANCEL;
        });
        auto files = UiHooks::SetFileDialogHandler([this](const CFileDialog&, CString&) {
            ++m_fileWindows;
            return FALSE;
        });
        auto printing = UiHooks::SetPrintDialogHandler([this](CPrintDialog&) {
            ++m_printWindows;
            return FALSE;
        });
        std::string picture = std::string("menu-walk ") + window;
        std::replace(picture.begin(), picture.end(), ' ', '-');
        Picture(picture.c_str());
        MenuPictures(picture);
        CDocument* const doc = Frame()->GetActiveDocument();
        const int documents = OpenDocuments();
        // A button routes its command as the menu item of the same command does: each command once.
        std::set<UINT> walked;
        for (const LabUser::Offer& offer : User().Offered()) {
            if (!walked.insert(offer.id).second)
                continue;
            CCmdTarget* handler = HandlerOf(offer.id);
            m_log << window << " | " << offer.where << " | " << offer.id << " | " << Name(handler);
            EXPECT_NE(handler, nullptr) << offer.where << " (" << offer.id << ") is enabled and nothing handles it";
            if (const auto fine = kFine.find(offer.id); fine != kFine.end()) {
                m_log << " | fine\n";
                continue;
            }
            if (!choose || !handler) {
                m_log << "\n";
                continue;
            }
            // An earlier command must not have taken it away.
            if (!StillOffered(offer.id)) {
                ADD_FAILURE() << offer.where << " (" << offer.id << ") went grey after the commands before it";
                m_log << " | GREY\n";
                continue;
            }
            // A command that changes the test marks it modified: seen from unmodified.
            if (doc)
                doc->SetModifiedFlag(FALSE);
            const Seen before = Look();
            Frame()->SendMessage(WM_COMMAND, offer.id, 0);
            UiPump::Pump();
            const bool shown = !(Look() == before);
            m_log << (shown ? " | shows\n" : " | NOTHING\n");
            EXPECT_TRUE(shown) << offer.where << " (" << offer.id << ", handled by "
                               << Name(handler) << ") shows nothing";
            // Back to the window walked: a mode switched on is switched off again, as the user does.
            if (offer.id == ID_DOC_FINDING_AT_RCP)
                Frame()->SendMessage(WM_COMMAND, offer.id, 0);
            if (CPreviewWnd* preview = CPreviewWnd::Active())
                preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
            for (QWidget* opened : Look().windows)
                if (!before.windows.count(opened) && opened != Frame()->GetWidget())
                    opened->close();
            if (OpenDocuments() != documents)
                CloseDocumentsBut(doc);
            UiPump::Pump();
            if (Frame()->GetActiveDocument() != doc) {
                ADD_FAILURE() << offer.where << " left another window active";
                break;
            }
        }
        UiHooks::SetModalDialogHandler(modal);
        UiHooks::SetFileDialogHandler(files);
        UiHooks::SetPrintDialogHandler(printing);
    }

    void CloseDocumentsBut(CDocument* kept)
    {
        std::vector<CDocument*> others;
        CDocManager* manager = AfxGetDocManager();
        for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
            CDocTemplate* tmpl = manager->GetNextDocTemplate(t);
            for (POSITION d = tmpl->GetFirstDocPosition(); d;)
                if (CDocument* doc = tmpl->GetNextDoc(d); doc != kept)
                    others.push_back(doc);
        }
        for (CDocument* doc : others)
            doc->OnCloseDocument();
    }

    // Chooses 'path' and walks the test window it opens; the window is closed afterwards.
    void WalkNewWindow(const LabUser::Path& path, const char* window)
    {
        ASSERT_TRUE(User().Choose(path)) << User().Why();
        ASSERT_NE(Frame()->GetActiveDocument(), nullptr) << window << ": " << BoxTexts().GetString();
        Walk(window, true);
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        UiPump::Pump();
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << m_log.str();
        DayInTheLab::TearDown();
    }

    std::vector<UINT> m_dialogs;
    size_t m_fileWindows = 0, m_printWindows = 0;
    std::ostringstream m_log;
};

TEST_F(MenuWalk, EveryCommandOfAWindowWithoutARunningTestDoesItsWork)
{
    Plug(kUnitCom, FastMeasuringUnit(40));
    Plug(kErgometerCom, std::make_unique<CHPCosmosDevice>());
    Plug(kSensorCom, std::make_unique<CWeatherSensorDevice>(1002, 40, 21));
    StartProgram();
    // Everything configured: a driven ergometer (the big-ergometer test), the stabilisation device
    // and the rebreathing valves, the unit's spirometry; the user at service level.
    App().m_nCom = kUnitCom;
    App().m_nErgometrCooperationMode = 2;
    App().m_nErgometerTypeDriver = 1;
    App().m_nErgometrDevCom = kErgometerCom;
    App().m_nAplicationType = 1;
    App().m_nUserLevel = USER_LEVEL_SERVICE;
    App().m_dStabilO2Coef = App().m_dStabilO2HeadCoef = 1.0;
    ConfirmAmbientConditions();
    CalibratedToday();
    SetCurrentPatient();

    Walk("the main window", true);
    WalkNewWindow({"Test", "Laboratory Test"}, "a laboratory test");
    // A test with ECG is the laboratory test's window with the ECG system driving the load: what
    // "Test with ECG" sets before it opens one (its start of the ECG programs is the ECG day's).
    App().m_bEcgTest = TRUE;
    App().m_nErgometrCooperationMode = 0;
    WalkNewWindow({"Test", "Laboratory Test"}, "a test with ECG");
    App().m_bEcgTest = FALSE;
    App().m_nErgometrCooperationMode = 2;
    WalkNewWindow({"Test", "Field Test"}, "a field test");
    WalkNewWindow({"Test", "Big Ergometer Test"}, "a big-ergometer test");
    WalkNewWindow({"Test", "Get Test From Device"}, "a test taken from the unit");
    WalkNewWindow({"Test", "O2/Air Stabilisation Test"}, "an O2/air stabilisation test");
    WalkNewWindow({"Test", "Cardiac Output Test"}, "a cardiac-output test");
    WalkNewWindow({"Tools", "Calibration", "Gases..."}, "the gas calibration");
    WalkNewWindow({"Tools", "Calibration", "Volume..."}, "the spirometry calibration");
    WalkNewWindow({"Tools", "Calibration", "Gases (High O2)..."}, "the big unit's gas calibration");
}

TEST_F(MenuWalk, EveryCommandOfARunningStoppedAndReopenedTestDoesItsWork)
{
    CVamberDoc* doc = TreadmillTestRunning();
    ASSERT_NE(doc, nullptr);
    // Commands of a running test act on the devices and the rows: the walk asks for their handlers only.
    Walk("the running test", false);

    ASSERT_TRUE(User().Choose({"Test", "Stop"})) << User().Why();
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning() && !doc->m_pErgospirometer; }));
    UiPump::Pump();
    Walk("the stopped test", true);
    // A double click in the first chart shows its time window, which more commands act on.
    CViewChart* chart = nullptr;
    for (CView* view : doc->GetViews())
        if (auto* first = dynamic_cast<CViewChart1*>(view))
            chart = first;
    ASSERT_NE(chart, nullptr);
    CRect client;
    chart->GetClientRect(&client);
    chart->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.Width() / 2, client.Height() / 2));
    UiPump::Pump();
    ASSERT_TRUE(chart->HasTimeWindow());
    Walk("the stopped test with a time window", true);

    const CString path = doc->GetPathName();
    ASSERT_TRUE(User().Choose({"File", "Save"})) << User().Why();
    ASSERT_TRUE(User().Choose({"File", "Close"})) << User().Why();
    OpenFile(path);
    ASSERT_NE(ActiveTest(), nullptr) << BoxTexts().GetString();
    Walk("a test opened from its file", true);
}

} // namespace
