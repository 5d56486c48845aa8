/*
 * Drives test documents from outside, through file opens, New, frame messages and routed commands,
 * and checks what each leaves in the document, its views and the application state. Files are
 * composed in memory, written under the host folder that stands behind the program's C: paths, and
 * opened by their Windows name. The application object, the main window's command list and the
 * message box recorder are shared state, so settings go in before a document is created and the
 * command list is cleared before the step whose commands are compared. Message box answers are
 * queued ahead, because the prompts run inside the call under test. The static size and time
 * calculations are tested without a document.
 */
#include "DocFixture.h"

#include "documents/DocMailbox.h"
#include "TestFileBytes.h"

#include "documents/CrashFile.h"
#include "measure/ergometers/Ergometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "views/FlowView.h"
#include "views/TableView.h"
#include "views/ViewChart.h"
#include "views/ViewChartAT.h"

#include "../../../resources/Vamber/resource.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "support/UiPump.h"
#include "core/WinStyles.h"
#include "ui/DC.h"
#include "ui/MessageBox.h"
#include "ui/PrintInfo.h"
#include "ui/SplitterWnd.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <utime.h>

namespace {

using namespace TestFileBytes;




// Gives the views' exact runtime class names in the document's own view order, so a pane layout
// can be compared as a plain list of strings.
std::vector<std::string> ViewClasses(const CVamberDoc& doc)
{
    std::vector<std::string> names;
    for (CView* view : doc.GetViews())
        names.push_back(view->GetRuntimeClass()->m_lpszClassName);
    return names;
}

// Adds nothing to the fixture but a suite name. Gtest refuses TEST and TEST_F under one suite
// name, which is why the fixture-free tests here carry names of their own.
class VamberDocTest : public DocFixture {};

} // namespace

// ------------------------------------------------------------------------------------ test files

TEST_F(VamberDocTest, TestFileLoadsToKnownValuesAndStoresTheSameBytes)
{
    // The composed bytes serve twice: as the input here and as the expected output of the save at
    // the end.
    WriteBytes(Host("tests/one.vmr"), CurrentLayout().data());
    CVamberDoc* doc = Open(0, "C:\\tests\\one.vmr");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(m_answers->Boxes().empty()) << m_answers->LastText().GetString();

    // Asserted rather than expected, because the lines below go through this pointer.
    ASSERT_TRUE(doc->m_pPatient);
    EXPECT_EQ(doc->m_pPatient->m_strLastName, "Kowalski");
    EXPECT_EQ(doc->m_pPatient->GetTestInfo()->m_strTestKind, "Torvi_Online");
    EXPECT_TRUE(doc->m_bPatientEntered);
    EXPECT_EQ(doc->m_strPatient, "KowalskiJan");
    EXPECT_EQ(doc->m_pFullBreathMap->GetInterval(), 30);
    EXPECT_EQ(doc->m_pFullBreathMap->GetLoad(5), 50);
    EXPECT_EQ(doc->m_pFullBreathMap->m_dwAT, 1u);
    EXPECT_EQ(doc->m_pTestData->GetFinishReason(), "Fatigue");
    EXPECT_EQ(doc->m_pTestData->GetMarkerCount(), 1);
    ASSERT_EQ(doc->m_pPhaseData->GetProjectedCount(), 2);
    EXPECT_EQ(doc->m_pPhaseData->GetProjectedPhase(1)->m_strName, "Step 1");
    EXPECT_EQ(doc->m_pPhaseData->GetRealCount(), 1);
    EXPECT_EQ(doc->m_pPhaseData->GetProgramName(), "Ramp 50");
    EXPECT_FALSE(doc->m_pErgometerOld);
    // The mask picks three bits and compares two: an opened file must set the open and results
    // bits and leave the new-test bit clear. Other state bits are ignored.
    EXPECT_EQ(App().m_nState & (VS_TEST_OPEN | VS_RESULTS | VS_NEW_TEST), VS_TEST_OPEN | VS_RESULTS);
    EXPECT_FALSE(doc->IsModified());

    // Saved under a second name, so the comparison cannot read the input file back. A field
    // dropped on loading, or stored in another order or width, shows as a byte difference.
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\again.vmr"));
    EXPECT_EQ(ReadBytes(Host("tests/again.vmr")), CurrentLayout().data());
}

