// The results table on a generated test: every cell format, the colours of events, thresholds,
// removed and highlighted rows, incremental filling, the context menu and the clinical edits.
#include "TableFixture.h"

#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParamSet.h"
#include "views/dialogs/DlgHREdition.h"
#include "views/dialogs/ShowParamsDlg.h"

#include "../../../resources/Vamber/resource.h"
#include "../application/ModalScript.h"
#include "support/UiPump.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "reports/GridPrinter.h"

#include "../reports/PdfPage.h"
#include "ui/Menu.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>

namespace {

// Gives the text a cell should show for a parameter that has a value: 1.2345 with two decimals
// becomes "1.23", and zero or a negative such as -0.5 becomes "0.00". It has no branch for the
// "----" of a missing value, so compare only cells that have one.
CString FormatParam(double value, int decimals)
{
    CString text;
    text.Format("%0.*f", decimals, value <= 0 ? 0.0 : value);
    return text;
}

// Builds a time as the breath records keep it, a time of day on 30 December 1899, the zero date of
// COleDateTime. 3725 s gives hour 1, minute 62 % 60 = 2 and second 5. The hours are not wrapped,
// so the argument has to stay below 86400.
COleDateTime RowTime(long seconds) { return COleDateTime(1899, 12, 30, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)); }

// Row colours as the grid stores them. The tests compare with 0 where a row has no colour of its
// own.
const COLORREF Grey = RGB(192, 192, 192), Blue = RGB(0, 0, 255), Orange = RGB(255, 134, 13),
               Green = RGB(0, 255, 0), Yellow = RGB(255, 255, 0), Highlight = RGB(255, 188, 121);

// Each case alters one record through its function, and the cells are compared only after a single
// refill. Several cases share a row, so a new case must not write a field that another case of
// that row relies on.
TEST_F(TableFixture, CellsShowEveryFormat)
{
    Generate();
    ASSERT_GT(Rows(), 20);
    // Half an hour before midnight, so that the clock column of row 10, 3600 s into the test, has
    // to wrap round to 00:30:00.
    doc->m_pTestData->SetTestDate(COleDateTime(2026, 12, 17, 23, 30, 0));
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    struct Case {
        const char* what;
        int row, param;
        std::function<void(CRecord&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"negative VO2", 3, 14, [](CRecord& r) { r[CRecord::VO2] = -0.5; }, "0.00"},
        {"negative VE", 3, 6, [](CRecord& r) { r[CRecord::VE] = -3; }, "0.0"},
        {"VO2", 4, 14, [](CRecord& r) { r[CRecord::VO2] = 1.2345; }, "1.23"},
        {"no VE", 4, 6, [](CRecord& r) { r[CRecord::VE] = NO_VALUE; }, "----"},
        {"HR 0", 5, 4, [](CRecord& r) { r[CRecord::HR] = 0; }, "----"},
        {"no HR", 6, 4, [](CRecord& r) { r[CRecord::HR] = NO_VALUE; }, "----"},
        {"HR", 7, 4, [](CRecord& r) { r[CRecord::HR] = 97.6; }, "98"},
        {"Borg -1", 7, 45, [](CRecord& r) { r[CRecord::BORG] = -1; }, "----"},
        {"Fe CO2 without Fe O2", 8, 21,
         [](CRecord& r) {
             // The CO2 fraction is valid here, yet the cell must show dashes because the O2
             // fraction is missing. The next case keeps the same 4.1 and supplies the O2 fraction,
             // so only that field decides between "----" and "4.10".
             r[CRecord::FECO2] = 4.1;
             r[CRecord::FEO2] = NO_VALUE;
         },
         "----"},
        {"Fe CO2", 9, 21,
         [](CRecord& r) {
             r[CRecord::FECO2] = 4.1;
             r[CRecord::FEO2] = 16.2;
         },
         "4.10"},
        {"time 3600 s", 10, 1, [](CRecord& r) { r.m_time = RowTime(3600); }, "01:00:00"},
        {"clock at 23:30:00 + 3600 s", 10, 2, [](CRecord&) {}, "00:30:00"},
        {"serial number", 10, 0, [](CRecord&) {}, "11"},
    };
    // All the changes go in before the refill. The clock case changes nothing itself and depends
    // on the time case having set row 10 to 3600 s.
    for (const Case& c : cases)
        c.change(*map.GetRecord(c.row));
    Refill(HINT_SETTINGS);
    EXPECT_EQ(grid->GetRows(), CTableView::HeaderRows + Rows());
    EXPECT_EQ(grid->GetTextMatrix(0, Column(14)), "VO2");
    EXPECT_EQ(grid->GetTextMatrix(1, Column(14)), "L/min");
    // 42 * 15.625 is 656.25, which the cast cuts to 656.
    EXPECT_EQ(grid->GetColWidth(Column(14)), long(42 * 15.625));
    for (const Case& c : cases)
        EXPECT_EQ(Cell(c.row, c.param), c.text) << c.what;
}

