// The printed report: the page list of a print job, the header and footer, the institution,
// events, comment and calorimetry pages and the chart boxes, recorded call by call in report
// units (one unit one device pixel at 100 dpi), and the whole report printed into PDF files.
#include "../views/ChartFixture.h"
#include "../views/TableFixture.h"
#include "PdfPage.h"

#include "documents/PageKindArray.h"
#include "measure/rows/Marker.h"
#include "patient/PatientData.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "views/TableView.h"
#include "views/ViewChartAT.h"
#include "views/ViewChartOnLine.h"

#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "../../../resources/Vamber/resource.h"

#include <QPageLayout>
#include <QPdfWriter>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// A page of w x h report units on the recording target, at 100 dpi unless said.
struct RecordedPage {
    // The device holds w x h units at the given dpi: 800 x 1200 at 200 dpi makes 1600 x 2400
    // pixels. The isotropic mapping turns 100 units into dpi pixels, so logged coordinates equal
    // report units at 100 dpi and are doubled at 200. The window extent has to be set before the
    // viewport extent, because isotropic mode fits the viewport to it.
    RecordedPage(int w, int h, UINT page = 1, UINT pages = 1, int dpi = 100)
    {
        dc.SetVirtualDevice(CSize(w * dpi / 100, h * dpi / 100), dpi);
        dc.SetRecorder(&log);
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(dpi, dpi);
        // The draw rectangle stays in report units whatever the dpi, as the print methods take it.
        // It spans the whole sheet until PrintHeader or a test narrows it to the body.
        info.m_rectDraw.SetRect(0, 0, w, h);
        info.m_nCurPage = page;
        info.SetMaxPage(pages);
    }
    // The reference point of the first TextOut of 'text', or (-1, -1).
    CPoint TextAt(const std::string& text) const
    {
        // A text printed twice yields its first place, so a test that cares about a later copy has
        // to search the calls itself, as the calorimetry test does for its second "104".
        for (const CString& line : Calls(log, "TextOut"))
            if (QuotedText(line) == text) {
                const std::vector<CPoint> p = RecordedPoints(line);
                return p.front();
            }
        // The mark doubles as the proof of absence: tests compare with (-1, -1) to show that a
        // text was not printed.
        return CPoint(-1, -1);
    }
    // The texts of every TextOut (or of the calls named).
    std::vector<std::string> Texts(const char* call = "TextOut") const
    {
        std::vector<std::string> texts;
        for (const CString& line : Calls(log, call))
            texts.push_back(QuotedText(line));
        return texts;
    }
    // Compares whole log lines, so the call name, the punctuation and each coordinate must match
    // exactly.
    bool Has(const std::string& call) const
    {
        return std::find(log.begin(), log.end(), CString(call.c_str())) != log.end();
    }
    // Declared before dc because dc keeps its address as recorder: members are destroyed in
    // reverse order, so the log outlives the device context. A page must stay where it was built
    // for the same reason.
    std::vector<CString> log;
    CDC dc;
    CPrintInfo info;
};

std::string Str(const CString& s) { return s.GetString(); }

// The results table shows a dozen columns, as a lab prints them (or the columns given).
void ShowPrintableColumns(CVamberDoc* doc, std::initializer_list<int> params = {0, 1, 4, 6, 7, 9, 14, 15, 16, 17, 19, 23})
{
    // One character for each of 54 parameters, the index being the parameter number. The indexing
    // below is unchecked, so a parameter has to lie in 0..53.
    std::string selection(54, '0');
    for (int p : params)
        selection[size_t(p)] = '1';
    // The averaged rows of the calorimetry page print the same choice.
    theApp().m_strViewableParams = selection.c_str();
    for (CView* view : doc->GetViews())
        if (auto* table = dynamic_cast<CTableView*>(view)) {
            table->m_pParams->SetSelectionString(CString(selection.c_str()));
            table->RebuildTable();
        }
}
std::string Item(UINT id, int n)
{
    CString list = Text(id);
    int start = 0;
    CString item = list.Tokenize("\n", start);
    for (int i = 0; i < n; ++i)
        item = list.Tokenize("\n", start);
    return item.GetString();
}

} // namespace

// ------------------------------------------------------------------------------------ page list

struct PlanCase {
    const char* name;
    CVamberDoc::ReportPlanInput in;
    std::vector<BYTE> pages;
    // A negative row count, here and in firstPageRows, means the case does not check that number.
    int rowsPerPage;
    int firstPageRows;
};

class ReportPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(ReportPlanTest, PagesAndTablePaging)
{
    // The plan is computed from plain numbers alone, without a document or a device, so the paging
    // rules can be tried case by case.
    const PlanCase& c = GetParam();
    CVamberDoc::ReportPlan plan;
    CVamberDoc::PlanReport(c.in, plan);
    std::vector<BYTE> pages;
    for (int i = 0; i < plan.pages.GetSize(); ++i)
        pages.push_back(plan.pages[i]);
    EXPECT_EQ(pages, c.pages);
    if (c.rowsPerPage >= 0)
        EXPECT_EQ(plan.rowsPerPage, c.rowsPerPage);
    if (c.firstPageRows >= 0)
        EXPECT_EQ(plan.firstPageRows, c.firstPageRows);
}

// Fills only what the table cases vary. The phases and calorimetry inputs keep the defaults of
// ReportPlanInput, and WithEverything switches them on.
static CVamberDoc::ReportPlanInput Plan(int mode, bool portrait, DWORD config, int charts, int rows)
{
    CVamberDoc::ReportPlanInput in;
    in.mode = mode;
    in.portrait = portrait;
    in.config = config;
    in.charts = charts;
    in.tableRows = rows;
    return in;
}

// No charts and no table rows, so the expected lists show just the pages that the configuration
// bits, the phases and the calorimetry bring in.
static CVamberDoc::ReportPlanInput WithEverything(bool portrait, DWORD config)
{
    CVamberDoc::ReportPlanInput in = Plan(0, portrait, config, 0, 0);
    in.phases = true;
    in.calorimetry = true;
    return in;
}

