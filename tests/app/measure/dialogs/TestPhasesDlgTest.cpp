// The "Test Phases" editor driven headless as a user drives it: fields, Add and its refusals, the
// rows, Change, Remove, Remove All, the real-phase view, and Save then Read through the file dialog.
#include "measure/phases/PhaseFile.h"
#include "measure/dialogs/TestPhasesDlg.h"

#include "../../../../resources/Vamber/resource.h"
#include "../MeasureApp.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "core/File.h"
#include "ui/DateTimeCtrl.h"
#include "ui/FileDialog.h"
#include "ui/ListCtrl.h"
#include "ui/UiHooks.h"
#include "utilities/Files.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <functional>

namespace {

// Returned by the handler once the user's actions have run. It equals neither IDOK nor IDCANCEL,
// so a test that expects IDOK can get it only from the button pressed in the dialog.
constexpr INT_PTR kStillOpen = -5;
// Used both for the application's weight and in Load below. The computed loads depend on it, so
// the two must stay the same.
constexpr double kWeight = 70.0;

// Start and end values come in pairs: load, grade, speed. The flags are fixed to time, grade and
// speed, so the loads passed in are stored but not marked as a controlled quantity.
CPhase Phase(const char* name, int seconds, int l0, int l1, double g0, double g1, double s0, double s1)
{
    CPhase p;
    p.m_strName = name;
    p.SetSeconds(seconds);
    p.m_nParamFlags = PHASE_BY_TIME | PHASE_GRADE | PHASE_SPEED;
    p.m_nStartLoad = l0;
    p.m_nEndLoad = l1;
    p.m_dStartGrade = g0;
    p.m_dEndGrade = g1;
    p.m_dStartSpeed = s0;
    p.m_dEndSpeed = s1;
    return p;
}

class TestPhasesDlgTest : public testing::Test {
protected:
    TestPhasesDlgTest()
    {
        EnsureQtApplication();
        app.SetWeight(kWeight);
        // Default for the tests; those about a bicycle or a free way call SetMode again before
        // they create their dialog.
        SetMode(2, 1); // a driven treadmill
    }
    ~TestPhasesDlgTest() override
    {
        // The handler is global and the ones set in this file capture locals of a test by
        // reference. Left in place, it would refer to variables that no longer exist.
        UiHooks::SetFileDialogHandler(nullptr);
    }
    // The combinations used here are (2, 1) for the driven treadmill with computed loads, (2, 51,
    // 1) for the bicycle with typed loads and (2, 0) for the mode in which the way can be chosen.
    void SetMode(int mode, int type, int loadType = 0)
    {
        app.app.m_nErgometrCooperationMode = mode;
        app.app.m_nErgometerTypeDriver = type;
        app.app.m_nLoadType = loadType;
    }
    // Runs the dialog with 'drive' as the user; DoModal's result.
    INT_PTR Run(CTestPhasesDlg& dialog, const std::function<void(DialogDriver&, CDialog&)>& drive)
    {
        // The earlier handler is kept and put back after DoModal, because this one refers to
        // 'drive' and must not outlive the call. An ASSERT that fails inside 'drive' leaves only
        // 'drive', so tests repeat the important conditions after Run.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
            DialogDriver driver(d);
            drive(driver, d);
            return kStillOpen;
        });
        const INT_PTR result = dialog.DoModal();
        UiHooks::SetModalDialogHandler(previous);
        return result;
    }
    static void SetTime(CDialog& d, int seconds)
    {
        // A phase does the conversion from seconds, so the picker receives the time in the same
        // form as the phases store it.
        CPhase p;
        p.SetSeconds(seconds);
        dynamic_cast<CDateTimeCtrl&>(*d.GetDlgItem(IDC_PHASES_TIME)).SetTime(p.m_duration);
    }
    // A control of another class makes the reference cast throw instead of giving a null pointer.
    static CListCtrl& List(CDialog& d) { return dynamic_cast<CListCtrl&>(*d.GetDlgItem(IDC_PHASES_LIST)); }
    // Columns run in pairs after the first two: 0 name, 1 time, 2 and 3 start and end load, 4 and
    // 5 grade, 6 and 7 speed.
    static CString Cell(CDialog& d, int row, int column) { return List(d).GetItemText(row, column); }
    // A user's click on a row: it becomes the selection and the list notifies the dialog.
    static void ClickRow(CDialog& d, int row)
    {
        QTableWidget* table = List(d).Table();
        // Clears first so that exactly one row ends up selected.
        table->clearSelection();
        table->selectRow(row);
        // Selecting a row from code does not raise the click signal, so it is emitted by hand,
        // after the selection, so that a handler reading the selection finds the new row.
        emit table->cellClicked(row, 0);
    }
    // Fills the fields of a treadmill phase and presses "&Add".
    static void AddTreadmillPhase(DialogDriver& ui, CDialog& d, int seconds, double g0, double g1, double s0, double s1)
    {
        SetTime(d, seconds);
        ui.SetText(IDC_PHASES_GRADE, Number(g0));
        ui.SetText(IDC_PHASES_MAX_GRADE, Number(g1));
        ui.SetText(IDC_PHASES_SPEED, Number(s0));
        ui.SetText(IDC_PHASES_MAX_SPEED, Number(s1));
        // Pressed last, since Add builds the phase from what the fields hold at that moment.
        ui.Click(IDC_PHASES_ADD);
    }
    // One decimal, as the list shows it: 4 becomes "4.0". A value with more decimals would be
    // rounded here and the expected load, computed from the full value, might no longer match.
    static CString Number(double v)
    {
        CString s;
        s.Format("%.1f", v);
        return s;
    }
    // Calls the application's own formula, so the tests that use it check that the right grade and
    // speed reach the calculation, not the formula itself.
    int Load(double grade, double speed, int way = 0) const
    {
        return CVamberApp::CalcTreadmillLoad(grade, speed, way, kWeight);
    }

    MeasureApp app;
    // Catches message boxes for the whole test and supplies queued answers. Tests that loop over
    // cases create their own recorder per case, so that its count starts at zero.
    MessageBoxRecorder boxes;
};

} // namespace