TEST_F(TableFixture, UpdatesWithoutTheRowsBitLeaveTheGrid)
{
    Generate();
    Refill();
    // A marker text that filling this row again would overwrite, so finding it later proves that
    // the row was left alone.
    grid->SetTextMatrix(5, 3, "kept");
    const long rows = grid->GetRows();
    Generate(30); // more breaths
    // With no rows counted as shown, an update that did touch the rows would have everything to
    // fill. The unchanged grid is therefore due to the hint and not to a lack of work.
    doc->m_nTableRowsShown = 0;
    doc->UpdateAllViews(nullptr, 512);
    EXPECT_EQ(grid->GetRows(), rows);
    EXPECT_EQ(grid->GetTextMatrix(5, 3), "kept");
    // A new row during the acquisition appends it and leaves the rows that are shown.
    doc->m_nTableRowsShown = rows - CTableView::HeaderRows;
    // The count was first put back to the rows really in the grid, so the update starts after
    // them. Left at 0, it would count the marked row as not yet shown.
    doc->UpdateAllViews(nullptr, HINT_NEW_ROW);
    EXPECT_EQ(grid->GetRows(), CTableView::HeaderRows + Rows());
    EXPECT_EQ(grid->GetTextMatrix(5, 3), "kept");
    EXPECT_EQ(doc->m_nTableRowsShown, Rows());
    // The last appended row must hold values too; the row count alone would also pass with blank
    // rows.
    EXPECT_FALSE(Cell(Rows() - 1, 14).IsEmpty());
}

TEST_F(TableFixture, ATestOpenedFromItsFileShowsItsRows)
{
    Generate();
    std::filesystem::create_directories(Host("tests"));
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\table.vmr"));
    // Clears the flag so that closing the document has no change to ask about.
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    auto* opened = dynamic_cast<CVamberDoc*>(Open(TEST_KIND_ONLINE, "C:\\tests\\table.vmr"));
    ASSERT_TRUE(opened) << m_answers->LastText().GetString();
    // The fixture's table and grid belong to the document just closed. Both are pointed at the
    // opened document's view, because Cell() reads through them.
    table = nullptr;
    for (CView* view : opened->GetViews())
        if (auto* t = dynamic_cast<CTableView*>(view))
            table = t;
    ASSERT_TRUE(table);
    grid = table->GetGrid();
    // The rows come from the opened document. Rows() and map() still go through the fixture's doc,
    // which has been closed, and must not be used from here on.
    const CFullBreathMap& rows = *opened->m_pFullBreathMap;
    ASSERT_GT(rows.GetSize(), 20);
    EXPECT_EQ(grid->GetRows(), CTableView::HeaderRows + rows.GetSize());
    for (int r = 0; r < rows.GetSize(); ++r) {
        CString serial;
        serial.Format("%d", r + 1);
        EXPECT_EQ(Cell(r, 0), serial) << r;
        EXPECT_EQ(Cell(r, 14), FormatParam(rows.GetRecord(r)->GetParamValue(14), 2)) << r;
    }
}