// The page numbers are the page kinds in print order, 2 standing for charts and 3 for the table.
// In R70 three charts take two pages, and 70 rows fill 66 on the first table page and 4 on the
// next. In R60TableOnly the table opens the report and its first page holds 56, so 60 rows need
// two pages. TableModeLandscape splits 81 rows into 42 and 39. In Chart1Mode five charts take
// three pages, in Mode8 one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportPlanTest,
    testing::Values(
        PlanCase{"R70", Plan(0, true, 0x3, 3, 70), {2, 2, 3, 3}, 66, 66},
        PlanCase{"R67", Plan(0, true, 0x3, 3, 67), {2, 2, 3, 3}, 68, 66},
        PlanCase{"R60TableOnly", Plan(0, true, 0x2, 3, 60), {3, 3}, 66, 56},
        PlanCase{"Landscape", WithEverything(false, 0xA8), {6, 7, 10, 11, 19, 20, 14, 15}, -1, -1},
        PlanCase{"Portrait", WithEverything(true, 0xA8), {5, 9, 13, 14, 15}, -1, -1},
        PlanCase{"EventsWithoutMarkers", Plan(0, true, 0x10, 0, 0), {}, -1, -1},
        PlanCase{"NoCharts", Plan(0, true, 0x3, 0, 60), {3}, 66, 66},
        PlanCase{"TableModeEmpty", Plan(1, true, 0x3, 0, 0), {}, -1, -1},
        PlanCase{"TableModeLandscape", Plan(1, false, 0x0, 0, 81), {3, 3}, 42, -1},
        PlanCase{"Mode8", Plan(8, true, 0x0, 5, 0), {2}, -1, -1},
        PlanCase{"Chart1Mode", Plan(2, true, 0x0, 5, 0), {2, 2, 2}, -1, -1}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The place counts from 1 and starts again where the kind changes: two chart pages give 1, 2,
// three table pages 1, 2, 3, and the single comment page 1. Page printing needs this to know which
// run of rows or lines belongs on a continued page.
TEST(PageKindArrayTest, APageKnowsItsPlaceInItsRun)
{
    CPageKindArray pages;
    pages.AddPages(PAGE_CHARTS, 2);
    pages.AddPages(PAGE_TABLE, 3);
    pages.Add(PAGE_COMMENT);
    const int expected[] = {1, 2, 1, 2, 3, 1};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(pages.GetPageInRun(n), expected[n]) << n;
}

// ------------------------------------------------------------------------ pages of a document

class ReportTest : public ChartTest {
protected:
    void SetUp() override
    {
        // The names are cleared so that the institution block takes its 30 units without names.
        // The body tops of 160 expected further down count on that.
        ChartTest::SetUp();
        App().m_strInstName1 = "";
        App().m_strInstName2 = "";
    }
};

TEST_F(ReportTest, TheHeaderLeavesTheBodyBetweenItsRulesAndPrintsTheFooterRows)
{
    m_doc->m_pTestData->SetAmbient(21, 1002, 40, COleDateTime(2026, 3, 4, 8, 15, 0));
    m_doc->m_pTestData->SetGasCalib(0.985, 1.0125, COleDateTime(2026, 3, 4, 9, 0, 0));
    // Page 2 of 5 goes in through the print info, from which the footer takes its "Page 2 / 5".
    RecordedPage page(800, 1100, 2, 5);
    m_doc->PrintHeader(&page.dc, &page.info);

    // PrintHeader hands the body back through m_rectDraw: 130 units go at the top and 50 at the
    // bottom, 1100 - 50 = 1050. What prints next on the page starts from this rectangle.
    EXPECT_EQ(page.info.m_rectDraw, CRect(0, 130, 800, 1050));
    EXPECT_TRUE(page.Has("LineTo (60,1060)-(740,1060)"));
    EXPECT_TRUE(page.Has("LineTo (60,100)-(740,100)"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.TextAt(Item(IDS_REPORT_AMBIENT_LABELS, i) + ":"), CPoint(30, 1070 + 10 * i));
    // The reference point lies 30 units inside the right edge, 800 - 30 = 770, and the program
    // title in the header shares it.
    EXPECT_EQ(page.TextAt("Page 2 / 5"), CPoint(770, 1083));
    EXPECT_EQ(page.TextAt(Str(Text(IDR_MAINFRAME))), CPoint(770, 20));
    EXPECT_EQ(page.TextAt(Item(IDS_REPORT_PATIENT_LABELS, 0)), CPoint(90, 20));
    EXPECT_EQ(page.TextAt("Anna Nowak").y, 20);
    EXPECT_GT(page.TextAt("Anna Nowak").x, 90);
    // The values form one column: the height starts at the x of the name, 30 units lower.
    EXPECT_EQ(page.TextAt("178 cm"), CPoint(page.TextAt("Anna Nowak").x, 50));
    EXPECT_EQ(page.TextAt("Correction coefficient O2:  0.9850").y, 1080);

    RecordedPage narrow(400, 1100);
    m_doc->PrintHeader(&narrow.dc, &narrow.info);
    // The bottom margin shrinks from 50 to 30 units, 1100 - 30 = 1070, so the body height depends
    // on the page width too.
    EXPECT_EQ(narrow.info.m_rectDraw, CRect(0, 130, 400, 1070)); // one footer line
}

TEST_F(ReportTest, WithoutAmbientValuesTheGasCalibrationStartsTheFooter)
{
    m_doc->m_pTestData->SetGasCalib(0.985, 1.0125, COleDateTime(2026, 3, 4, 9, 0, 0));
    RecordedPage page(800, 1100);
    m_doc->PrintHeader(&page.dc, &page.info);
    // The calibration moves to x = 30, where the ambient labels begin otherwise, but keeps its own
    // height of 1080 and does not move up to 1070.
    EXPECT_EQ(page.TextAt("Correction coefficient O2:  0.9850"), CPoint(30, 1080));
}

TEST_F(ReportTest, TheInstitutionLinesMoveTheBodyTop)
{
    const struct {
        const char* name1;
        const char* name2;
        int moved;
    } cases[] = {{"", "", 30}, {"Lab", "", 80}, {"", "Clinic", 80}, {"Lab", "Clinic", 105}};
    for (const auto& c : cases) {
        App().m_strInstName1 = c.name1;
        App().m_strInstName2 = c.name2;
        RecordedPage page(800, 1100);
        // PrintInstitution prints from the current top and moves it down, so the test first sets
        // the top that PrintHeader would have left.
        page.info.m_rectDraw.top = 130;
        m_doc->PrintInstitution(&page.dc, &page.info);
        EXPECT_EQ(page.info.m_rectDraw.top, 130 + c.moved) << c.name1 << "/" << c.name2;
        if (*c.name1) {
            // The first name is placed at the middle of the page, 800 / 2, on the old top.
            EXPECT_EQ(page.TextAt(c.name1), CPoint(400, 130));
        }
    }
}

TEST_F(ReportTest, EventLinesStepByTheirCommentsAndTheRestIsCounted)
{
    const auto add = [&](const char* name, const char* comment) {
        // The marker is passed to the test data as a pointer and is not deleted here.
        auto* marker = new CMarker;
        marker->m_strName = name;
        marker->m_strComment = comment;
        // 30 December 1899 is day zero of the OLE date, so the value is a bare time of 2 minutes 5
        // seconds.
        marker->m_time = COleDateTime(1899, 12, 30, 0, 2, 5);
        m_doc->m_pTestData->AddMarker(marker);
    };
    add("Start", "A\r\nB\r\nC");
    add("Pain", "");
    add("Stop", "x");
    RecordedPage page(800, 1100);
    page.info.m_rectDraw = CRect(0, 130, 800, 1050);
    m_doc->PrintEvents(&page.dc, &page.info);
    EXPECT_EQ(page.TextAt(Str(Text(IDS_REPORT_EVENTS))), CPoint(30, 130));
    // The first event stands 50 units under the heading. Each comment line then adds 17, and 37
    // more follow the last one: 180 + 3 x 17 = 231 and 231 + 37 = 268 for the next event.
    EXPECT_EQ(page.TextAt("Start  00:02:05"), CPoint(30, 180));
    EXPECT_EQ(page.TextAt("A"), CPoint(30, 197));
    EXPECT_EQ(page.TextAt("B"), CPoint(30, 214));
    EXPECT_EQ(page.TextAt("C"), CPoint(30, 231));
    EXPECT_EQ(page.TextAt("Pain  00:02:05"), CPoint(30, 268));
    // An empty comment still takes 17 + 37 units.
    EXPECT_EQ(page.TextAt("Stop  00:02:05"), CPoint(30, 322));

    // Only the first event fits: the other two are counted.
    RecordedPage small(800, 1100);
    // The body ends at 250: the first event reaches 231, while the second would start at 268.
    small.info.m_rectDraw = CRect(0, 130, 800, 250);
    m_doc->PrintEvents(&small.dc, &small.info);
    CString expected;
    expected.Format(IDS_REPORT_EVENTS_LEFT_FEW, 2);
    // The count takes the place where the second event would have started. Two events are left,
    // which selects the wording for a few.
    EXPECT_EQ(small.TextAt(Str(expected)), CPoint(30, 268));
    EXPECT_EQ(small.TextAt("Pain  00:02:05"), CPoint(-1, -1));
}

TEST_F(ReportTest, ALongCommentRunsOverTwoPagesUnderItsTitle)
{
    // This bit alone leaves the comment pages as the whole report, so the page count below is the
    // count of comment pages.
    App().m_nPrintConfiguration = 0x40;
    for (int i = 0; i < 50; ++i) {
        CString line;
        line.Format("line %d", i);
        m_doc->m_pTestData->m_textLines.Add(line);
    }
    // A4 portrait at 100 dpi: 827 x 1169 units.
    RecordedPage first(827, 1169);
    // BeginReport plans the page list and sets the page count, and PrintReportPage looks its page
    // up in that list by m_nCurPage. It therefore has to run before any page is printed, and once
    // is enough for both pages.
    m_doc->BeginReport(&first.dc, &first.info, 0);
    ASSERT_EQ(first.info.GetMaxPage(), 2u);
    m_doc->PrintReportPage(&first.dc, &first.info, 0);
    // Page 1 also carries the institution lines (30 units without names): body 160..1119.
    const int perPage = (1119 - 160 - 65 - 15) / 25 + 1;
    CString last;
    last.Format("line %d", perPage - 1);
    EXPECT_EQ(first.TextAt(Str(last)), CPoint(30, 160 + 65 + 25 * (perPage - 1)));
    EXPECT_LE(first.TextAt(Str(last)).y + 15, 1119);

    RecordedPage second(827, 1169, 2, 2);
    m_doc->PrintReportPage(&second.dc, &second.info, 0);
    CString next;
    next.Format("line %d", perPage);
    EXPECT_EQ(second.TextAt(Str(Text(IDS_REPORT_COMMENT))), CPoint(30, 130));
    EXPECT_EQ(second.TextAt(Str(next)), CPoint(30, 195));
    EXPECT_EQ(second.TextAt("line 0"), CPoint(-1, -1));
}

TEST_F(ReportTest, CalorimetryNumbersStandRightAlignedInTheirColumns)
{
    // A man of 40, 180 cm and 79.8 kg: Mifflin-St Jeor gives 1728 kcal a day, 1.2 kcal a minute.
    App().m_nBMRAuthor = 3;
    CPatientData& patient = *m_doc->m_pPatient;
    patient.SetFemale(0);
    patient.m_nHeight = 180;
    patient.m_dWeight = 79.8;
    // Born on 1 January, the patient is 40 on whatever day of the year the test runs.
    patient.m_dateOfBirth = COleDateTime(COleDateTime::GetCurrentTime().GetYear() - 40, 1, 1, 0, 0, 0);
    // Checks the patient data before the layout: 10 x 79.8 + 6.25 x 180 - 5 x 40 + 5 = 1728. Were
    // it off, the expected texts below would fail for a reason unrelated to printing.
    ASSERT_NEAR(m_doc->GetBMR(3), 1728, 1e-9);
    m_doc->m_nEnergyUnit = CVamberDoc::ENERGY_KCAL_PER_MIN;
    m_doc->m_nRestEnergyResult = 1;
    m_doc->m_dRestEnergy = 1.25;
    // A negative result selects a reason in place of the numbers: -2 prints the second line of the
    // reasons, which is item 1.
    m_doc->m_nExerciseEnergyResult = -2;
    RecordedPage page(960, 1300);
    page.info.m_rectDraw = CRect(0, 130, 960, 1250);
    m_doc->PrintCalorimetry(&page.dc, &page.info, 3);

    EXPECT_EQ(page.TextAt(Str(Text(IDS_REPORT_REST_CALORIMETRY))), CPoint(30, 180));
    // Row 0: kcal at 325, 425, 525; kJ at 725, 825, 925.
    const struct {
        const char* text;
        int x;
    } row0[] = {{"1.25", 325}, {"1.20", 425}, {"104", 525}, {"5.23", 725}, {"5.02", 825}};
    for (const auto& cell : row0)
        EXPECT_EQ(page.TextAt(cell.text), CPoint(cell.x, 355)) << cell.text;
    const std::vector<CString> texts = Calls(page.log, "TextOut");
    // The percentage is the same in both units and is printed twice. TextAt stops at the copy at
    // 525, so the one at 925 is looked up as a whole call.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const CString& t) { return t == "TextOut (925,355) \"104\""; }));
    EXPECT_TRUE(page.Has("LineTo (30,339)-(930,339)"));
    EXPECT_TRUE(page.Has("LineTo (30,489)-(930,489)"));
    EXPECT_TRUE(page.Has("LineTo (530,339)-(530,489)"));
    // The author number counts from 1 and the list items from 0, so author 3 is item 2.
    EXPECT_EQ(page.TextAt(Str(Text(IDS_ENERGY_BMR_AUTHOR)) + Item(IDS_ENERGY_BMR_AUTHORS, 2)), CPoint(30, 509));
    // The exercise energy was not computed: its reason, 50 units lower.
    EXPECT_EQ(page.TextAt(Str(Text(IDS_REPORT_EXERCISE_CALORIMETRY))), CPoint(30, 579));
    EXPECT_EQ(page.TextAt(Item(IDS_ENERGY_EXERCISE_REASONS, 1)), CPoint(30, 649));
}

TEST_F(ReportTest, TheAveragedRowHasNoValueForTheLastParameter)
{
    ShowPrintableColumns(m_doc, {0, 4, 53});
    m_doc->m_nRestEnergyResult = 1;
    m_doc->m_dRestEnergy = 1.25;
    // Each mean gets a value, so the missing mark expected for parameter 53 cannot come from an
    // unset mean.
    std::fill(std::begin(m_doc->m_adRestPhaseMeans), std::end(m_doc->m_adRestPhaseMeans), 7.0);
    RecordedPage page(960, 1300);
    page.info.m_rectDraw = CRect(0, 130, 960, 1250);
    m_doc->PrintCalorimetry(&page.dc, &page.info, 1);
    // Names, units, then the row itself: the serial number, HR and parameter 53 without a value.
    const std::vector<std::string> cells = page.Texts("DrawText");
    // Three chosen columns in three lines, names, units and values, make nine cells. The averaged
    // row therefore fills cells 6 to 8.
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[7], "7");
    EXPECT_EQ(cells[8], "----");
}

TEST_F(ReportTest, AWeightOfZeroPrintsNoValueInThePerKilogramRows)
{
    // The per-kilogram rows divide by this weight. With zero there is no quotient to print, so
    // those cells have to carry the missing mark.
    m_doc->m_pPatient->m_dWeight = 0;
    m_doc->m_nRestEnergyResult = 1;
    m_doc->m_dRestEnergy = 1.25;
    RecordedPage page(960, 1300);
    page.info.m_rectDraw = CRect(0, 130, 960, 1250);
    m_doc->PrintCalorimetry(&page.dc, &page.info, 1);
    const std::vector<std::string> texts = page.Texts();
    EXPECT_GE(std::count(texts.begin(), texts.end(), "----"), 12); // rows 3..5 and 6..8, four columns each
}

TEST_F(ReportTest, TheMinuteVentilationMethodPrintsLitresAndNoKilojoules)
{
    m_doc->m_nEnergyUnit = CVamberDoc::ENERGY_O2_L_PER_MIN;
    m_doc->m_nExerciseEnergyResult = 1;
    m_doc->m_dExerciseEnergy = 1.5;
    // The page prints the exercise part, yet the rest energy is still needed as the divisor of the
    // percentage: 1.5 / 0.3 = 500 %.
    m_doc->m_dRestEnergy = 0.3;
    RecordedPage page(960, 1300);
    page.info.m_rectDraw = CRect(0, 130, 960, 1250);
    m_doc->PrintCalorimetry(&page.dc, &page.info, 2);
    EXPECT_EQ(page.TextAt("L/min"), CPoint(120, 355));
    EXPECT_EQ(page.TextAt("1.50"), CPoint(325, 355));
    EXPECT_EQ(page.TextAt("500"), CPoint(525, 355));     // EE against REE: both O2 uptakes
    // 1.5 x 4.184 is 6.28, the number that would appear if litres of oxygen were converted as if
    // they were kilocalories.
    EXPECT_EQ(page.TextAt("6.28"), CPoint(-1, -1));      // no kJ
}

// ----------------------------------------------------------------------------------- chart boxes

TEST_F(ReportTest, ChartSlotsAreFramedBoxesOneUnderTheOther)
{
    // With colour printing a pane's curves share one chart, whereas 0 gives each curve its own.
    App().m_nPrintColor = 1;
    App().m_nChartsPerPage = 2;
    FillSmallChartData();
    // At 200 dpi every unit is two device pixels, inside the box and around it.
    RecordedPage page(800, 1200, 1, 1, 200);
    page.info.m_rectDraw = CRect(0, 130, 800, 1130);
    m_doc->PrintChartSlots(&page.dc, &page.info, 1, 6, 2);
    const std::vector<CString> frames = Calls(page.log, "FrameRect");
    ASSERT_EQ(frames.size(), 2u);
    // x = (800 - 600) / 2; boxes 475 high at 140 and 640, framed one unit outside.
    EXPECT_EQ(Numbers(frames[0]), (std::vector<int>{198, 278, 1402, 1232}));
    EXPECT_EQ(Numbers(frames[1]), (std::vector<int>{198, 1278, 1402, 2232}));
    // The shadow is two strips of two units, four pixels, along the right and the lower edge of
    // the frame. Both start four pixels in from the frame's corner and meet at (1406, 1236).
    EXPECT_TRUE(page.Has("FillRect (1402,282,1406,1236)"));
    EXPECT_TRUE(page.Has("FillRect (202,1232,1406,1236)"));
    // The chart itself stays within its box.
    for (const CString& line : Calls(page.log, "TextOut")) {
        const CPoint at = RecordedPoints(line).front();
        EXPECT_TRUE(at.x >= 200 && at.x <= 1400 && at.y >= 280 && at.y <= 2230) << line.GetString();
    }
    // The page's mapping is the report's again.
    POINT inch{100, 100};
    // Drawing a chart changes the mapping of the device context. If it were not put back, whatever
    // is printed after the boxes would be misplaced and wrongly scaled.
    page.dc.LPtoDP(&inch);
    EXPECT_EQ(CPoint(inch), CPoint(200, 200));
}

TEST_F(ReportTest, BlackPrintingGivesEveryCurveAChartOfItsOwn)
{
    App().m_nPrintColor = 0;
    FillSmallChartData();
    Choose(Pane<CViewChart1>(), {4, 6, 19});
    Choose(Pane<CViewChart2>(), {7});
    Choose(Pane<CViewChart3>(), {});
    Choose(Pane<CViewChart4>(), {});
    Choose(Pane<CViewChartAT1>(), {4, 6});
    // Three curves in the first pane and one in the second make four charts. The curves chosen in
    // the AT pane do not count here.
    ASSERT_EQ(m_doc->CountReportCharts(), 4);

    // Every curve name each chart view shows on the screen.
    std::vector<std::string> names;
    for (CViewChart* chart : {static_cast<CViewChart*>(Pane<CViewChart1>()), static_cast<CViewChart*>(Pane<CViewChart2>())})
        for (int j = 0; j < chart->m_curveNames.GetSize(); ++j)
            names.push_back(Str(chart->m_curveNames[j]));
    ASSERT_EQ(names.size(), 4u);
    // The printed charts come from the screen's own views with their curves cut down to one, so
    // the picture is kept to prove that the choice is restored.
    const QImage before = Screen(Pane<CViewChart1>());
    // Chart 5 lies one past the end and has to draw no frame at all.
    for (int n = 1; n <= 5; ++n) {
        RecordedPage page(800, 1200);
        m_doc->PrintChartPages(&page.dc, n, 100, 140, 600, 475, 6);
        const std::vector<std::string> texts = page.Texts();
        EXPECT_EQ(Calls(page.log, "FrameRect").size(), n <= 4 ? 1u : 0u) << n;
        // Chart n shows curve n of the list and no other (the names may lose their indent).
        for (size_t j = 0; j < names.size(); ++j) {
            // A printed text counts as the curve's name when both agree after their leading
            // blanks. The test for a text of blanks alone has to come before substr, which throws
            // when given npos as its start.
            const bool shown = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return !t.empty() && names[j].find(t) != std::string::npos && t.find_first_not_of(' ') != std::string::npos &&
                       t.substr(t.find_first_not_of(' ')) == names[j].substr(names[j].find_first_not_of(' '));
            });
            // Charts count from 1 and names from 0, and the names follow the order of the panes,
            // so chart 4 shows the one curve of the second pane.
            EXPECT_EQ(shown, int(j) + 1 == n) << "chart " << n << ", curve " << names[j];
        }
    }
    EXPECT_EQ(Pane<CViewChart1>()->GetParamCount(), 3);
    EXPECT_EQ(Screen(Pane<CViewChart1>()), before);
}