TEST_F(TestPhasesDlgTest, AddOnADrivenTreadmillComputesTheLoadsAndShowsTheRows)
{
    CTestPhasesDlg dialog;
    EXPECT_EQ(IDOK, Run(dialog, [&](DialogDriver& ui, CDialog& d) {
                  // The load is a result of grade and speed in this mode, so the user cannot
                  // choose it as a parameter.
                  EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_LOAD_CHECK));
                  EXPECT_EQ(UINT(BST_CHECKED), ui.Check(IDC_PHASES_SPEED_CHECK));
                  EXPECT_EQ(UINT(BST_CHECKED), ui.Check(IDC_PHASES_GRADE_CHECK));
                  EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_SAVE));
                  // Two lengths on either side of an hour: 300 s must show as "05:00" and 4200 s
                  // as "1:10:00".
                  AddTreadmillPhase(ui, d, 5 * 60, 10, 10, 4, 6);
                  AddTreadmillPhase(ui, d, 70 * 60, 12, 12, 7, 7);
                  ASSERT_EQ(2, List(d).GetItemCount());
                  // The null entries are the two load columns. They depend on the formula and are
                  // compared below with the value from Load.
                  const char* const first[] = {"Phase nr 1", "05:00", nullptr, nullptr, "10.0", "10.0", "4.0", "6.0"};
                  for (int c = 0; c < 8; ++c) {
                      if (first[c]) {
                          EXPECT_EQ(CString(first[c]), Cell(d, 0, c)) << c;
                      }
                  }
                  EXPECT_EQ(CString("Phase nr 2"), Cell(d, 1, 0));
                  EXPECT_EQ(CString("1:10:00"), Cell(d, 1, 1));
                  CString load;
                  // The start load uses the start speed of 4 and the end load the end speed of 6,
                  // both at grade 10. Swapped fields would show up here.
                  load.Format("%d", Load(10, 4));
                  EXPECT_EQ(load, Cell(d, 0, 2));
                  load.Format("%d", Load(10, 6));
                  EXPECT_EQ(load, Cell(d, 0, 3));
                  // The next phase is named after the count; Save has something to save.
                  EXPECT_EQ(CString("Phase nr 3"), ui.Text(IDC_PHASES_NAME));
                  EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_SAVE));
                  // Adding a phase does not select it, so there is nothing yet for Remove to act
                  // on.
                  EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_REMOVE));
                  ui.PressOk();
              }));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(2u, dialog.m_projected.size());
    const CPhase& p = dialog.m_projected[0];
    EXPECT_EQ(300, p.GetSeconds());
    EXPECT_EQ(Load(10, 4), p.m_nStartLoad);
    EXPECT_EQ(Load(10, 6), p.m_nEndLoad);
    // Guards against a formula that returns one constant: the two comparisons above would then
    // pass without proving anything.
    EXPECT_GT(p.m_nEndLoad, p.m_nStartLoad);
    // PHASE_LOAD is absent although both loads are filled in: they follow from grade and speed and
    // are not themselves controlled.
    EXPECT_EQ(PHASE_BY_TIME | PHASE_GRADE | PHASE_SPEED, p.m_nParamFlags);
    EXPECT_DOUBLE_EQ(6, p.m_dEndSpeed);
    EXPECT_EQ(4200, dialog.m_projected[1].GetSeconds());
}