// The removed list holds grid row numbers, not record indexes: with two header rows, entry 4 is
// record 2 and the last record, n - 1, is entry n + 1. The rows are grey while each stands for one
// breath and lose the grey once an interval is set, though the list keeps its entries.
TEST_F(TableFixture, RemovedRowsAreGreyOnlyBreathByBreath)
{
    Generate();
    const int n = Rows();
    for (long r : {4L, long(n) + 0, long(n) + 1}) // the last two grid rows among them
        doc->m_pFullBreathMap->m_dwRemovedBreaths.Add(DWORD(r));
    doc->m_pTestData->AddMarker(new CMarker);
    // An event finds its row by time. Taking the time of record 10 puts it on grid row 12.
    doc->m_pTestData->GetMarker(0)->m_time = doc->m_pFullBreathMap->GetRecord(10)->m_time;
    // The second pass fills a grid that is already coloured, and must end with the same colours as
    // the first.
    for (int pass = 0; pass < 2; ++pass) {
        Refill();
        EXPECT_EQ(RowColour(4), Grey);
        EXPECT_EQ(RowColour(n), Grey);
        EXPECT_EQ(RowColour(n + 1), Grey);
        EXPECT_EQ(RowColour(5), 0u);
        EXPECT_EQ(RowColour(12), Blue) << "the event's row";
    }
    std::vector<UINT> items;
    // The hook stands in for the popup menu: it notes the command ids offered and returns 0, which
    // means that nothing was chosen. It clears the vector first because two clicks share it.
    CMenu::SetTrackHook([&](CMenu& menu) {
        items.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            items.push_back(menu.GetMenuItemID(i));
        return 0u;
    });
    table->OnMouseDownGrid(flexRightButton, 0, 10, 10);
    EXPECT_EQ(items, (std::vector<UINT>{ID_TABLE_CONTEXT_PARAMETERS, ID_TABLE_REMOVE_RESTORE, ID_TABLE_INSERT_EVENT,
                                        ID_TABLE_HR_EDIT}));

    // Recalculate builds the rows anew for the interval, so it has to run before the refill. The
    // menu then offers neither removing nor the heart rate edit.
    doc->m_pFullBreathMap->SetInterval(30);
    doc->m_pFullBreathMap->Recalculate();
    Refill();
    for (long r = CTableView::HeaderRows; r < grid->GetRows(); ++r)
        EXPECT_NE(RowColour(r), Grey) << r;
    table->OnMouseDownGrid(flexRightButton, 0, 10, 10);
    EXPECT_EQ(items, (std::vector<UINT>{ID_TABLE_CONTEXT_PARAMETERS, ID_TABLE_INSERT_EVENT}));
    // The hook refers to a local vector and would outlive the test, so it is taken off here. Keep
    // assertions that return early out of the stretch between setting and clearing it.
    CMenu::SetTrackHook(nullptr);
}

// The selection covers grid rows 2 to 5, but row 2, the first result row, is passed over and only
// 3, 4 and 5 are removed. The same command then restores a row that is already removed.
TEST_F(TableFixture, RemoveRestoreTakesTheSelectedRowsFromTheSecondResultRowOn)
{
    Generate();
    Refill();
    // Record 3 is grid row 5, one of the rows removed below. Its value has to be read now, because
    // the removal replaces it.
    const double vo2Before = doc->m_pFullBreathMap->GetParamValue(3, 14);
    const int events = doc->m_pTestData->GetMarkerCount();
    grid->SetRow(2);
    grid->SetRowSel(5);
    table->OnRemoveRestore();
    // A reference, so the checks after the restore see the changed list without fetching it again.
    const CDWordArray& removed = doc->m_pFullBreathMap->m_dwRemovedBreaths;
    ASSERT_EQ(removed.GetSize(), 3);
    EXPECT_EQ(removed[0], 3u);
    EXPECT_EQ(removed[2], 5u);
    EXPECT_EQ(RowColour(2), 0u);
    for (long r = 3; r <= 5; ++r)
        EXPECT_EQ(RowColour(r), Grey) << r;
    EXPECT_EQ(RowColour(6), 0u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->m_pFullBreathMap->GetParamValue(3, 14), vo2Before) << "breath 3 interpolated";
    // The edit is an event of the test at the first edited row, naming the rows.
    ASSERT_EQ(doc->m_pTestData->GetMarkerCount(), events + 1);
    const CMarker& edit = *doc->m_pTestData->GetMarker(events);
    EXPECT_EQ(edit.m_strName, Text(IDS_TABLE_EDIT_REMOVE_RESTORE));
    // The event text names rows by the serial number in the table, one less than the grid row:
    // grid rows 3, 4 and 5 appear as 2, 3 and 4.
    EXPECT_EQ(edit.m_strComment.Left(20), "Removed rows: 2, 3, ");
    EXPECT_EQ(edit.m_time, doc->m_pFullBreathMap->GetRecord(1)->m_time);

    // Restoring row 4 gives its breath back and leaves 3 and 5 removed.
    grid->SetRow(4);
    // Setting the row has reduced the selection to row 4 alone, so one entry goes and two stay.
    table->OnRemoveRestore();
    ASSERT_EQ(removed.GetSize(), 2);
    EXPECT_EQ(RowColour(4), Blue) << "the row now carries the restore's event";
    // Row 3 also carries an event, that of the first edit at record 1. The grey of a removed row
    // wins over the blue of an event.
    EXPECT_EQ(RowColour(3), Grey);
    EXPECT_EQ(doc->m_pTestData->GetMarker(events + 1)->m_strComment.Left(16), "Restored rows: 3");
}