TEST_F(ReportTest, BlackPrintingGivesEveryOnlineChannelAChartOfItsOwn)
{
    App().m_nPrintColor = 0;
    // Set before NewTest, because the panes are created together with the document. The document
    // from SetUp has no online pane to look for.
    App().m_nDocViewChartKindCnfg = 1; // the fourth pane shows the online signals
    m_doc = NewTest();
    ASSERT_TRUE(m_doc);
    auto* online = Pane<CViewChartOnLine4>();
    ASSERT_NE(online, nullptr);
    // One character a channel: the first two are on, the others off.
    online->SetChannelString("1100");
    std::vector<std::string> channels;
    for (int j = 0; j < online->m_curveNames.GetSize(); ++j)
        channels.push_back(Str(online->m_curveNames[j]));
    ASSERT_EQ(channels.size(), 2u);
    Choose(Pane<CViewChart1>(), {4});
    Choose(Pane<CViewChart2>(), {});
    Choose(Pane<CViewChart3>(), {});
    Choose(Pane<CViewChartAT1>(), {});
    ASSERT_EQ(m_doc->CountReportCharts(), 3) << "one curve and two channels";

    // Chart 1 is the single curve of the first pane, so the channels follow as charts 2 and 3,
    // which is why the index below is shifted by 2.
    for (int n = 2; n <= 3; ++n) {
        RecordedPage page(800, 1200);
        m_doc->PrintChartPages(&page.dc, n, 100, 140, 600, 475, 6);
        EXPECT_EQ(Calls(page.log, "FrameRect").size(), 1u) << n;
        const std::vector<std::string> texts = page.Texts();
        for (size_t j = 0; j < channels.size(); ++j) {
            const bool shown = std::find(texts.begin(), texts.end(), channels[j]) != texts.end();
            EXPECT_EQ(shown, int(j) + 2 == n) << "chart " << n << ", channel " << channels[j];
        }
    }
    EXPECT_EQ(online->GetChannelString(), "1100") << "the screen keeps its channels";
}