TEST_F(VamberDocTest, OldLayoutTakesThePhasesOutOfTheErgometerRecord)
{
    WriteBytes(Host("tests/old.vmr"), OldLayout().data());
    CVamberDoc* doc = Open(0, "C:\\tests\\old.vmr");
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    // A kept old ergometer record is the sign that the file was read by the old layout; for a
    // current file this pointer is null.
    ASSERT_TRUE(doc->m_pErgometerOld);
    EXPECT_EQ(doc->m_pErgometerOld->m_pPhaseData, nullptr) << "the document owns the phase data";
    // The same two planned phases as in the current layout, now reached through the document
    // although the file held them inside the ergometer record.
    ASSERT_EQ(doc->m_pPhaseData->GetProjectedCount(), 2);
    EXPECT_EQ(doc->m_pPhaseData->GetProjectedPhase(0)->m_strName, "Warm-up");
    EXPECT_EQ(doc->m_pTestData->GetFinishReason(), "Fatigue");
    // Saved again, it is a file of the current layout with the same content.
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\old-saved.vmr"));
    EXPECT_EQ(ReadBytes(Host("tests/old-saved.vmr")), CurrentLayout().data());
}

TEST_F(VamberDocTest, TheFileTimesDoNotDecideTheLayout)
{
    // A copy made in 1999 (creation and modification) loads as the original does.
    const std::string path = Host("tests/copied.vmr");
    WriteBytes(path, CurrentLayout().data());
    struct utimbuf old {};
    // utime takes seconds since 1970 and sets the access and modification times: 10592 days of
    // 86400 s give 915148800.
    old.actime = old.modtime = 915148800; // 1999-01-01
    // Without this check a failed call would leave today's time on the file, and the test would
    // pass without testing anything.
    ASSERT_EQ(utime(path.c_str(), &old), 0);
    CVamberDoc* doc = Open(0, "C:\\tests\\copied.vmr");
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    EXPECT_FALSE(doc->m_pErgometerOld);
    EXPECT_EQ(doc->m_pPhaseData->GetProjectedCount(), 2);
}

TEST_F(VamberDocTest, BadFilesOpenNothingAndChangeNothing)
{
    std::vector<BYTE> truncated = CurrentLayout().data();
    // Cutting the tail leaves the leading records readable, so the load fails late, when parts of
    // the document are already filled.
    truncated.resize(truncated.size() - 20);
    // The old layout cut in its test data, after the ergometer record brought the phase data.
    std::vector<BYTE> oldTruncated = OldLayout().data();
    oldTruncated.resize(oldTruncated.size() - 20);
    std::vector<BYTE> badSchema = CurrentLayout().data();
    badSchema[2] = 9; // the patient record's schema
    // One row for each way a load can fail: a wrong or absent record where another is expected
    // gives the version message, while a damaged or cut archive gives a message with the file's
    // name.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        UINT message; // 0: the message names the file
    } cases[] = {
        {"third.vmr", Patient().append(FullBreathMapSchema10(9)).append(Patient()).data(), IDS_TEST_FILE_VERSION},
        {"nomap.vmr", Patient().u16(0).data(), IDS_TEST_FILE_VERSION},
        {"schema.vmr", badSchema, 0},
        {"short.vmr", truncated, 0},
        {"oldshort.vmr", oldTruncated, 0},
        // The ergometer record's phase data a reference to the patient (object 2), read before it.
        {"oldreference.vmr", Patient().append(FullBreathMapSchema10(9)).append(Bytes().newClass(1, "CErgometer").u16(2)).data(), 0},
        {"empty.vmr", {}, 0},
    };
    // A bit that has nothing to do with opening files. Starting from 0 would hide a failed open
    // that simply clears the whole state.
    App().m_nState = VS_FIELD_TEST;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Host(std::string("bad/") + c.name), c.bytes);
        // Made anew in each pass, so the count below covers the boxes of this file alone.
        MessageBoxRecorder boxes;
        EXPECT_FALSE(Open(0, CString("C:\\bad\\") + c.name));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        if (c.message)
            EXPECT_EQ(boxes.LastText(), Text(c.message));
        else
            EXPECT_NE(boxes.LastText().Find(c.name), -1) << boxes.LastText().GetString();
        // No half-loaded document may stay registered after the failure, and the state must be as
        // it was before the attempt.
        EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
        EXPECT_EQ(App().m_nState, VS_FIELD_TEST);
        EXPECT_FALSE(App().m_bDocOpen);
    }
}