TEST_F(TableFixture, ThresholdRowsTakeTheirColoursAndKeepARowPastTheEnd)
{
    Generate();
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    const int n = Rows();
    // A threshold counts as set when its flag is not zero, and its record's time decides the row.
    // Both are taken by reference so that the map itself changes.
    auto mark = [&](DWORD& flag, CRecord& record, long seconds) {
        flag = 1;
        record.m_time = RowTime(seconds);
    };
    // Parameter 1 is the time in seconds. The cast drops any fraction, so a threshold may lie up
    // to a second before its row's time and must still be matched to that row.
    const long t10 = long(map.GetParamValue(10, 1)), t20 = long(map.GetParamValue(20, 1)),
               t25 = long(map.GetParamValue(25, 1));
    mark(map.m_dwAT, map.GetATRecord(), t10);
    mark(map.m_dwRCP, map.GetRCPRecord(), t20);
    mark(map.m_dwAeT, map.GetAeTRecord(), t25);
    Refill();
    // The table keeps threshold rows as result rows, counted from 0 without the headers. Result
    // row 10 is therefore coloured at grid row 12.
    EXPECT_EQ(table->m_nAtRow, 10);
    EXPECT_EQ(table->m_nRcpRow, 20);
    EXPECT_EQ(table->m_nAetRow, 25);
    EXPECT_EQ(RowColour(12), Orange);
    EXPECT_EQ(RowColour(22), Green);
    EXPECT_EQ(RowColour(27), Yellow);
    // The RCP moves past the last row: it keeps its row; the AT moves on and its old row clears.
    mark(map.m_dwRCP, map.GetRCPRecord(), long(map.GetParamValue(n - 1, 1)) + 100);
    mark(map.m_dwAT, map.GetATRecord(), long(map.GetParamValue(12, 1)));
    Refill();
    EXPECT_EQ(table->m_nRcpRow, 20);
    EXPECT_EQ(table->m_nAtRow, 12);
    // Grid row 12 was the AT's old place, result row 10. The new one, result row 12, is grid row
    // 14, so the equal numbers here mean different rows.
    EXPECT_EQ(RowColour(12), 0u);
    EXPECT_EQ(RowColour(14), Orange);
}

TEST_F(TableFixture, HighlightedRowGetsItsOwnColourBack)
{
    Generate();
    doc->m_pFullBreathMap->m_dwRemovedBreaths.Add(6);
    Refill();
    table->HighlightRow(6);
    EXPECT_EQ(RowColour(6), Highlight);
    grid->SetRow(6);
    // The row's own colour changes while the highlight covers it. When the highlight moves on, the
    // row must take its present colour; one remembered from before the restore would be grey.
    table->OnRemoveRestore(); // restores the highlighted row
    table->HighlightRow(8);
    EXPECT_NE(RowColour(6), Grey);
    EXPECT_EQ(RowColour(8), Highlight);
    table->MarkHeaderRows();
    EXPECT_EQ(RowColour(0), Orange);
    EXPECT_EQ(RowColour(1), Orange);
    table->RestoreRowColours();
    // The headers go back to the grid's fixed background colour, not to 0 as result rows do.
    EXPECT_EQ(RowColour(0), grid->GetBackColorFixed());
}