TEST_F(ReportTest, SlotsThatWouldRunIntoTheFooterAreCountedInstead)
{
    App().m_nPrintColor = 1;
    App().m_nChartsPerPage = 2;
    RecordedPage page(800, 1200);
    // Two slots share 40 units, 20 each, which is less than the 25 of the gap, so no height is
    // left for a box.
    page.info.m_rectDraw = CRect(0, 130, 800, 170); // too low for any box
    m_doc->PrintChartSlots(&page.dc, &page.info, 1, 6, 2);
    EXPECT_TRUE(Calls(page.log, "FrameRect").empty());
    CString text;
    text.Format(IDS_REPORT_PLOTS_DO_NOT_FIT, 2);
    // The message stands where the first box would have started, 10 units under the body's top,
    // and counts both slots.
    EXPECT_EQ(page.TextAt(Str(text)), CPoint(30, 140));
}

TEST_F(ReportTest, ColourPrintingOfTwoPanesFillsTheUpperSlotsOfOnePage)
{
    // The pane layout has to be chosen before the document is created, so this test opens a
    // document of its own after setting it.
    App().m_nDocViewChartCnfg = 3; // two chart panes
    App().m_nPrintColor = 1;
    App().m_nChartsPerPage = 4;
    App().m_nPrintConfiguration = 0x1;
    CVamberDoc* doc = NewTest();
    ASSERT_TRUE(doc);
    RecordedPage page(827, 1169);
    doc->BeginReport(&page.dc, &page.info, 0);
    ASSERT_EQ(page.info.GetMaxPage(), 1u);
    doc->PrintReportPage(&page.dc, &page.info, 0);
    // Body 160..1119 under the institution: slots 214 high from 170, every 239 units.
    const std::vector<CString> frames = Calls(page.log, "FrameRect");
    ASSERT_EQ(frames.size(), 2u);
    // The second number of a frame is its top, one unit above the slot. The body is 959 high: 959
    // / 4 = 239 apart, less the gap of 25 gives 214. The height follows the four slots of the page
    // and not the two that are used.
    EXPECT_EQ(Numbers(frames[0])[1], 169);
    EXPECT_EQ(Numbers(frames[1])[1], 169 + 239);
}