TEST_F(TestPhasesDlgTest, AddRefusesAPhaseWithoutLengthOrWithoutYParameter)
{
    struct Case {
        int seconds;
        bool grade, speed;
        const char* message;
    };
    const Case cases[] = {
        {0, true, true, "No determined X parameter."},
        {60, false, false, "No determined Y parameter"},
        {0, false, false, "No determined X parameter."}, // the length is checked first
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of one further down refers to this case alone.
        MessageBoxRecorder recorder;
        CTestPhasesDlg dialog;
        Run(dialog, [&](DialogDriver& ui, CDialog& d) {
            SetTime(d, c.seconds);
            // Typed in all cases, so that a refusal comes from the length or the unchecked boxes
            // and not from an empty speed.
            ui.SetText(IDC_PHASES_SPEED, "5.0");
            ui.SetCheck(IDC_PHASES_GRADE_CHECK, c.grade);
            ui.SetCheck(IDC_PHASES_SPEED_CHECK, c.speed);
            ui.Click(IDC_PHASES_ADD);
            EXPECT_EQ(0, List(d).GetItemCount());
            // The proposed name follows the number of phases, so a refused Add must not move it
            // on.
            EXPECT_EQ(CString("Phase nr 1"), ui.Text(IDC_PHASES_NAME));
            ui.PressCancel();
        });
        // Exactly one box: the last case breaks both rules, yet only the first broken one is
        // reported.
        ASSERT_EQ(1u, recorder.Boxes().size()) << c.message;
        EXPECT_EQ(CString(c.message), recorder.LastText());
        EXPECT_TRUE(dialog.m_projected.empty());
    }
}

