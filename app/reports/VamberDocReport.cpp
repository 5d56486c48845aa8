// The printed test report: the page list of a print job, the dispatch of a page to its page
// operation, and the pages of the results table. Positions are in report units (0.01 inch, y down).
#include "documents/VamberDoc.h"

#include "../../resources/Vamber/resource.h"
#include "documents/ReportFonts.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "reports/GridPrinter.h"
#include "documents/ResultsTable.h"

#include "ui/DC.h"
#include "ui/MessageLoop.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include <algorithm>

namespace {

constexpr int kTablePortraitRows = 66;
constexpr int kTableLandscapeRows = 40;
// A last table page of one or two rows is not worth a page: every page takes two more rows.
constexpr int kTableShortRemainder = 2;
// The institution lines take the top of the first table page when no chart page comes first.
constexpr int kTableInstitutionRows = 10;
// The header takes the top 130 units of every page; the footer the bottom 10 k + 20.
constexpr int kHeaderHeight = 130;
// Comment lines: the first 65 units under the title, one line every 25 units, 15 high.
constexpr int kCommentFirstLine = 65;
constexpr int kCommentLineStep = 25;
constexpr int kCommentLineHeight = 15;

int PagesFor(int items, int perPage) { return perPage > 0 ? (items + perPage - 1) / perPage : 0; }

// Rows per table page, grown by two when the last page would hold no more than two rows.
int TableRowsPerPage(bool portrait, int rows)
{
    const int perPage = portrait ? kTablePortraitRows : kTableLandscapeRows;
    return rows % perPage <= kTableShortRemainder ? perPage + 2 : perPage;
}

// A two-part item: one page in portrait, its two halves on two pages in landscape.
void AddPortraitOrHalves(CPageKindArray& pages, bool portrait, BYTE whole, BYTE first, BYTE second)
{
    if (portrait) {
        pages.Add(whole);
    } else {
        pages.Add(first);
        pages.Add(second);
    }
}

} // namespace

void CVamberDoc::PlanReport(const ReportPlanInput& in, ReportPlan& plan)
{
    CPageKindArray& pages = plan.pages;
    pages.RemoveAll();
    const int perPage = std::clamp(in.chartsPerPage, 1, 4);
    const auto bit = [&](int n) { return (in.config >> n) & 1; };
    switch (in.mode) {
    case 0: {
        if (bit(0))
            pages.AddPages(PAGE_CHARTS, PagesFor(in.charts, perPage));
        const int base = in.portrait ? kTablePortraitRows : kTableLandscapeRows;
        plan.firstPageRows = bit(0) ? base : base - kTableInstitutionRows;
        plan.rowsPerPage = TableRowsPerPage(in.portrait, in.tableRows);
        const int rest = std::max(0, in.tableRows - plan.firstPageRows);
        if (bit(1))
            pages.AddPages(PAGE_TABLE, 1 + PagesFor(rest, plan.rowsPerPage));
        if (bit(2))
            pages.Add(PAGE_STABILISATION);
        if (bit(3))
            AddPortraitOrHalves(pages, in.portrait, PAGE_SUMMARY, PAGE_SUMMARY_1, PAGE_SUMMARY_2);
        if (bit(4) && in.events)
            pages.Add(PAGE_EVENTS);
        if (bit(5) && in.calorimetry)
            AddPortraitOrHalves(pages, in.portrait, PAGE_CALORIMETRY, PAGE_CALORIMETRY_REST, PAGE_CALORIMETRY_EXERCISE);
        if (bit(6))
            pages.AddPages(PAGE_COMMENT, std::max(1, in.commentPages));
        if (bit(7) && in.phases) {
            AddPortraitOrHalves(pages, in.portrait, PAGE_CPET, PAGE_CPET_1, PAGE_CPET_2);
            pages.Add(PAGE_AT_PLOTS);
            pages.Add(PAGE_AT_VIEWS);
        }
        if (bit(8) && in.phases)
            pages.Add(PAGE_EXTRA_AT_PLOTS);
        if (bit(9))
            pages.Add(PAGE_CARDIAC_OUTPUT);
        break;
    }
    case 1:
        plan.rowsPerPage = TableRowsPerPage(in.portrait, in.tableRows);
        pages.AddPages(PAGE_TABLE, PagesFor(in.tableRows, plan.rowsPerPage));
        break;
    case 8:
    case 9:
        pages.Add(PAGE_CHARTS);
        break;
    default:
        pages.AddPages(PAGE_CHARTS, PagesFor(in.charts, perPage));
        break;
    }
}