TEST_F(VamberDocTest, AveragingOverRealPhasesThatDoNotExistFallsBackToThePlannedOnes)
{
    // A file that asks for real phases but holds none: the message, the planned phases, the choice
    // cleared (it goes with the next save).
    Bytes file = Patient().append(FullBreathMapSchema10(9)).append(TestDataSchema(6));
    // The count 1 announces the single planned phase that follows.
    file.newClass(4, "CPhaseData").u16(1);
    file.newClass(4, "CPhase").append(PhaseBody(0, 60, 50, 0, 0, "Warm-up", 0, 0, 50, 0, 0));
    // Zero real phases, then the choice of averaging over real phases set to 1: the contradiction
    // this test is about.
    file.u16(0).i32(1).str("").i32(0);
    WriteBytes(Host("tests/real.vmr"), file.data());
    CVamberDoc* doc = Open(0, "C:\\tests\\real.vmr");
    ASSERT_TRUE(doc);
    // The message is a notice, not a refusal: the document is open and exactly one box was shown.
    ASSERT_EQ(m_answers->Boxes().size(), 1u);
    EXPECT_EQ(m_answers->LastText(), Text(IDS_REAL_PHASES_MISSING));
    EXPECT_FALSE(doc->m_pPhaseData->GetAverageReal());
}

// ------------------------------------------------------------------------------ state and close

TEST_F(VamberDocTest, StateBitsOverNewOpenAndCloseWithACalibrationBesideATest)
{
    CVamberDoc* test = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(test);
    // Compares the whole state word, not a masked part, so it also relies on the fixture starting
    // without other bits.
    EXPECT_EQ(App().m_nState, VS_NEW_TEST | VS_TEST_OPEN);
    EXPECT_TRUE(App().m_bDocOpen);
    EXPECT_TRUE(test->m_bNewDocument);
    EXPECT_EQ(App().m_nOpenTests, 1);
    EXPECT_EQ(test->m_pPatient->m_strLastName, "Nowak");
    EXPECT_EQ(test->m_pPatient->GetTestInfo()->m_strTestKind, "Torvi_Online");

    CVamberDoc* calib = New(TEST_KIND_CALIB_GAS);
    ASSERT_TRUE(calib);
    EXPECT_EQ(App().m_nState, VS_NEW_TEST | VS_TEST_OPEN) << "a calibration sets no state bit";
    // Drops the commands sent by the two creations, so that the list compared below holds those of
    // the close alone.
    m_main->m_commands.clear();
    calib->OnCloseDocument();
    EXPECT_EQ(App().m_nState & VS_TEST_OPEN, VS_TEST_OPEN) << "an exercise test is still open";
    EXPECT_EQ(m_main->m_commands, std::vector<UINT>{ID_MAIN_DOC_CLOSED});

    test->SetModifiedFlag(FALSE);
    test->OnCloseDocument();
    EXPECT_EQ(App().m_nOpenTests, 0);
    // The last exercise test takes the new-test bit with it as well as the open bit; the whole
    // word must be back to 0.
    EXPECT_EQ(App().m_nState, 0);
    EXPECT_FALSE(App().m_bDocOpen);
}