TEST_F(TableFixture, HeartRateEditOfABreathIsRecomputedAndRecorded)
{
    Generate();
    Refill();
    const int n = Rows();
    const int events = doc->m_pTestData->GetMarkerCount();
    {
        // A script without steps expects no window, so both refused edits have to return without
        // opening one.
        ModalScript none; // neither the last row nor a header row asks
        grid->SetRow(CTableView::HeaderRows + n - 1);
        table->OnHREdit();
        grid->SetRow(1);
        table->OnHREdit();
        EXPECT_TRUE(none.Done());
    }
    EXPECT_FALSE(doc->IsModified());
    UINT shown = 0;
    ModalScript script;
    // The step runs inside OnHREdit while the window is open, so it has to be in place before the
    // call. The template id is checked ahead of the cast, which is valid only for this window.
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_HR_EDITION));
        shown = static_cast<CDlgHREdition&>(dialog).m_nHR;
        driver.SetText(IDC_HR_VALUE, "150");
        driver.PressOk();
    });
    grid->SetRow(CTableView::HeaderRows + 10); // breath 11, result row 10
    // The window and the event text use the heart rate cut to a whole number, while the cell
    // rounds: 97.6 would be 97 here and "98" in the table.
    const int before = int(doc->m_pFullBreathMap->GetParamValue(10, 4));
    table->OnHREdit();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(int(shown), before);
    EXPECT_EQ(doc->m_pFullBreathMap->GetParamValue(10, 4), 150.0);
    EXPECT_EQ(Cell(10, 4), "150");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(doc->m_pTestData->GetMarkerCount(), events + 1);
    const CMarker& edit = *doc->m_pTestData->GetMarker(events);
    EXPECT_EQ(edit.m_strName, Text(IDS_TABLE_EDIT_HR));
    CString expected;
    // Result row 10 has the serial number 11, and that is the number the event names.
    expected.Format("Row 11: HR %d -> 150\r\n", before);
    EXPECT_EQ(edit.m_strComment.Left(expected.GetLength()), expected);
    EXPECT_EQ(RowColour(CTableView::HeaderRows + 10), Blue);
}

TEST_F(TableFixture, PrintingTheTableAloneAsksForTheTableReport)
{
    Generate();
    Refill();
    CPrintInfo info;
    table->m_bPrintTable = TRUE;
    std::vector<QImage> pages;
    CDC dc;
    // An A4 page upright at 100 dots per inch, 8.27 by 11.69 inches. The pages are declared before
    // the device context that draws into them, so they are destroyed after it.
    ASSERT_TRUE(dc.AttachPages(&pages, CSize(827, 1169), 100));
    EXPECT_EQ(RunPageLoop(*table, dc, info, "table"), 1);
    EXPECT_EQ(doc->GetReportMode(), 1);
    // Were the flag to stay set, the second job below would print the table again instead of the
    // whole report.
    EXPECT_FALSE(table->m_bPrintTable) << "cleared when the job ends";
    EXPECT_EQ(dc.GetMapMode(), MM_ISOTROPIC);
    // Equal window and viewport extents make one logical unit one dot of the page.
    EXPECT_EQ(dc.GetWindowExt(), CSize(100, 100));
    EXPECT_EQ(dc.GetViewportExt(), CSize(100, 100));
    CPrintInfo again;
    // The whole report: the charts of the two panes' four curves, one to a box, two boxes a page.
    EXPECT_EQ(RunPageLoop(*table, dc, again, "report"), 2);
    EXPECT_EQ(doc->GetReportMode(), 0);
}