int CVamberDoc::GetFooterLines(int width)
{
    if (width <= 400)
        return 1;
    return std::max(3, GetPrintOption());
}

int CVamberDoc::GetInstitutionHeight()
{
    const CVamberApp& app = theApp();
    const int names = int(!app.m_strInstName1.IsEmpty()) + int(!app.m_strInstName2.IsEmpty());
    return names == 0 ? 30 : 25 * names + 25 + 30;
}

CRect CVamberDoc::GetReportBody(int w, int h) { return CRect(0, kHeaderHeight, w, h - 10 * GetFooterLines(w) - 20); }

void CVamberDoc::BeginReport(CDC* pDC, CPrintInfo* pInfo, int mode)
{
    // A test may be printed while it records: the rows are read under the shared lock.
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    m_nReportMode = mode;
    const CVamberApp& app = theApp();
    ReportPlanInput in;
    in.mode = mode;
    in.portrait = pDC->GetDeviceCaps(VERTRES) > pDC->GetDeviceCaps(HORZRES);
    in.config = DWORD(app.m_nPrintConfiguration);
    in.chartsPerPage = app.m_nChartsPerPage;
    if (mode == 0)
        in.charts = CountReportCharts();
    else if (mode >= 2 && mode <= 7)
        in.charts = app.m_nPrintColor == 1 ? 1 : CountSelectorCurves(mode);
    CMSFlexGrid* grid = GetTableGrid();
    in.tableRows = grid ? CGridPrinter(grid).GetDataRowCount() : 0;
    in.events = m_pTestData && m_pTestData->GetMarkerCount() > 0;
    in.calorimetry = app.m_nCountCalorymetry == 1;
    in.phases = m_pPhaseData && (m_pPhaseData->GetProjectedCount() > 0 || m_pPhaseData->GetRealCount() > 0);

    // The comment runs over as many pages as its lines need; every page holds as many lines as
    // the smallest body of the run (page 1 also carries the institution lines).
    ReportPlan plan;
    PlanReport(in, plan);
    const int dpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    const CRect body = GetReportBody(pDC->GetDeviceCaps(HORZRES) * 100 / dpiX, pDC->GetDeviceCaps(VERTRES) * 100 / dpiY);
    const bool commentFirst = plan.pages.GetSize() > 0 && plan.pages[0] == PAGE_COMMENT;
    const int commentHeight = body.Height() - (commentFirst ? GetInstitutionHeight() : 0);
    m_nCommentLinesPerPage = std::max(1, (commentHeight - kCommentFirstLine - kCommentLineHeight) / kCommentLineStep + 1);
    const int lines = m_pTestData ? int(m_pTestData->m_textLines.GetSize()) : 0;
    in.commentPages = std::max(1, PagesFor(lines, m_nCommentLinesPerPage));
    PlanReport(in, plan);

    m_pageKinds.Copy(plan.pages);
    m_nTableRowsPerPage = plan.rowsPerPage;
    m_nTableFirstPageRows = plan.firstPageRows;
    pInfo->SetMaxPage(UINT(m_pageKinds.GetSize()));
}