TEST_F(VamberDocTest, TheFrameTellsTheMainWindowAndItsCaptionIsTheProgramsOwn)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    // New laboratory test: its tool bar (180) and 201 from the document, then 207 from the template.
    EXPECT_EQ(m_main->m_commands,
              (std::vector<UINT>{ID_MAIN_ONLINE_TOOLBAR, ID_MAIN_NEW_DOC, ID_MAIN_REBUILD_TITLE}));
    CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
    // With this style MFC's frame would put the document title into the caption by itself and
    // overwrite the program's text.
    EXPECT_FALSE(frame->GetStyle() & FWS_ADDTOTITLE);
    EXPECT_TRUE(frame->IsWindowVisible());

    WriteBytes(Host("tests/one.vmr"), CurrentLayout().data());
    // The first test is still open and its commands are recorded; the exact comparison below needs
    // an empty list.
    m_main->m_commands.clear();
    ASSERT_TRUE(Open(0, "C:\\tests\\one.vmr"));
    EXPECT_EQ(m_main->m_commands, (std::vector<UINT>{ID_MAIN_DOC_OPENED, ID_MAIN_REBUILD_TITLE}))
        << "an opened test asks for no tool bar";

    // A big-ergometer test asks for its own (182).
    m_main->m_commands.clear();
    ASSERT_TRUE(New(TEST_KIND_BIG));
    EXPECT_EQ(m_main->m_commands.front(), UINT(ID_MAIN_BIG_TOOLBAR));
}

TEST_F(VamberDocTest, CloseIsDroppedWhileAnAcquisitionRuns)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    // Marked as modified so that a close request that got through would raise the save prompt. The
    // absence of a box then proves that the request was dropped before that point.
    doc->SetModifiedFlag(TRUE);
    CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
    App().m_nState |= VS_ACQUISITION;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_TRUE(m_answers->Boxes().empty());

    // After the stop: the save prompt (37940); No closes without saving.
    App().m_nState &= ~VS_ACQUISITION;
    // Queued before the message, since SendMessage returns only after the prompt has been
    // answered.
    m_answers->Answer(IDNO);
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(m_answers->Boxes().size(), 1u);
    EXPECT_EQ(m_answers->LastText(), Text(IDS_SAVE_CHANGES));
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(VamberDocTest, SavePromptCancelKeepsTheDocument)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->SaveModified()) << "nothing to save";
    doc->SetModifiedFlag(TRUE);
    // Yes, No and Cancel map onto one return value: FALSE means the caller must not go on closing,
    // so Cancel gives FALSE and No gives TRUE although nothing is stored.
    m_answers->Answer(IDCANCEL);
    EXPECT_FALSE(doc->SaveModified());
    m_answers->Answer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    // The low four bits of a message box type hold the button set; the mask removes the icon and
    // default-button bits.
    EXPECT_EQ(m_answers->Boxes().back().type & 0xF, UINT(MB_YESNOCANCEL));
}

// ------------------------------------------------------------------------------- panes and splitters