// The threshold chart boxes: each draws its chart in a prepared state and gives it back.
TEST_F(ReportTest, ThresholdBoxesDrawTheirPreparedChartAndLeaveTheScreenAsItWas)
{
    FillSmallChartData();
    auto* at2 = Pane<CViewChartAT2>();
    auto* at3 = Pane<CViewChartAT3>();
    ASSERT_TRUE(at2 && at3);
    // Pictures and curve count are taken before any box is drawn, since the boxes borrow these
    // same views and change their curves and settings.
    const QImage screen2 = Screen(at2), screen3 = Screen(at3);
    const int curves2 = at2->GetParamCount();

    const auto draw = [&](const std::function<void(CDC*)>& print) {
        // Each box gets a fresh page, so its log holds no calls of another one. It lives on the
        // heap because its dc points at its own log and the page must not move when the lambda
        // returns it.
        auto page = std::make_unique<RecordedPage>(800, 1200);
        print(&page->dc);
        return page;
    };
    auto plot = draw([&](CDC* dc) { m_doc->PrintAtPlot(dc, 0, 4, 6, -1, -1, 100, 140, 600, 475, TRUE, TRUE); });
    EXPECT_EQ(Calls(plot->log, "FrameRect").size(), 1u);
    auto load = draw([&](CDC* dc) { m_doc->PrintLoadChart(dc, 100, 140, 600, 475); });
    EXPECT_EQ(Calls(load->log, "FrameRect").size(), 1u);
    auto vslope = draw([&](CDC* dc) { m_doc->PrintVSlopeChart(dc, 100, 140, 600, 475); });
    EXPECT_EQ(Calls(vslope->log, "FrameRect").size(), 1u);
    EXPECT_EQ(at2->GetParamCount(), curves2); // RER is back after the box
    // The screen names RER among the V-slope chart's curves; the box does not.
    const auto names = [](const std::vector<CString>& log) {
        int rer = 0;
        for (const CString& line : Calls(log, "TextOut"))
            rer += QuotedText(line).find("RER") != std::string::npos;
        return rer;
    };
    // The name has to be found on the screen first, or its absence from the box in the next check
    // would prove nothing.
    EXPECT_GT(names(Record(at2)), 0);
    EXPECT_EQ(names(vslope->log), 0);
    // With this variable set, the three boxes also go into a PDF to be looked at. Its 300 pixels
    // to 100 units are a mapping of its own, and the screen checks below cover this drawing as
    // well.
    if (const char* keep = std::getenv("VAMBER_REPORT_PDF_DIR"))
        PrintPdfPage(std::string(keep) + "/threshold-boxes.pdf", QPageLayout::Portrait, [&](CDC& dc) {
            dc.SetMapMode(MM_ISOTROPIC);
            dc.SetWindowExt(100, 100);
            dc.SetViewportExt(300, 300);
            m_doc->PrintAtPlot(&dc, 0, 4, 6, -1, -1, 100, 40, 600, 300, TRUE, TRUE);
            m_doc->PrintLoadChart(&dc, 100, 380, 600, 300);
            m_doc->PrintVSlopeChart(&dc, 100, 720, 600, 300);
        });

    EXPECT_EQ(Screen(at2), screen2);
    EXPECT_EQ(Screen(at3), screen3);

    // A box below the page body is replaced by its line.
    m_doc->m_rectReportBody = CRect(0, 130, 800, 500);
    auto low = draw([&](CDC* dc) { m_doc->PrintLoadChart(dc, 100, 140, 600, 475); });
    // The bound is meant for that one box and is taken away again.
    m_doc->m_rectReportBody.SetRectEmpty();
    EXPECT_TRUE(Calls(low->log, "FrameRect").empty());
    CString text;
    text.Format(IDS_REPORT_PLOTS_DO_NOT_FIT, 1);
    EXPECT_EQ(low->TextAt(Str(text)), CPoint(30, 140));
}