void CVamberDoc::PrintReportPage(CDC* pDC, CPrintInfo* pInfo, int mode)
{
    // A test may be printed while it records: a page is printed from the rows as they stand.
    ASSERT_INTERFACE_THREAD();
    CSingleLock lock(&theApp().m_csShared, TRUE);
    const int p = std::max(1, int(pInfo->m_nCurPage));
    PrintHeader(pDC, pInfo);
    if (p > m_pageKinds.GetSize())
        return;
    const int chartsPerPage = std::clamp(int(theApp().m_nChartsPerPage), 1, 4);
    if (mode == 1) {
        PrintTablePage(pDC, pInfo, mode);
        return;
    }
    if (mode != 0) {
        // The one chart's report: modes 8 and 9 fill only the first slot of their page.
        const int slotCount = mode == 8 || mode == 9 ? 1 : chartsPerPage;
        m_rectReportBody = pInfo->m_rectDraw;
        PrintChartSlots(pDC, pInfo, p, mode, slotCount);
        m_rectReportBody.SetRectEmpty();
        return;
    }
    if (p == 1)
        PrintInstitution(pDC, pInfo);
    m_rectReportBody = pInfo->m_rectDraw;
    switch (m_pageKinds[p - 1]) {
    case PAGE_CHARTS:
        PrintChartSlots(pDC, pInfo, m_pageKinds.GetPageInRun(p - 1), 6, chartsPerPage);
        break;
    case PAGE_TABLE:
        PrintTablePage(pDC, pInfo, mode);
        break;
    case PAGE_STABILISATION:
        PrintStabilisationPage(pDC, pInfo);
        break;
    case PAGE_EVENTS:
        PrintEvents(pDC, pInfo);
        break;
    case PAGE_CALORIMETRY:
        PrintCalorimetry(pDC, pInfo, 3);
        break;
    case PAGE_CALORIMETRY_REST:
        PrintCalorimetry(pDC, pInfo, 1);
        break;
    case PAGE_CALORIMETRY_EXERCISE:
        PrintCalorimetry(pDC, pInfo, 2);
        break;
    case PAGE_COMMENT:
        PrintComment(pDC, pInfo);
        break;
    case PAGE_SUMMARY:
        PrintSummaryTables(pDC, pInfo, 3);
        break;
    case PAGE_SUMMARY_1:
        PrintSummaryTables(pDC, pInfo, 1);
        break;
    case PAGE_SUMMARY_2:
        PrintSummaryTables(pDC, pInfo, 2);
        break;
    case PAGE_CPET:
        PrintCpetReport(pDC, pInfo, 3);
        break;
    case PAGE_CPET_1:
        PrintCpetReport(pDC, pInfo, 1);
        break;
    case PAGE_CPET_2:
        PrintCpetReport(pDC, pInfo, 2);
        break;
    case PAGE_AT_PLOTS:
        PrintAtPlotPage(pDC, pInfo);
        break;
    case PAGE_AT_VIEWS:
        PrintAtViews(pDC, pInfo);
        break;
    case PAGE_EXTRA_AT_PLOTS:
        PrintExtraAtPlotPage(pDC, pInfo);
        break;
    case PAGE_CARDIAC_OUTPUT:
        PrintCardiacOutputPage(pDC, pInfo);
        break;
    default:
        break;
    }
    m_rectReportBody.SetRectEmpty();
}

void CVamberDoc::PrintTablePage(CDC* pDC, CPrintInfo* pInfo, int mode)
{
    CMSFlexGrid* grid = GetTableGrid();
    if (!grid)
        return;
    CGridPrinter printer(grid);
    const CRect& body = pInfo->m_rectDraw;
    const int width = printer.GetTableWidth(0);
    if (width > body.Width() - 60) {
        CReportFonts fonts;
        if (!fonts.Add(0, FW_NORMAL))
            return;
        CFont* previous = pDC->SelectObject(&fonts[0]);
        const UINT align = pDC->SetTextAlign(TA_LEFT | TA_TOP);
        pDC->TextOut(body.left + 30, body.top, CReportFonts::Text(IDS_REPORT_TABLE_TOO_WIDE));
        pDC->SetTextAlign(align);
        pDC->SelectObject(previous);
        return;
    }

    const int p = std::max(1, int(pInfo->m_nCurPage));
    int first, count;
    if (mode == 0) {
        const int j = m_pageKinds.GetPageInRun(p - 1);
        first = j == 1 ? 0 : m_nTableFirstPageRows + (j - 2) * m_nTableRowsPerPage;
        count = j == 1 ? m_nTableFirstPageRows : m_nTableRowsPerPage;
    } else {
        first = (p - 1) * m_nTableRowsPerPage;
        count = m_nTableRowsPerPage;
    }
    const int last = std::min(first + count, printer.GetDataRowCount()) - 1;
    if (last < first)
        return;

    const CFullBreathMap& map = *m_pFullBreathMap;
    const int interval = map.GetInterval();
    printer.m_b3DHeader = 0;
    printer.m_nLineEvery = interval == 60 || interval == 120 ? 5 : 2;
    printer.SetFirstRow(first);
    printer.SetLastRow(last);
    printer.SetListedRows(&map.m_dwRemovedBreaths);
    // The grid rows of the thresholds: two fixed header rows above the result rows.
    for (CView* view : GetViews()) {
        if (auto* table = dynamic_cast<CResultsTable*>(view)) {
            int atRow, rcpRow, aetRow;
            table->GetThresholdRows(atRow, rcpRow, aetRow);
            if (map.m_dwAT)
                printer.m_nAtRow = atRow + CResultsTable::HeaderRows;
            if (map.m_dwRCP)
                printer.m_nRcpRow = rcpRow + CResultsTable::HeaderRows;
            if (map.m_dwAeT)
                printer.m_nAetRow = aetRow + CResultsTable::HeaderRows;
        }
    }
    printer.m_bPlainListedRows = interval;

    const CPoint origin = pDC->GetWindowOrg();
    pDC->SetWindowOrg(origin.x - (body.left + (body.Width() - width) / 2), origin.y - body.top);
    printer.PrintRows(pDC);
    pDC->SetWindowOrg(origin);
}
