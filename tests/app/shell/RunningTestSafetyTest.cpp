// A laboratory test running in the main window against the simulated measuring unit, as the
// technician works with it: the safety copy that cannot be written is told at once, in the status
// bar and by a notice that stops nothing, and told again when the copies are written again; the
// table's rows are clicked while the rows come.
#include "SimulatedShellTest.h"

#include "documents/CrashFile.h"
#include "documents/VamberDoc.h"
#include "documents/dialogs/DlgNotice.h"
#include "measure/phases/Phase.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"
#include "views/TableView.h"

#include "core/Paths.h"
#include "support/FileModesBind.h"
#include "ui/MSFlexGrid.h"
#include "ui/StatusBar.h"

#include "../../../resources/Vamber/resource.h"

#include <sys/stat.h>

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString Formatted(UINT id, const CString& argument)
{
    CString text;
    text.Format(id, argument.GetString());
    return text;
}

CPhase Phase(const char* name, int seconds, int load)
{
    CPhase phase;
    phase.m_strName = name;
    phase.SetSeconds(seconds);
    phase.m_nStartLoad = phase.m_nEndLoad = load;
    return phase;
}

class RunningTestSafetyTest : public SimulatedShellTest {
protected:
    void Configure(CVamberApp& app) override { app.m_nTestTempFile = 1; }

    // A new laboratory test with a programme of a minute's rest and a load, started, its control
    // phase ended after 30 s; null when any step failed.
    CVamberDoc* StartLaboratoryTest()
    {
        Click(ID_TEST_LABORATORY);
        auto* doc = dynamic_cast<CVamberDoc*>(Frame()->GetActiveDocument());
        if (!doc) {
            ADD_FAILURE() << "no test: " << m_boxes.LastText().GetString();
            return nullptr;
        }
        doc->m_pPhaseData->SetProjectedPhases({Phase("Rest", 60, 0), Phase("Load", 600, 50)});
        Click(ID_TEST_START);
        if (!doc->m_bRunning || !UiPump::RunUntil([&] { return LastRowTime(*doc) >= 30; })) {
            ADD_FAILURE() << "the test did not run: " << m_boxes.LastText().GetString();
            return nullptr;
        }
        Click(ID_TEST_TEST_START);
        return doc;
    }
    void StopTest(CVamberDoc& doc)
    {
        Click(ID_TEST_STOP);
        ASSERT_TRUE(UiPump::RunUntil([&] { return !doc.IsAcquisitionThreadRunning() && !doc.m_pErgospirometer; }));
    }
    CString CrashCopyPane() { return Frame()->GetStatusBar().GetPaneText(1); }
};

} // namespace