TEST_F(TestPhasesDlgTest, ABicycleTakesTheTypedLoads)
{
    SetMode(2, 51, 1);
    struct Case {
        const char* load;
        const char* maxLoad;
        int start, end;
    };
    // The second case is a load that falls to nothing. A typed 0 is a real end value and must not
    // be replaced by the start load of 100.
    const Case cases[] = {{"100", "150", 100, 150}, {"100", "0", 100, 0}};
    for (const Case& c : cases) {
        CTestPhasesDlg dialog;
        Run(dialog, [&](DialogDriver& ui, CDialog& d) {
            EXPECT_EQ(UINT(BST_CHECKED), ui.Check(IDC_PHASES_LOAD_CHECK));
            EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_SPEED_CHECK));
            SetTime(d, 120);
            ui.SetText(IDC_PHASES_LOAD, c.load);
            ui.SetText(IDC_PHASES_MAX_LOAD, c.maxLoad);
            ui.Click(IDC_PHASES_ADD);
            ui.PressOk();
        });
        ASSERT_EQ(1u, dialog.m_projected.size()) << c.load << "/" << c.maxLoad;
        EXPECT_EQ(c.start, dialog.m_projected[0].m_nStartLoad);
        EXPECT_EQ(c.end, dialog.m_projected[0].m_nEndLoad);
        // The typed load is the controlled quantity here, so neither grade nor speed may be
        // flagged.
        EXPECT_EQ(PHASE_BY_TIME | PHASE_LOAD, dialog.m_projected[0].m_nParamFlags);
    }
}

TEST_F(TestPhasesDlgTest, ARowClickFillsTheFieldsAndChangeRewritesListAndProgramme)
{
    CTestPhasesDlg dialog;
    // Both lists are set before DoModal: m_shown is what the list displays and m_projected is the
    // programme that edits must also reach.
    dialog.m_shown = dialog.m_projected = {Phase("Warm up", 180, 0, 0, 2, 2, 3, 3), Phase("Walk", 300, 0, 0, 5, 5, 5, 5)};
    Run(dialog, [&](DialogDriver& ui, CDialog& d) {
        ASSERT_EQ(2, List(d).GetItemCount());
        ClickRow(d, 0);
        EXPECT_EQ(CString("Warm up"), ui.Text(IDC_PHASES_NAME));
        // Compared as numbers, so the check does not depend on how many decimals the field shows.
        EXPECT_DOUBLE_EQ(2.0, atof(ui.Text(IDC_PHASES_GRADE)));
        EXPECT_DOUBLE_EQ(3.0, atof(ui.Text(IDC_PHASES_SPEED)));
        EXPECT_DOUBLE_EQ(3.0, atof(ui.Text(IDC_PHASES_MAX_SPEED)));
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_REMOVE));
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_CHANGE));
        // Only the name and the end speed are typed. The length, the grades and the start speed
        // must come through from what the row click filled in.
        ui.SetText(IDC_PHASES_NAME, "Slow walk");
        ui.SetText(IDC_PHASES_MAX_SPEED, "4.5");
        ui.Click(IDC_PHASES_CHANGE);
        EXPECT_EQ(CString("Slow walk"), Cell(d, 0, 0));
        EXPECT_EQ(CString("4.5"), Cell(d, 0, 7));
        EXPECT_EQ(CString("03:00"), Cell(d, 0, 1));
        ui.PressOk();
    });
    ASSERT_EQ(2u, dialog.m_projected.size());
    const CPhase& p = dialog.m_projected[0];
    EXPECT_EQ(CString("Slow walk"), p.m_strName);
    EXPECT_DOUBLE_EQ(3.0, p.m_dStartSpeed);
    EXPECT_DOUBLE_EQ(4.5, p.m_dEndSpeed);
    EXPECT_DOUBLE_EQ(2.0, p.m_dEndGrade);
    // Computed-load mode: both the list and the programme get the computed loads.
    EXPECT_EQ(Load(2, 3), p.m_nStartLoad);
    // The phase began with both loads at 0, so these values prove that Change computed them: grade
    // 2 with speed 3 for the start and 4.5 for the end.
    EXPECT_EQ(Load(2, 4.5), p.m_nEndLoad);
    EXPECT_EQ(PHASE_BY_TIME | PHASE_GRADE | PHASE_SPEED, p.m_nParamFlags);
    EXPECT_EQ(CString("Walk"), dialog.m_projected[1].m_strName);
}