TEST(VamberDocSplitters, MainSplitterAndEvenSizes)
{
    // The second argument is the last row's share in percent: of 300 + 200 + 100 = 600, 20 % is
    // 120 for the last row, row 0 collapses to 0 and the middle row takes the other 480.
    EXPECT_EQ(CVamberDoc::MainSplitterSizes({300, 200, 100}, 20), (std::vector<int>{0, 480, 120}));
    EXPECT_EQ(CVamberDoc::MainSplitterSizes({0, 600, 0}, 0), (std::vector<int>{0, 600, 0}));
    EXPECT_EQ(CVamberDoc::MainSplitterSizes({0, 0, 600}, 100), (std::vector<int>{0, 0, 600}));
    // Whole-number division: 25 % of 401 is 100, and the remaining 301 split over two middle rows
    // gives 150 each. The odd pixel is dropped, so the sizes may add up to less than the total.
    EXPECT_EQ(CVamberDoc::MainSplitterSizes({100, 101, 100, 100}, 25), (std::vector<int>{0, 150, 150, 100}));
    // A single row is first and last at once and keeps its size instead of collapsing.
    EXPECT_EQ(CVamberDoc::MainSplitterSizes({500}, 20), (std::vector<int>{500}));
    // 451 over three panes is 150 each, with the remainder of 1 dropped.
    EXPECT_EQ(CVamberDoc::EqualSizes({100, 150, 201}), (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(CVamberDoc::EqualSizes({7}), (std::vector<int>{7}));
}

TEST_F(VamberDocTest, ThePanesFollowTheChartSettings)
{
    const struct {
        // A bit mask, bit 0 for chart 1 up to bit 3 for chart 4: 14 is binary 1110 and gives
        // charts 2, 3 and 4. A lone bit for chart 3 or 4 (values 4 and 8) still yields chart 1.
        int panes;
        // Two bits for each pane, pane 1 in the highest pair: 0 plain, 1 OnLine, 2 FV. 0x91 is 10
        // 01 00 01, hence FV1, OnLine2, plain 3 and OnLine4. The lone-chart case with 0xFF shows
        // that the fallback to chart 1 ignores the kind.
        int kinds;
        std::vector<std::string> charts; // the chart panes, in creation order
        // One chart needs 3 splitters, two need 4, three need 5 and four need 4 again. The count
        // follows the pane mask and not the views made: the last case has two chart views but the
        // 5 splitters of three panes.
        int splitters;
    } cases[] = {
        {3, 0, {"CViewChart1", "CViewChart2"}, 4},
        {7, 0, {"CViewChart1", "CViewChart2", "CViewChart3"}, 5},
        {15, 0, {"CViewChart1", "CViewChart2", "CViewChart3", "CViewChart4"}, 4},
        {14, 0, {"CViewChart2", "CViewChart3", "CViewChart4"}, 5},
        {3, 0x40, {"CViewChartOnLine1", "CViewChart2"}, 4},
        {15, 0x91, {"CViewChartFV1", "CViewChartOnLine2", "CViewChart3", "CViewChartOnLine4"}, 4},
        {4, 0xFF, {"CViewChart1"}, 3},
        {8, 0, {"CViewChart1"}, 3},
        {7, 0x30, {"CViewChart1", "CViewChart3"}, 5}, // pane 2 of a kind never stored: no view
    };
    for (const auto& c : cases) {
        // Puts both settings into one readable number: panes 15 with kinds 0x91 (145) is traced as
        // 15145.
        SCOPED_TRACE(c.panes * 1000 + c.kinds);
        // Both settings must be in place before New, which builds the panes from them.
        App().m_nDocViewChartCnfg = c.panes;
        App().m_nDocViewChartKindCnfg = c.kinds;
        CVamberDoc* doc = New(TEST_KIND_ONLINE);
        ASSERT_TRUE(doc);
        std::vector<std::string> views = ViewClasses(*doc);
        // The table and the three threshold charts close the list in every layout, so what stands
        // before the last four views is the chart part.
        std::vector<std::string> charts(views.begin(), views.end() - 4);
        EXPECT_EQ(charts, c.charts);
        EXPECT_EQ(std::vector<std::string>(views.end() - 4, views.end()),
                  (std::vector<std::string>{"CTableView", "CViewChartAT1", "CViewChartAT2", "CViewChartAT3"}));
        EXPECT_EQ(doc->GetSplitterCount(), c.splitters);
        EXPECT_EQ(doc->GetSplitter(0)->GetRowCount(), 3);
        doc->OnCloseDocument();
    }
}

TEST_F(VamberDocTest, ThreeChartsStandTwoOverOne)
{
    App().m_nDocViewChartCnfg = 7;
    auto* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    auto* frame = dynamic_cast<CChildFrame*>(doc->GetView(0)->GetParentFrame());
    ASSERT_TRUE(frame);
    // Compares class pointers, so the pane must be exactly this class; a derived chart such as the
    // OnLine kind would not match.
    EXPECT_EQ(frame->m_wndChartTopSplitter.GetPane(0, 0)->GetRuntimeClass(), RUNTIME_CLASS(CViewChart1));
    EXPECT_EQ(frame->m_wndChartTopSplitter.GetPane(0, 1)->GetRuntimeClass(), RUNTIME_CLASS(CViewChart2));
    // Row 0 of the chart splitter holds the nested top splitter with charts 1 and 2, which leaves
    // row 1 for chart 3.
    EXPECT_EQ(frame->m_wndChartSplitter.GetPane(1, 0)->GetRuntimeClass(), RUNTIME_CLASS(CViewChart3));
    // Registration order: main, chart, chart top, threshold, threshold bottom.
    EXPECT_EQ(doc->GetSplitter(0), &frame->m_wndMainSplitter);
    EXPECT_EQ(doc->GetSplitter(2), &frame->m_wndChartTopSplitter);
    EXPECT_EQ(doc->GetSplitter(4), &frame->m_wndThresholdBottomSplitter);
    EXPECT_EQ(frame->m_wndThresholdBottomSplitter.GetPane(0, 1)->GetRuntimeClass(), RUNTIME_CLASS(CViewChartAT3));
    // Arranged: the threshold row collapsed, the table its share.
    int threshold = -1, min = 0, table = 0, charts = 0;
    frame->m_wndMainSplitter.GetRowInfo(0, threshold, min);
    frame->m_wndMainSplitter.GetRowInfo(1, charts, min);
    frame->m_wndMainSplitter.GetRowInfo(2, table, min);
    EXPECT_EQ(threshold, 0);
    EXPECT_GT(charts, table);
    EXPECT_GT(table, 0);
}

TEST_F(VamberDocTest, ViewsByNumberAndTheTableGrid)
{
    App().m_nDocViewChartCnfg = 3;
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    std::vector<CView*> views = doc->GetViews();
    // Two charts, the table and three threshold charts. This order also puts the table at index 2
    // below.
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(doc->GetView(0), views[0]);
    EXPECT_EQ(doc->GetView(5), views[5]);
    EXPECT_EQ(doc->GetView(40), views[5]) << "past the end: the last view";
    // Out-of-range numbers are clamped at both ends, so callers get a view and not null while the
    // document has one.
    EXPECT_EQ(doc->GetView(-1), views[0]);
    auto* table = dynamic_cast<CTableView*>(views[2]);
    ASSERT_TRUE(table);
    EXPECT_EQ(doc->GetTableGrid(), table->GetGrid());
    EXPECT_TRUE(doc->GetTableGrid()->GetSafeHwnd());
}

TEST_F(VamberDocTest, ACalibrationKeepsItsWindowOutOfSight)
{
    CVamberDoc* calib = New(TEST_KIND_CALIB_SPIRO);
    ASSERT_TRUE(calib);
    EXPECT_TRUE(calib->m_bBreathDetection);
    EXPECT_FALSE(New(TEST_KIND_CALIB_GAS)->m_bBreathDetection);
    CRect rect;
    calib->GetView(0)->GetParentFrame()->GetWindowRect(&rect);
    // The frame exists and has a view, but stands far to the right of any usual screen. The test
    // is on its position, not on its visible style.
    EXPECT_GE(rect.left, 5000);
}

// ------------------------------------------------------------------------------ small operations

TEST(VamberDocSampleTime, FromMilliseconds)
{
    // The fraction counts 255 steps to the second and is cut, not rounded: 999 ms is 999 * 255 /
    // 1000 = 254.7, so 254, and 4 ms is 1.02, so 1. 3723004 ms splits into 1 h, 2 min, 3 s and 4
    // ms.
    const struct {
        DWORD ms;
        int h, m, s, f;
    } cases[] = {
        {0, 0, 0, 0, 0},        {999, 0, 0, 0, 254},    {1000, 0, 0, 1, 0},
        {61500, 0, 1, 1, 127},  {3599999, 0, 59, 59, 254}, {3723004, 1, 2, 3, 1},
    };
    for (const auto& c : cases) {
        // The function returns a new object that the caller must delete.
        std::unique_ptr<CSampleTime> t(CVamberDoc::MakeSampleTime(c.ms));
        EXPECT_EQ(t->m_nHours, c.h) << c.ms;
        EXPECT_EQ(t->m_nMinutes, c.m) << c.ms;
        EXPECT_EQ(t->m_nSeconds, c.s) << c.ms;
        EXPECT_EQ(t->m_nFraction, c.f) << c.ms;
    }
}

TEST_F(VamberDocTest, RemovingAThresholdMark)
{
    WriteBytes(Host("tests/one.vmr"), CurrentLayout().data());
    CVamberDoc* doc = Open(0, "C:\\tests\\one.vmr");
    ASSERT_TRUE(doc);
    // A count that differs from the map's size, so the check after the removal can tell that the
    // table was really refilled.
    doc->m_nTableRowsShown = 12;
    // Asks for a command's state the way a menu does, by routing an update request through
    // OnCmdMsg. A handler that leaves the state alone counts as enabled, which is the default of a
    // menu item.
    auto enabled = [&](UINT id) {
        CCmdUI state;
        state.m_nID = id;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        return state.m_enableChanged ? state.m_enabled : true;
    };
    EXPECT_TRUE(enabled(ID_DOC_REMOVE_AT));
    EXPECT_FALSE(enabled(ID_DOC_REMOVE_RCP)) << "no RCP in the file";
    EXPECT_TRUE(enabled(ID_DOC_REMOVE_AET));
    // The default width of a time window that no chart shows (no chart is in scroll mode yet; the
    // chart commands' test has the rule with it).
    EXPECT_FALSE(enabled(ID_DOC_DEFAULT_RANGE_X));
    doc->OnCmdMsg(ID_DOC_REMOVE_AT, CN_COMMAND, nullptr);
    EXPECT_EQ(doc->m_pFullBreathMap->m_dwAT, 0u);
    EXPECT_EQ(doc->m_pFullBreathMap->m_nATIndex, -1);
    EXPECT_EQ(doc->m_nTableRowsShown, doc->m_pFullBreathMap->GetSize()) << "the table refilled every row";
    EXPECT_TRUE(doc->IsModified());
    // With the mark gone the command switches itself off, so it cannot be run a second time.
    EXPECT_FALSE(enabled(ID_DOC_REMOVE_AT));
}

TEST_F(VamberDocTest, ThePressureRatioAndTheGasCoefficientComeFromTheSettings)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    // Set after the document exists: ratio and coefficient must be read from the settings at each
    // call and not kept from construction.
    App().m_nPressureCalibGas = 1000;
    App().m_nPressure = 950;
    App().m_dGasO2Coef = 1.05;
    EXPECT_DOUBLE_EQ(doc->GetPressureRatio(), 1000.0 / 950.0);
    EXPECT_DOUBLE_EQ(doc->GetGasO2Coef(), 1.05);
    // BTPS at the constructor's temperature (20 degrees C by default).
    EXPECT_DOUBLE_EQ(doc->m_dBTPS, 1.19 - 20 * (0.0037 + 0.000041 * 20));
    EXPECT_DOUBLE_EQ(doc->m_dHalfBTPS, (doc->m_dBTPS - 1) * 0.5 + 1);
}

TEST_F(VamberDocTest, ANewRowReachesItsOwnDocumentNotTheActiveOne)
{
    // Stands in for a chart and records the hint of each update without passing it on to the chart
    // code, so no drawing or data is needed.
    struct CountingView : CViewChart {
        void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
        std::vector<LPARAM> hints;
    };
    CVamberDoc* first = New(TEST_KIND_ONLINE);
    CVamberDoc* second = New(TEST_KIND_ONLINE); // the active one now
    ASSERT_TRUE(first && second);
    auto* firstView = new CountingView; // owned by the document's view list only
    auto* secondView = new CountingView;
    first->AddView(firstView);
    second->AddView(secondView);
    ASSERT_TRUE(first->PostToDocument(ID_DOC_NEW_ROW));
    // The row is posted, not sent: it arrives only when the message loop runs. The result tells
    // whether the hint came before the wait gave up.
    EXPECT_TRUE(UiPump::RunUntil([&] { return !firstView->hints.empty(); }));
    EXPECT_EQ(firstView->hints, std::vector<LPARAM>{HINT_NEW_ROW});
    EXPECT_TRUE(secondView->hints.empty());
    // Taken off the lists before deletion, so neither document is left with a pointer to a freed
    // view.
    first->RemoveView(firstView);
    second->RemoveView(secondView);
    delete firstView;
    delete secondView;

    // A row posted for a document that then closes is dropped.
    first->PostToDocument(ID_DOC_NEW_ROW);
    first->OnCloseDocument();
    // The posted row is still waiting when its document closes; pumping now must neither reach the
    // closed document nor disturb the second one, which stays as the one open document.
    UiPump::Pump();
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
}

// Any program of the user can post a close request to a document's mailbox: it stays, so that the
// rows and the end of a running test still reach their document.
TEST_F(VamberDocTest, ACloseRequestLeavesTheDocumentsMailbox)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    // A mailbox made by the test itself, because its window handle is needed to post to it.
    CDocMailbox mailbox(doc);
    ASSERT_TRUE(mailbox.Create());
    const HWND hwnd = mailbox.GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(hwnd, WM_CLOSE, 0, 0));
    UiPump::Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    // A living window is not enough: the mailbox must also still accept a row.
    EXPECT_TRUE(mailbox.Post(ID_DOC_NEW_ROW));
}