// ------------------------------------------------------------------------------ the whole report

class FullReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Switches on the ten lowest bits of the configuration, so the report is made of as many
        // kinds of page as the document has data for.
        App().m_nPrintConfiguration = 0x3FF;
        App().m_nPrintColor = 0;
        App().m_nChartsPerPage = 2;
        App().m_strInstName1 = "Exercise Laboratory";
        // The phases add up to 480 seconds of simulated breathing, which gives the table and the
        // charts enough rows to print.
        SimExerciseProtocol protocol;
        protocol.restSeconds = 120;
        protocol.warmUpSeconds = 60;
        protocol.rampSeconds = 240;
        protocol.recoverySeconds = 60;
        CBreathGenerator generator(protocol, SimSubject{}, SimAmbient{760, 22}, 0.02, 3);
        m_doc->m_pFullBreathMap->SetConditions(1013, 22, 75, 178);
        AddGeneratedBreaths(*m_doc->m_pFullBreathMap, generator.Generate());
        m_doc->m_pTestData->SetAmbient(22, 1013, 45, COleDateTime(2026, 12, 17, 8, 0, 0));
        m_doc->m_pTestData->SetGasCalib(0.9921, 1.0043, COleDateTime(2026, 12, 17, 7, 50, 0));
        m_doc->m_pTestData->SetSpiroCalib(1.012, COleDateTime(2026, 12, 17, 7, 45, 0));
        m_doc->m_pTestData->SetTestDate(COleDateTime(2026, 12, 17, 8, 5, 0));
        // Asks for the calorimetry pages. The energies and results set further down are what those
        // pages print.
        m_doc->m_pTestData->m_dwIndirectCalorimetry = 1;
        auto* marker = new CMarker;
        marker->m_strName = "Chest pain";
        marker->m_strComment = "mild\r\nresolved at rest";
        marker->m_time = COleDateTime(1899, 12, 30, 0, 4, 30);
        m_doc->m_pTestData->AddMarker(marker);
        m_doc->m_pTestData->m_textLines.Add("Test stopped for leg fatigue.");
        m_doc->m_nRestEnergyResult = 1;
        m_doc->m_dRestEnergy = 1.25;
        // The exercise part prints a reason in place of its numbers, so the "1.25" sought in the
        // PDF belongs to the rest part.
        m_doc->m_nExerciseEnergyResult = -1;
        // With its full set of columns the table would be wider than the page and be replaced by a
        // message, leaving no rows to find in the PDF.
        ShowPrintableColumns(m_doc);
        FillSmallChartData();
        Choose(Pane<CViewChart1>(), {4, 6});
        Choose(Pane<CViewChart2>(), {19});
        Choose(Pane<CViewChart3>(), {});
        Choose(Pane<CViewChart4>(), {});
        m_doc->m_nTableRowsShown = 0;
        // A null sender sends the update to each view, so the table is averaged anew from the
        // generated breaths, which were added after the views had been created.
        m_doc->UpdateAllViews(nullptr, HINT_AVERAGING);
        for (CView* view : m_doc->GetViews())
            if (dynamic_cast<CTableView*>(view))
                m_table = view;
    }

    // The report through the table view's print hooks into a PDF of A4 sheets at 150 dpi; the
    // number of pages.
    int PrintToPdf(const std::string& path, QPageLayout::Orientation orientation)
    {
        QPdfWriter writer(QString::fromStdString(path));
        // At 150 dpi an A4 sheet without margins keeps the report's units at one and a half
        // pixels, so rounding differs from the recorded pages at 100 and 200 dpi.
        writer.setResolution(150);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
        CDC dc;
        dc.AttachDevice(&writer, true);
        CPrintInfo info;
        // A direct job prints without showing the print dialog, which nobody could answer in a
        // test.
        info.m_bDirect = TRUE;
        return RunPageLoop(*m_table, dc, info, "report");
    }

    std::string PdfText(const std::string& path)
    {
        // The layout option keeps the cells of a table row on one line of text, on which the
        // search for the last row relies. A failed run gives an empty string, which the callers
        // report as the tool not being installed.
        const std::string out = path + ".txt";
        if (!RunProgram({"pdftotext", "-layout", path, out}))
            return {};
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Stays null if the document has no table view, so the tests that print check it first.
    CView* m_table = nullptr;
    TempDir m_dir;
};