TEST_F(TestPhasesDlgTest, AddAndChangeMakeTheSamePhaseFromTheSameFields)
{
    struct Case {
        const char* name;
        int mode, type, loadType;
        const char *load, *maxLoad, *grade, *speed;
        int flags, start, end;
    };
    const Case cases[] = {
        // A bicycle load falling to 0: the loads are typed, not computed from speed and grade.
        {"bicycle", 2, 51, 1, "100", "0", "0", "0", PHASE_BY_TIME | PHASE_LOAD, 100, 0},
        // A level walk: the grade box is checked, so the grade stays a controlled quantity at 0 %.
        // 49 W: ((2.05 x 70 x 5) - 42 - 151) / 10.5, cut to whole watts.
        {"treadmill", 2, 1, 0, "0", "0", "0", "5", PHASE_BY_TIME | PHASE_GRADE | PHASE_SPEED, 49, 49},
    };
    for (const Case& c : cases) {
        SetMode(c.mode, c.type, c.loadType);
        CTestPhasesDlg dialog;
        CPhase added;
        Run(dialog, [&](DialogDriver& ui, CDialog& d) {
            SetTime(d, 120);
            // Fills every value field in both modes; grade and speed use one value for start and
            // end, and only the load differs. Fields that do not count in the mode must not
            // influence the phase.
            for (auto [id, text] : {std::pair{IDC_PHASES_LOAD, c.load}, {IDC_PHASES_MAX_LOAD, c.maxLoad},
                                    {IDC_PHASES_GRADE, c.grade}, {IDC_PHASES_MAX_GRADE, c.grade},
                                    {IDC_PHASES_SPEED, c.speed}, {IDC_PHASES_MAX_SPEED, c.speed}})
                ui.SetText(id, text);
            ui.Click(IDC_PHASES_ADD);
            ASSERT_EQ(1u, dialog.m_projected.size()) << c.name;
            // Copied while the dialog is still open, because Change overwrites this same entry. It
            // also shows that Add reaches the programme at once, without waiting for OK.
            added = dialog.m_projected[0];
            ClickRow(d, 0); // the fields show the phase again, unchanged
            ui.Click(IDC_PHASES_CHANGE);
            ui.PressOk();
        });
        ASSERT_EQ(1u, dialog.m_projected.size()) << c.name;
        const CPhase& changed = dialog.m_projected[0];
        // Add is checked against fixed values first and Change against Add afterwards. Comparing
        // only the two would pass if both were wrong in the same way.
        EXPECT_EQ(c.flags, added.m_nParamFlags) << c.name;
        // The treadmill case traced: 2.05 x 70 x 5 is 717.5, less 193 leaves 524.5, and divided by
        // 10.5 gives 49.95. Cutting yields 49 where rounding would give 50.
        EXPECT_EQ(c.start, added.m_nStartLoad) << c.name;
        EXPECT_EQ(c.end, added.m_nEndLoad) << c.name;
        EXPECT_EQ(added.m_nParamFlags, changed.m_nParamFlags) << c.name;
        EXPECT_EQ(added.m_nStartLoad, changed.m_nStartLoad) << c.name;
        EXPECT_EQ(added.m_nEndLoad, changed.m_nEndLoad) << c.name;
        // Exact comparison is right here: both phases take the number from the same text.
        EXPECT_EQ(added.m_dEndSpeed, changed.m_dEndSpeed) << c.name;
        EXPECT_EQ(added.GetSeconds(), changed.GetSeconds()) << c.name;
    }
}