TEST_F(TableFixture, TheTableOnScreenAndOnPaper)
{
    Generate(120);
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    map.m_dwAT = 1;
    map.GetATRecord().m_time = map.GetRecord(12)->m_time;
    map.m_dwRCP = 1;
    map.GetRCPRecord().m_time = map.GetRecord(20)->m_time;
    map.m_dwRemovedBreaths.Add(5);
    auto* event = new CMarker;
    event->m_time = map.GetRecord(8)->m_time;
    doc->m_pTestData->AddMarker(event);
    // The columns a report usually has.
    CString selection('0', 54);
    // The selection string has one character for each catalogue parameter, and the position is the
    // parameter's number.
    for (int p : {0, 1, 3, 4, 6, 7, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 32, 33, 43, 44, 45})
        selection.SetAt(p, '1');
    table->m_pParams->SetSelectionString(selection);
    Refill(HINT_SETTINGS);
    table->SetWindowPos(nullptr, 0, 0, 1400, 520, SWP_NOMOVE | SWP_NOZORDER);
    // The grid has to be painted before its backing image is copied, or the pixels read below
    // would show an older state.
    grid->UpdateWindow();
    UiPump::Pump();
    SCROLLINFO info;
    EXPECT_TRUE(grid->GetScrollInfo(SB_VERT, &info)) << "more rows than the window holds";
    QImage shot = grid->BackingImage().copy();
    ASSERT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/views-table.png"));
    // Grid rows are 16 pixels, the name row 32: grid row r starts at 48 + (r - 2) * 16.
    auto rowPixel = [&](int row) { return shot.pixel(3, 48 + (row - 2) * 16 + 8); };
    // Record 12 is grid row 14, and its middle lies at 48 + 12 * 16 + 8 = 248. The colours are
    // written out with qRgb because a COLORREF keeps red in its lowest byte and a QImage pixel
    // keeps blue there.
    EXPECT_EQ(rowPixel(14), qRgb(255, 134, 13)) << "the AT row";
    EXPECT_EQ(rowPixel(22), qRgb(0, 255, 0)) << "the RCP row";
    // The removed list already holds a grid row, so 5 is used as it is, whereas the event at
    // record 8 shows on row 10.
    EXPECT_EQ(rowPixel(5), qRgb(192, 192, 192)) << "the removed row";
    EXPECT_EQ(rowPixel(10), qRgb(0, 0, 255)) << "the event's row";
    EXPECT_EQ(rowPixel(6), qRgb(255, 255, 255));

    // The report's table page: the table's rows from the top of the page, the removed rows listed.
    const std::string path = std::string(VAMBER_TEST_OUTPUT_DIR) + "/views-table-page.pdf";
    const bool printed = PrintPdfPage(path, QPageLayout::Landscape, [&](CDC& dc) {
        table->OnPrepareDC(&dc);
        // Moves the table 40 units right and 60 down from the page's corner. It follows
        // OnPrepareDC, which sets up the mapping.
        dc.SetWindowOrg(-40, -60);
        CGridPrinter printer(grid);
        printer.SetListedRows(&map.m_dwRemovedBreaths);
        // The printer counts grid rows, so the headers are added: AT result row 12 becomes 14.
        printer.m_nAtRow = table->m_nAtRow + CTableView::HeaderRows;
        printer.m_nRcpRow = table->m_nRcpRow + CTableView::HeaderRows;
        // A landscape page is 1169 units wide. A table of 1109 starting at 40 ends at 1149 and
        // leaves 20 on the right.
        EXPECT_LE(printer.GetTableWidth(0), 1169 - 60) << "fits across a landscape A4 page";
        printer.SetLastRow(49);
        EXPECT_EQ(printer.PrintRows(&dc), 1);
    });
    EXPECT_TRUE(printed);
}

TEST_F(TableFixture, PredictedRangeAndTheLargeTextWindow)
{
    Generate();
    App().m_nTablePredicts = 1;
    doc->m_predictParams.SetData(50, 178, 75, 0, NO_VALUE, 1, 1);
    doc->m_predictParams.Init();
    // The predicted entries have their own numbering: heart rate is entry 2 here and parameter 4
    // in the catalogue.
    const CPredictTorviParam& hr = *doc->m_predictParams.Get(2); // HR's predicted entry
    // Without a predicted value the two records set below would not lie inside and outside a
    // range.
    ASSERT_NE(hr.GetPredictValue(), NO_VALUE);
    CFullBreathMap& map = *doc->m_pFullBreathMap;
    (*map.GetRecord(3))[CRecord::HR] = hr.GetPredictValue();
    (*map.GetRecord(4))[CRecord::HR] = 1.2 * hr.GetPredictHighValue() + 5;
    // The window shows HR although the table does not.
    CString selection('1', 54);
    selection.SetAt(4, '0');
    table->m_pParams->SetSelectionString(selection);
    table->m_nTitleParam = 4;
    (*map.GetRecord(Rows() - 1))[CRecord::HR] = 123;
    Refill(HINT_SETTINGS);
    // A parameter that is not selected keeps its column at width 0, so Column() still finds it.
    EXPECT_EQ(grid->GetColWidth(Column(4)), 0);
    EXPECT_EQ(table->m_dlgLargeText.m_strText, "123");
    selection.SetAt(4, '1');
    table->m_pParams->SetSelectionString(selection);
    Refill(HINT_SETTINGS);
    EXPECT_EQ(grid->GetCellBackColorAt(CTableView::HeaderRows + 3, Column(4)), RGB(186, 254, 220));
    // The heart rate of record 4 was set to 1.2 times the upper limit plus 5, beyond the range, so
    // its cell stays uncoloured.
    EXPECT_EQ(grid->GetCellBackColorAt(CTableView::HeaderRows + 4, Column(4)), 0u);
}