TEST_F(FullReportTest, TheWholeReportPrintsToPdfInBothOrientations)
{
    ASSERT_TRUE(m_table);
    const char* keep = std::getenv("VAMBER_REPORT_PDF_DIR"); // to look at the pages
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const bool portrait = orientation == QPageLayout::Portrait;
        const std::string name = portrait ? "portrait.pdf" : "landscape.pdf";
        const std::string path = keep ? std::string(keep) + "/" + name : m_dir.file(name);
        const int pages = PrintToPdf(path, orientation);
        ASSERT_GT(pages, 3) << name;
        // The page loop and the plan have to agree: one printed page for each entry of the page
        // list.
        EXPECT_EQ(pages, m_doc->m_pageKinds.GetSize());
        // Charts first, then the table, then the pages of kinds of their own.
        EXPECT_EQ(m_doc->m_pageKinds[0], PAGE_CHARTS);
        EXPECT_EQ(m_doc->m_pageKinds[m_doc->m_pageKinds.GetSize() - 1], PAGE_CARDIAC_OUTPUT);
        const std::string text = PdfText(path);
        ASSERT_FALSE(text.empty()) << name << ": no text (scripts/setup installs pdftotext, poppler-utils)";
        for (const char* expected : {"Ergospirometry", "Exercise Laboratory", "Anna Nowak", "EVENTS:", "Chest pain",
                                     "resolved at rest", "Comment:", "Test stopped for leg fatigue.",
                                     "INDIRECT CALORYMETRY METHOD.", "Resting indirect calorimetry:", "1.25"})
            EXPECT_NE(text.find(expected), std::string::npos) << name << ": " << expected;
        // Page and total are equal in this text, so finding it shows that the last page was
        // printed and knew the final count.
        CString last;
        last.Format("Page %d / %d", pages, pages);
        EXPECT_NE(text.find(last.GetString()), std::string::npos) << name;
    }
}

// --------------------------------------------------------------------------------- table pages

class ReportTableTest : public TableFixture {};