TEST_F(TestPhasesDlgTest, RemoveAsksPerPhaseAndRemoveAllEmptiesBothLists)
{
    CTestPhasesDlg dialog;
    dialog.m_shown = dialog.m_projected = {Phase("A", 60, 0, 0, 1, 1, 3, 3), Phase("B", 60, 0, 0, 2, 2, 4, 4),
                                           Phase("C", 60, 0, 0, 3, 3, 5, 5)};
    // Answers are used in the order queued: No goes to the first Remove and Yes to the second.
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    Run(dialog, [&](DialogDriver& ui, CDialog& d) {
        ClickRow(d, 1);
        ui.Click(IDC_PHASES_REMOVE); // answered No
        EXPECT_EQ(3, List(d).GetItemCount());
        ClickRow(d, 1);
        ui.Click(IDC_PHASES_REMOVE); // answered Yes
        ASSERT_EQ(2, List(d).GetItemCount());
        // The row after the removed one moves up, so "C" is now at index 1.
        EXPECT_EQ(CString("C"), Cell(d, 1, 0));
        // The removed row was the selection and no other row takes its place, so both buttons wait
        // for a new click.
        EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_REMOVE));
        EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_CHANGE));
        // Two phases remain and the proposal is the count plus one.
        EXPECT_EQ(CString("Phase nr 3"), ui.Text(IDC_PHASES_NAME));
        ui.PressOk();
    });
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(CString("Remove phase:\nB  ?"), boxes.Boxes()[0].text);
    ASSERT_EQ(2u, dialog.m_projected.size());
    EXPECT_EQ(CString("A"), dialog.m_projected[0].m_strName);
    EXPECT_EQ(CString("C"), dialog.m_projected[1].m_strName);

    SetMode(2, 0); // the way is free only while there are no phases
    CTestPhasesDlg again;
    // Starts from the two phases left by the first dialog, since the way is locked only when there
    // is at least one.
    again.m_shown = again.m_projected = dialog.m_projected;
    Run(again, [&](DialogDriver& ui, CDialog& d) {
        EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_WAY)); // phases fix the way
        ui.Click(IDC_PHASES_REMOVE_ALL);
        EXPECT_EQ(0, List(d).GetItemCount());
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_WAY));
        EXPECT_FALSE(ui.IsEnabled(IDC_PHASES_SAVE));
        ui.PressOk();
    });
    EXPECT_TRUE(again.m_projected.empty());
}

TEST_F(TestPhasesDlgTest, TheRealViewShowsTheRealPhasesWithTheEditButtonsDisabled)
{
    CTestPhasesDlg dialog;
    dialog.m_shown = dialog.m_projected = {Phase("Planned", 60, 0, 0, 1, 1, 3, 3)};
    // Differs from the plan in number and length, so the row count and the "00:40" tell which list
    // is on display.
    dialog.m_real = {Phase("Phase nr 1", 40, 0, 0, 1, 1, 3, 3), Phase("Phase nr 2", 20, 0, 0, 1, 1, 3, 3)};
    const int edits[] = {IDC_PHASES_ADD, IDC_PHASES_REMOVE, IDC_PHASES_CHANGE, IDC_PHASES_READ, IDC_PHASES_REMOVE_ALL};
    Run(dialog, [&](DialogDriver& ui, CDialog& d) {
        ui.Click(IDC_PHASES_REAL_TOGGLE);
        // The button names the view that the next click will load, not the one being shown.
        EXPECT_EQ(CString("Load Projected Phases"), ui.Text(IDC_PHASES_REAL_TOGGLE));
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(CString("Test Phases - Real"), title);
        ASSERT_EQ(2, List(d).GetItemCount());
        EXPECT_EQ(CString("00:40"), Cell(d, 0, 1));
        for (int id : edits)
            EXPECT_FALSE(ui.IsEnabled(id)) << id;
        ClickRow(d, 1); // a selection does not bring them back
        for (int id : edits)
            EXPECT_FALSE(ui.IsEnabled(id)) << id;
        // Commands that reach the dialog anyway change nothing.
        ui.Command(IDC_PHASES_REMOVE_ALL);
        ui.Command(IDC_PHASES_ADD);
        // The commands went past the disabled buttons, so this checks the handlers' own refusal in
        // the real view.
        EXPECT_EQ(2, List(d).GetItemCount());
        ui.Click(IDC_PHASES_REAL_TOGGLE);
        EXPECT_EQ(CString("Load Real Phases"), ui.Text(IDC_PHASES_REAL_TOGGLE));
        ASSERT_EQ(1, List(d).GetItemCount());
        EXPECT_EQ(CString("Planned"), Cell(d, 0, 0));
        // Only these two are checked again: Remove and Change also need a selected row.
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_ADD));
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_REMOVE_ALL));
        ui.PressOk();
    });
    // Neither switching views nor the refused commands may have touched either list.
    ASSERT_EQ(1u, dialog.m_projected.size());
    EXPECT_EQ(2u, dialog.m_real.size());
}