TEST_F(TableFixture, WithoutAChosenParameterTheLargeTextWindowStaysEmpty)
{
    EXPECT_EQ(table->m_nTitleParam, -1) << "\"PopupParamStr\" chooses none by default";
    Generate();
    Refill();
    EXPECT_TRUE(table->m_dlgLargeText.m_strText.IsEmpty());
}

TEST_F(TableFixture, ParametersChosenInTheDialogBecomeTheColumns)
{
    Generate();
    Refill(HINT_SETTINGS);
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_SHOW_PARAMS));
        EXPECT_TRUE(driver.IsVisible(IDC_SHOW_PARAMS_PRINT_TABLE));
        driver.Click(IDC_SHOW_PARAMS_MAX_COUNT);
        driver.Click(IDC_SHOW_PARAMS_MIN_COUNT); // the last two offered stay checked
        driver.PressOk();
    });
    table->OnCmdMsg(ID_TABLE_CONTEXT_PARAMETERS, CN_COMMAND, nullptr);
    EXPECT_TRUE(script.Done());
    int shown = 0;
    // Hidden columns are still counted by GetCols, so the shown ones are told by their width.
    for (long c = 0; c < grid->GetCols(); ++c)
        shown += grid->GetColWidth(c) > 0;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(App().m_strViewableParams, table->m_pParams->GetSelectionString());
    // The last two characters of the 54 stand for parameters 52 and 53, the two left checked.
    EXPECT_EQ(App().m_strViewableParams.Right(2), "11");
    EXPECT_EQ(App().m_strParamsConfig, table->m_pParams->GetConfigString());
    EXPECT_EQ(Cell(Rows() - 1, 53), FormatParam(map().GetParamValue(Rows() - 1, 53), 1));
    // Cancel changes nothing.
    ModalScript cancel;
    cancel.Then([](CDialog&, DialogDriver& driver) { driver.PressCancel(); });
    table->OnParameters();
    EXPECT_EQ(App().m_strViewableParams.Right(2), "11");
}

TEST_F(TableFixture, TheLargeTextParameterIsChosenInTheDialog)
{
    Generate();
    ModalScript script;
    script.Then(ChooseOnly("HR"));
    table->ChooseTitleParameter();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(table->m_nTitleParam, 4);
    CString caption;
    table->m_dlgLargeText.GetWindowText(caption);
    EXPECT_EQ(caption, "HR [1/min]");
    Refill();
    CString hr;
    hr.Format("%0.0f", map().GetParamValue(Rows() - 1, 4));
    EXPECT_EQ(table->m_dlgLargeText.m_strText, hr) << "the newest row's value";
}