TEST_F(ReportTableTest, TablePagesPrintTheirRunsOfRowsCentredUnderTheHeader)
{
    Generate(360);
    ShowPrintableColumns(doc);
    // The choice of columns changes the table, so it is filled again before its rows are counted.
    Refill();
    App().m_nPrintConfiguration = 0x2;
    const int rows = Rows();
    ASSERT_GT(rows, 60);
    RecordedPage first(827, 1169);
    doc->BeginReport(&first.dc, &first.info, 0);
    // The table is the whole report here, so its first page also carries the institution lines and
    // holds 56 rows, fewer than the pages after it.
    ASSERT_EQ(doc->m_nTableFirstPageRows, 56);
    const int perPage = doc->m_nTableRowsPerPage;
    // Rounds the remaining rows up to whole pages: 60 rows at 66 a page leave 4 after the first,
    // (4 + 65) / 66 = 1, so two pages in all.
    ASSERT_EQ(int(first.info.GetMaxPage()), 1 + (rows - 56 + perPage - 1) / perPage);
    doc->PrintReportPage(&first.dc, &first.info, 0);
    RecordedPage second(827, 1169, 2, first.info.GetMaxPage());
    doc->PrintReportPage(&second.dc, &second.info, 0);

    // The serial numbers of the rows: 1..56 on page 1 (under the institution lines), then on.
    const auto trim = [](const std::string& t) {
        const size_t from = t.find_first_not_of(' '), to = t.find_last_not_of(' ');
        return from == std::string::npos ? std::string() : t.substr(from, to - from + 1);
    };
    const auto shows = [&](const RecordedPage& page, int row) {
        // Cells are drawn with DrawText, while headings and messages use TextOut, so this looks at
        // the table alone. Rows count from 0 and serial numbers from 1: row 55 is the one numbered
        // 56.
        const std::vector<std::string> texts = page.Texts("DrawText");
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return trim(t) == trim(Str(Cell(row, 0))); });
    };
    EXPECT_TRUE(shows(first, 0));
    EXPECT_TRUE(shows(first, 55));
    EXPECT_FALSE(shows(first, 56));
    EXPECT_TRUE(shows(second, 56));
    // The second page may be the last and only partly filled, hence the smaller of the two row
    // numbers.
    EXPECT_TRUE(shows(second, std::min(rows - 1, 56 + perPage - 1)));
    EXPECT_FALSE(shows(second, 55));
    // Centred: the table's frame is as far from the left edge as from the right.
    const std::vector<CString> lines = Calls(second.log, "LineTo");
    ASSERT_FALSE(lines.empty());
    int left = INT_MAX, right = INT_MIN;
    for (const CString& line : lines)
        for (const CPoint& p : RecordedPoints(line)) {
            left = std::min(left, int(p.x));
            right = std::max(right, int(p.x));
        }
    // Equal margins mean left = 827 - right. The two units allow for rounding of the column widths
    // and of the halved rest.
    EXPECT_NEAR(left, 827 - right, 2);
}

TEST_F(ReportTableTest, ATableTooWideForThePageIsReplacedByItsMessage)
{
    Generate();
    Refill();
    App().m_nPrintConfiguration = 0x2;
    RecordedPage page(827, 1169);
    doc->BeginReport(&page.dc, &page.info, 0);
    doc->PrintReportPage(&page.dc, &page.info, 0);
    // Every catalogue column: far wider than the page. The message stands under the institution.
    EXPECT_EQ(page.TextAt(Str(Text(IDS_REPORT_TABLE_TOO_WIDE))), CPoint(30, 160));
    // The message takes the place of the whole table: not even the columns that would fit are
    // drawn.
    EXPECT_TRUE(page.Texts("DrawText").empty());
}

// A test saved and opened again from its file prints the same report: the table pages carry the
// rows the reopened table shows, and every page names the one page count of the whole report.
TEST_F(FullReportTest, AReopenedTestPrintsItsTableRowsAndOnePageCount)
{
    const int rows = m_doc->m_pFullBreathMap->GetSize();
    ASSERT_GT(rows, 10);
    std::filesystem::create_directories(Host("tests"));
    ASSERT_TRUE(m_doc->OnSaveDocument("C:\\tests\\reopened.vmr"));
    m_doc->SetModifiedFlag(FALSE);
    // The old document and its views are gone after this, so m_doc and m_table are both set anew
    // before they are used again.
    m_doc->OnCloseDocument();
    m_doc = dynamic_cast<CDocOnlineTest*>(Open(TEST_KIND_ONLINE, "C:\\tests\\reopened.vmr"));
    ASSERT_TRUE(m_doc) << m_answers->LastText().GetString();
    m_table = nullptr;
    for (CView* view : m_doc->GetViews())
        if (dynamic_cast<CTableView*>(view))
            m_table = view;
    ASSERT_TRUE(m_table);
    // Counted again after opening, because the checks below compare the PDF with the rows the
    // reopened test holds, not with those it had before saving.
    const int shown = m_doc->m_pFullBreathMap->GetSize();
    ASSERT_GT(shown, 10);

    const std::string path = m_dir.file("reopened.pdf");
    const int pages = PrintToPdf(path, QPageLayout::Portrait);
    ASSERT_GT(pages, 3);
    const std::string text = PdfText(path);
    if (text.empty())
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    const std::regex number(R"(Page (\d+) / (\d+))");
    std::vector<int> seen;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        seen.push_back(std::stoi((*it)[1]));
        EXPECT_EQ(std::stoi((*it)[2]), pages) << (*it)[0];
    }
    // One match for each page. Together with the total checked in the loop, this shows that no
    // page lacks its number or names another count.
    EXPECT_EQ(int(seen.size()), pages);
    // Every row of the table printed, as the reopened test holds it: the first and the last row's
    // time (hh:mm:ss) and the serial number of the last.
    const auto clock = [&](int row) {
        // The time is in whole seconds here: 3725 prints as 01:02:05.
        const int t = int(m_doc->m_pFullBreathMap->GetParamValue(row, CVamberDoc::P_TIME));
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
        return std::string(text);
    };
    // The serial number equals the row count, and the row's index is one less. The blanks around
    // number and time keep longer numbers that merely end or begin with the same digits from
    // matching.
    const std::regex lastRow(" " + std::to_string(shown) + " +" + clock(shown - 1) + " ");
    EXPECT_NE(text.find(clock(0)), std::string::npos) << "the first row";
    EXPECT_TRUE(std::regex_search(text, lastRow)) << "the last row, " << shown << " at " << clock(shown - 1);
}