TEST_F(TestPhasesDlgTest, ASavedProgrammeReadsBackThroughTheFileDialog)
{
    CString saveDefExt, saveProposed;
    // Stands in for the file dialog. The extension and proposed name are copied out because the
    // dialog object is only available during the call; returning TRUE means that a file was
    // chosen.
    UiHooks::SetFileDialogHandler([&](const CFileDialog& fd, CString& path) {
        saveDefExt = fd.GetDefExt();
        saveProposed = fd.GetProposedName();
        EXPECT_FALSE(fd.IsOpenDialog());
        EXPECT_EQ(2u, fd.GetFilters().size());
        // Given without an extension on purpose: the file is looked for below as walk.pht, so the
        // default extension has to be added.
        path = "C:\\Kelm\\Phases\\walk";
        return TRUE;
    });
    CTestPhasesDlg writer;
    writer.m_nWay = 2;
    writer.m_shown = writer.m_projected = {Phase("Warm up", 180, 10, 10, 2, 2, 3, 3),
                                           Phase("Walk", 4200, 20, 30, 5, 8, 5, 6.5)};
    Run(writer, [&](DialogDriver& ui, CDialog&) {
        EXPECT_TRUE(ui.IsEnabled(IDC_PHASES_SAVE));
        ui.Click(IDC_PHASES_SAVE);
        // Cancel leaves the dialog, yet the file must exist: Save writes at once and does not wait
        // for OK.
        ui.PressCancel();
    });
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    EXPECT_EQ(CString("pht"), saveDefExt);
    EXPECT_EQ(CString("C:\\Kelm\\Phases\\*.pht"), saveProposed);
    PhaseFile onDisk;
    // Reads the file directly before going through the dialog, so a fault in writing can be told
    // from one in reading.
    ASSERT_TRUE(ReadPhaseFile("C:\\Kelm\\Phases\\walk.pht", PHASE_FILE_RUN, onDisk));
    EXPECT_EQ(2, onDisk.way);

    UiHooks::SetFileDialogHandler([&](const CFileDialog&, CString& path) {
        path = "C:\\Kelm\\Phases\\walk.pht";
        return TRUE;
    });
    CTestPhasesDlg reader;
    // A phase already present, to show that reading replaces the list: the count must be 2
    // afterwards, not 3.
    reader.m_shown = reader.m_projected = {Phase("Old", 60, 0, 0, 1, 1, 1, 1)};
    Run(reader, [&](DialogDriver& ui, CDialog& d) {
        ui.Click(IDC_PHASES_READ);
        ASSERT_EQ(2, List(d).GetItemCount());
        EXPECT_EQ(CString("1:10:00"), Cell(d, 1, 1));
        // The way travels in the file and has to arrive both in the control and, after OK, in
        // m_nWay.
        EXPECT_EQ(2, ui.Selection(IDC_PHASES_WAY));
        EXPECT_EQ(CString("Phase nr 3"), ui.Text(IDC_PHASES_NAME));
        ui.PressOk();
    });
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    // The programme is named after the file, without folder or extension.
    EXPECT_EQ(CString("walk"), reader.GetProgramName());
    EXPECT_EQ(2, reader.m_nWay);
    // Ends the test if the counts differ, as the loop indexes both lists by the same i.
    ASSERT_EQ(writer.m_shown.size(), reader.m_projected.size());
    for (size_t i = 0; i < reader.m_projected.size(); ++i) {
        const CPhase& a = writer.m_shown[i];
        const CPhase& b = reader.m_projected[i];
        EXPECT_EQ(a.m_strName, b.m_strName);
        EXPECT_EQ(a.GetSeconds(), b.GetSeconds());
        EXPECT_EQ(a.m_nStartLoad, b.m_nStartLoad);
        EXPECT_EQ(a.m_nEndLoad, b.m_nEndLoad);
        EXPECT_EQ(a.m_nParamFlags, b.m_nParamFlags);
        EXPECT_DOUBLE_EQ(a.m_dStartGrade, b.m_dStartGrade);
        EXPECT_DOUBLE_EQ(a.m_dEndGrade, b.m_dEndGrade);
        EXPECT_DOUBLE_EQ(a.m_dStartSpeed, b.m_dStartSpeed);
        EXPECT_DOUBLE_EQ(a.m_dEndSpeed, b.m_dEndSpeed);
    }
}