// The folder of the safety copies becomes read-only in the middle of a test (a disk full is the
// same to the program): the technician is told at once, in the status bar and by a notice that
// leaves the test running, and told again once the copies are written again.
TEST_F(RunningTestSafetyTest, ASafetyCopyThatCannotBeWrittenIsToldAndTheTestGoesOn)
{
    FileModesBind modes; // as root too, the read-only folder refuses the writer
    CVamberDoc* doc = StartLaboratoryTest();
    ASSERT_NE(doc, nullptr);
    CCrashFile* copy = doc->GetCrashFile();
    ASSERT_TRUE(copy && copy->IsOpen());
    const std::string folder = m_dir.file("drive_c/KELM");
    const size_t boxes = m_boxes.Boxes().size();
    UiPump::Pump();
    EXPECT_EQ(CrashCopyPane(), "") << "nothing to say while the copies are written";

    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ASSERT_TRUE(UiPump::RunUntil([&] { return doc->GetNotice() && doc->GetNotice()->IsShown(); }))
        << "no notice";
    EXPECT_EQ(doc->GetNotice()->GetText(), Formatted(IDS_CRASH_COPY_FAILING, copy->GetPath()));
    EXPECT_TRUE(UiPump::RunUntil([&] { return CrashCopyPane() == Text(ID_INDICATOR_CRASH_COPY); }))
        << CrashCopyPane().GetString();
    const double failedAt = LastRowTime(*doc);
    ASSERT_TRUE(UiPump::RunUntil([&] { return LastRowTime(*doc) > failedAt + 30; })) << "the test stopped";
    EXPECT_TRUE(doc->m_bRunning);
    EXPECT_TRUE(copy->IsFailing());
    EXPECT_GT(copy->GetFailureCount(), 1);
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << "a message box: " << m_boxes.LastText().GetString();
    EXPECT_EQ(CrashCopyPane(), Text(ID_INDICATOR_CRASH_COPY)) << "the status bar says it until it changes";

    // The technician closes the notice and makes the folder writable: the copies come back.
    doc->GetNotice()->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(doc->GetNotice()->IsShown());
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !copy->IsFailing() && doc->GetNotice()->IsShown(); }))
        << "not told that the copies are written again";
    EXPECT_EQ(doc->GetNotice()->GetText(), Formatted(IDS_CRASH_COPY_RESUMED, copy->GetPath()));
    EXPECT_TRUE(UiPump::RunUntil([&] { return CrashCopyPane() == Text(IDS_CRASH_COPY_RESUMED_STATUS); }))
        << CrashCopyPane().GetString();

    // The copy holds the test as it ended.
    StopTest(*doc);
    copy->Flush();
    EXPECT_EQ(ReadHostFile(Paths::ToHost(copy->GetPath())),
              [&] {
                  const std::vector<BYTE> bytes = doc->StoreSnapshot();
                  return std::string(bytes.begin(), bytes.end());
              }());
    EXPECT_EQ(m_boxes.Boxes().size(), boxes) << m_boxes.LastText().GetString();
}

// The table's rows clicked while the rows come: each click reads its row under the shared lock
// (ThreadSanitizer checks it against the acquisition), and shows the phase at that row's time. An
// event entered meanwhile changes the test data under the lock too (the safety copy stores it).
TEST_F(RunningTestSafetyTest, TheTablesRowsAreClickedWhileTheRowsCome)
{
    CVamberDoc* doc = StartLaboratoryTest();
    ASSERT_NE(doc, nullptr);
    CTableView* table = nullptr;
    for (CView* view : doc->GetViews())
        if (auto* candidate = dynamic_cast<CTableView*>(view))
            table = candidate;
    ASSERT_NE(table, nullptr);
    CMSFlexGrid& grid = *table->GetGrid();
    const auto click = [&](long row) {
        grid.SetRow(row);
        grid.OnMouseDown(flexLeftButton, 0, 0, 0);
    };
    int clicks = 0;
    ASSERT_TRUE(UiPump::RunUntil([&] {
        // Clicks one after another while the worker adds rows: the newest row and one beyond it,
        // which the table may show before the rows are rebuilt.
        for (int k = 0; k < 20; ++k, clicks += 2) {
            click(grid.GetRows() - 1);
            click(grid.GetRows());
        }
        return LastRowTime(*doc) >= 150;
    }));
    EXPECT_GT(clicks, 200);
    EXPECT_TRUE(doc->m_bRunning);
    // An event entered meanwhile joins the test data that the safety copy stores.
    Click(ID_TEST_INSERT_EVENT);
    EXPECT_EQ(doc->m_pTestData->GetMarkerCount(), 1);

    // Once the test has ended nothing else writes the status: it shows the phase of the row clicked.
    StopTest(*doc);
    UiPump::Pump();
    const auto statusAt = [&](int row) {
        CSingleLock lock(&App().m_csShared, TRUE);
        const COleDateTime& time = doc->m_pFullBreathMap->GetRecord(row)->m_time;
        return doc->m_pPhaseData->StatusText(time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond(), TRUE);
    };
    const int last = doc->m_pFullBreathMap->GetSize() - 1;
    ASSERT_GT(last, 4);
    ASSERT_NE(statusAt(0), statusAt(last)) << "rows of both phases";
    for (int row : {0, last}) {
        click(CTableView::HeaderRows + row);
        EXPECT_TRUE(UiPump::RunUntil([&] { return Frame()->GetStatusBar().GetPaneText(0) == statusAt(row); }))
            << row << ": " << Frame()->GetStatusBar().GetPaneText(0).GetString();
    }
}