// ------------------------------------------------------------------------------------- printing

TEST_F(VamberDocTest, PrintingMapsOneHundredUnitsToTheInchAndAsksForTheWholeReport)
{
    CVamberDoc* doc = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CBaseFlowView*>(doc->GetView(0));
    ASSERT_TRUE(view);
    std::vector<QImage> pages;
    CDC dc;
    // An A4 page at 100 dots per inch: 8.27 by 11.69 inches give 827 by 1169 pixels.
    ASSERT_TRUE(dc.AttachPages(&pages, CSize(827, 1169), 100));
    CPrintInfo info;
    doc->BeginReport(&dc, &info, 5); // a chart's own mode first
    view->OnBeginPrinting(&dc, &info);
    EXPECT_EQ(doc->GetReportMode(), 0);
    // Sets up the mapping, so it has to run before the conversion below.
    view->OnPrepareDC(&dc, &info);
    POINT inch[2] = {{0, 0}, {100, 250}};
    dc.LPtoDP(inch, 2);
    // 100 units become 100 pixels, one inch at this resolution. Differences are compared so that a
    // shifted origin does not matter, and the positive y difference shows that y grows downwards.
    EXPECT_EQ(inch[1].x - inch[0].x, 100);
    EXPECT_EQ(inch[1].y - inch[0].y, 250);
}

TEST_F(VamberDocTest, ThePlainFlowViewDrawsGreyWithItsDiagonals)
{
    auto* view = new CFlowView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), m_main, 1));
    QImage image(100, 100, QImage::Format_RGB32);
    // White differs from both colours checked below, so each of them must have been drawn by
    // OnDraw.
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    view->OnDraw(&dc);
    // Ends the drawing on the image before its pixels are read.
    dc.DeleteDC();
    // The point (80, 10) lies off both diagonals and shows the background; (50, 50) lies on the
    // falling one, where x equals y.
    EXPECT_EQ(QColor(image.pixel(80, 10)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(0, 0, 0));
    view->DestroyWindow();
}