TEST_F(TestPhasesDlgTest, AFailedOrRefusedReadLeavesTheListsAsTheyWere)
{
    // A damaged file, a missing one, and a running programme in a bicycle test.
    CreateDir("C:\\Kelm\\Phases\\");
    PhaseFile run;
    run.phases = {Phase("Run", 60, 0, 0, 1, 1, 8, 8)};
    ASSERT_TRUE(WritePhaseFile("C:\\Kelm\\Phases\\run.pht", run));
    PhaseFile bike;
    bike.kind = PHASE_FILE_BIKE;
    // Two phases, so that the cut leaves the first one whole. A reader that kept what it had got
    // so far would show "A" instead of "Kept".
    bike.phases = {Phase("A", 60, 0, 0, 1, 1, 8, 8), Phase("B", 60, 0, 0, 1, 1, 8, 8)};
    ASSERT_TRUE(WritePhaseFile("C:\\Kelm\\Phases\\broken.phb", bike));
    {
        // Cut the file inside its second phase.
        CFile file("C:\\Kelm\\Phases\\broken.phb", CFile::modeReadWrite);
        // Takes ten bytes off the end. The enclosing block then closes the file before the dialog
        // opens it.
        file.SetLength(file.GetLength() - 10);
    }
    SetMode(2, 51, 1);
    struct Case {
        const char* path;
        const char* message;
    };
    // A null message means that the wording is not checked, only that one box appeared.
    const Case cases[] = {
        {"C:\\Kelm\\Phases\\broken.phb", nullptr},
        {"C:\\Kelm\\Phases\\missing.phb", nullptr},
        {"C:\\Kelm\\Phases\\run.pht", "Selected phase program is only for run, but in the test is load for bike. "},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder;
        UiHooks::SetFileDialogHandler([&](const CFileDialog&, CString& path) {
            path = c.path;
            return TRUE;
        });
        CTestPhasesDlg dialog;
        // Set to a value that a partly applied read could overwrite; it must still be 1 at the
        // end.
        dialog.m_nWay = 1;
        CPhase kept = Phase("Kept", 90, 50, 80, 0, 0, 0, 0);
        dialog.m_shown = dialog.m_projected = {kept};
        Run(dialog, [&](DialogDriver& ui, CDialog& d) {
            ui.Click(IDC_PHASES_READ);
            ASSERT_EQ(1, List(d).GetItemCount()) << c.path;
            EXPECT_EQ(CString("Kept"), Cell(d, 0, 0));
            ui.PressOk();
        });
        ASSERT_EQ(1u, recorder.Boxes().size()) << c.path;
        if (c.message) {
            EXPECT_EQ(CString(c.message), recorder.LastText());
        }
        ASSERT_EQ(1u, dialog.m_projected.size()) << c.path;
        EXPECT_EQ(CString("Kept"), dialog.m_projected[0].m_strName);
        EXPECT_EQ(1, dialog.m_nWay);
        // The name is set only by a successful read, so a failed one must not leave the name of
        // the file it tried.
        EXPECT_TRUE(dialog.GetProgramName().IsEmpty());
    }
}