// "Window With Param" of a test being recorded shows the large-value window with the newest row's
// value and hides it again, checked while shown; a click on the window chooses its parameter, shown
// at once.
TEST_F(TableFixture, WindowWithParamShowsTheNewestValueAndAClickChoosesItsParameter)
{
    Generate();
    Refill();
    // Asks the document how the menu item stands. An item counts as enabled only if the handler
    // really set it, since an untouched CCmdUI would otherwise pass. A failed assertion leaves
    // only the lambda, with the caller's values unchanged.
    const auto state = [&](bool& enabled, bool& checked) {
        CCmdUI ui;
        ui.m_nID = ID_DOC_WINDOW_WITH_PARAM;
        ASSERT_TRUE(doc->OnCmdMsg(ID_DOC_WINDOW_WITH_PARAM, CN_UPDATE_COMMAND_UI, &ui));
        enabled = ui.m_enableChanged && ui.m_enabled;
        checked = ui.m_check == 1;
    };
    // Both start as true, so the first check cannot pass on a value that was never written.
    bool enabled = true, checked = true;
    App().m_nState = VS_TEST_OPEN | VS_RESULTS;
    state(enabled, checked);
    EXPECT_FALSE(enabled) << "a test opened from its file";
    App().m_nState = VS_NEW_TEST | VS_TEST_OPEN;
    state(enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);

    ModalScript script;
    // The command itself opens no choice window; this step waits for the click on the value window
    // further down.
    script.Then(ChooseOnly("HR"));
    ASSERT_TRUE(doc->OnCmdMsg(ID_DOC_WINDOW_WITH_PARAM, CN_COMMAND, nullptr));
    EXPECT_TRUE(table->m_dlgLargeText.IsWindowVisible());
    EXPECT_TRUE(table->m_dlgLargeText.m_strText.IsEmpty()) << "no parameter chosen yet";
    state(enabled, checked);
    EXPECT_TRUE(checked);
    table->m_dlgLargeText.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(script.Done());
    CString hr;
    hr.Format("%0.0f", map().GetParamValue(Rows() - 1, 4));
    EXPECT_EQ(table->m_dlgLargeText.m_strText, hr) << "the newest row's value at once";
    UiPump::Pump();
    table->m_dlgLargeText.GetWidget()->grab().toImage().save(
        QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/table-large-value.png"));

    ASSERT_TRUE(doc->OnCmdMsg(ID_DOC_WINDOW_WITH_PARAM, CN_COMMAND, nullptr));
    EXPECT_FALSE(table->m_dlgLargeText.IsWindowVisible());
    state(enabled, checked);
    EXPECT_FALSE(checked);
    // The state belongs to the application and not to the document, so it is put back for whatever
    // runs next.
    App().m_nState = 0;
}

TEST_F(TableFixture, TheThresholdModeAndTheCursorShowInTheTable)
{
    Generate();
    doc->m_bThresholdMode = 1;
    Refill();
    EXPECT_EQ(RowColour(0), Orange);
    EXPECT_EQ(RowColour(1), Orange);
    // The document counts the cursor in result rows, the table's current row in grid rows: 10
    // becomes 12.
    doc->m_nTableSelectedRow = 10;
    doc->UpdateAllViews(nullptr, HINT_THRESHOLD_CURSOR);
    EXPECT_EQ(RowColour(12), Highlight);
    EXPECT_EQ(table->m_nCurrentRow, 12);
    doc->m_nTableSelectedRow = 11;
    doc->UpdateAllViews(nullptr, HINT_THRESHOLD_CURSOR);
    EXPECT_EQ(RowColour(12), 0u);
    EXPECT_EQ(RowColour(13), Highlight);
    doc->m_bThresholdMode = 0;
    // Leaving the mode has to clear the cursor's highlight as well as the headers, here without a
    // refill.
    doc->RepaintTableMarks();
    EXPECT_EQ(RowColour(0), grid->GetBackColorFixed());
    EXPECT_EQ(RowColour(13), 0u);
}

} // namespace

// An event inserted at a table row of a finished test is a change of the test: unless the user
// cancels the event, the document is marked modified, so that the close asks to save it.
TEST_F(TableFixture, AnEventInsertedInAFinishedTestIsAChangeToSave)
{
    Generate();
    Refill();
    // Drops the two bits of a running test and adds the one for results, leaving the other state
    // bits as they were.
    App().m_nState = (App().m_nState & ~(VS_ACQUISITION | VS_CONTROL_PHASE)) | VS_RESULTS;
    struct Case {
        bool entered;
        bool modified;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.entered ? "entered" : "cancelled");
        // Cleared in each pass, so the flag read at the end can come only from this pass's event.
        doc->SetModifiedFlag(FALSE);
        const int events = doc->m_pTestData->GetMarkerCount();
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            if (c.entered)
                driver.PressOk();
            else
                driver.PressCancel();
        });
        grid->SetRow(CTableView::HeaderRows + 4);
        doc->OnCmdMsg(ID_TEST_INSERT_EVENT, CN_COMMAND, nullptr);
        EXPECT_TRUE(script.Done());
        // A cancelled event must leave no marker behind. An entered one is appended, so the old
        // count is its index below.
        ASSERT_EQ(doc->m_pTestData->GetMarkerCount(), events + (c.entered ? 1 : 0));
        EXPECT_EQ(doc->IsModified(), c.modified);
        if (c.entered)
            EXPECT_EQ(doc->m_pTestData->GetMarker(events)->m_time, map().GetRecord(4)->m_time);
    }
}
