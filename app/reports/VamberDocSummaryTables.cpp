// The summary tables of the printed test report: the results table's rows at rest, at the highest
// O2 uptake, at the AT and at the RCP; the oxygen-debt balance and the O2 kinetics; the load over
// the test and the name of the phase programme.
#include "documents/VamberDoc.h"

#include "documents/ReportFonts.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParam.h"
#include "measure/phases/PhaseData.h"
#include "measure/rows/Record.h"
#include "reports/GridPrinter.h"
#include "documents/ResultsTable.h"

#include "../../resources/Vamber/resource.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int L = 20;
constexpr int Margin = 30;
// What a printed excerpt of the table takes, whatever its real height.
constexpr int TableAdvance = 60;

struct Fonts {
    CFont& body;
    CFont& label;
    CFont& symbol;
    CFont& section;
};

// One excerpt of the results table: its caption, then 'print' of the table at (Margin, y), or
// 'tooWide' when the table does not fit between the margins, or 'missing' (when given) when there
// is nothing to print. The running position moves on only under a printed table.
template <class Print>
int PrintExcerpt(CDC* pDC, const Fonts& f, const CRect& rect, int y, UINT caption, UINT tooWide, UINT missing,
                 CGridPrinter& printer, Print print)
{
    pDC->SelectObject(&f.section);
    pDC->TextOut(Margin, y, CReportFonts::Text(caption));
    y += 2 * L;
    pDC->SelectObject(&f.label);
    if (printer.GetTableWidth(0) > rect.Width() - 2 * Margin) {
        pDC->TextOut(rect.left + Margin, y, CReportFonts::Text(tooWide));
        return y;
    }
    if (!print(y)) {
        pDC->TextOut(rect.left + Margin, y, CReportFonts::Text(missing));
        return y;
    }
    return y + TableAdvance;
}

// One oxygen-debt equation on the name line y: names and operators from two lists, the values
// under the names on the line y + d. The column positions are spaced by the width of one sample
// name; the x after the last name's column.
int PrintEquation(CDC* pDC, const Fonts& f, int y, UINT names, UINT signs, int sampleName,
                  std::initializer_list<double> values)
{
    constexpr int d = L * 4 / 5;
    const int blanks = pDC->GetTextExtent("  ").cx;
    const int nameStep = pDC->GetTextExtent(CReportFonts::ListItem(names, sampleName)).cx + blanks;
    const int signStep = pDC->GetTextExtent(CReportFonts::ListItem(signs, 0)).cx + blanks;
    int x[7];
    x[0] = Margin;
    for (int k = 1; k <= 6; ++k)
        x[k] = x[k - 1] + (k % 2 ? nameStep : signStep);
    const int count = int(values.size());
    for (int i = 0; i < count; ++i)
        pDC->TextOut(x[2 * i], y, CReportFonts::ListItem(names, i));
    for (int i = 0; i + 1 < count; ++i) {
        const CString sign = CReportFonts::ListItem(signs, i);
        pDC->TextOut(x[2 * i + 1], y, sign);
        pDC->TextOut(x[2 * i + 1], y + d, sign);
    }
    pDC->SelectObject(&f.body);
    int i = 0;
    for (double v : values)
        pDC->TextOut(x[2 * i++], y + d, CReportFonts::Value("%.2f", v));
    pDC->SelectObject(&f.label);
    return x[6];
}

} // namespace

void CVamberDoc::GetTableThresholdRows(int& atRow, int& rcpRow) const
{
    atRow = rcpRow = -1;
    for (CView* view : GetViews())
        if (auto* table = dynamic_cast<CResultsTable*>(view)) {
            int aetRow;
            table->GetThresholdRows(atRow, rcpRow, aetRow);
        }
}

void CVamberDoc::PrintSummaryTables(CDC* pDC, CPrintInfo* pInfo, int part)
{
    const CRect rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    const bool made = fonts.Add(15, FW_NORMAL) && fonts.Add(15, FW_BOLD) && fonts.Add(23, FW_BOLD);
    fonts.Add("Symbol", 15, FW_BOLD);
    if (!made || !m_pFullBreathMap) {
        pInfo->m_rectDraw.top = rect.top + 30;
        return;
    }
    const Fonts f{fonts[0], fonts[1], fonts[3], fonts[2]};
    int y = rect.top - 15;
    CFont* previous = pDC->SelectObject(&f.section);
    const int x0 = Margin;
    const int x1 = Margin + pDC->GetTextExtent(CReportFonts::Text(IDS_SUMMARY_SPIROMETRY)).cx + 6 * pDC->GetTextExtent(" ").cx;
    const CFullBreathMap& map = *m_pFullBreathMap;

    if (part & 1) {
        CGridPrinter rest(GetTableGrid());
        CGridPrinter rows(GetTableGrid());
        // Without rest rows the means are not zeros: each cell prints as not measured.
        double means[ONLINE_PARAM_COUNT] = {};
        if (GetRestMeans(means, ONLINE_PARAM_COUNT) == 0)
            std::fill(std::begin(means), std::end(means), NO_VALUE);
        y = PrintExcerpt(pDC, f, rect, y, IDS_SUMMARY_REST, IDS_SUMMARY_TOO_WIDE, 0, rest, [&](int at) {
            rest.PrintValuesRow(pDC, means, Margin, at);
            return true;
        });
        // A moment whose row the table does not hold (a test without exercise rows has no highest
        // uptake) prints its row of values, or of "----" under the table's headings.
        const auto row = [&](int gridRow, const CRecord* record, int at) {
            if (rows.PrintGridRow(pDC, gridRow, Margin, at))
                return;
            double values[ONLINE_PARAM_COUNT];
            for (int p = 0; p < ONLINE_PARAM_COUNT; ++p)
                values[p] = record ? record->GetParamValue(p) : NO_VALUE;
            rows.PrintValuesRow(pDC, values, Margin, at);
        };
        // Grid rows 0 and 1 are the table's headings: result row r is grid row r + 2.
        const int maxRow = FindExerciseMaxRow(P_VO2);
        y = PrintExcerpt(pDC, f, rect, y + L, IDS_SUMMARY_VO2MAX, IDS_SUMMARY_TOO_WIDE, 0, rows, [&](int at) {
            row(maxRow < 0 ? -1 : maxRow + 2, maxRow < 0 ? nullptr : map.GetRecord(maxRow), at);
            return true;
        });
        int atRow = -1, rcpRow = -1;
        GetTableThresholdRows(atRow, rcpRow);
        const auto threshold = [&](DWORD set, int tableRow, const CRecord* mark) {
            return [&, set, tableRow, mark](int at) {
                if (!set)
                    return false;
                row(tableRow < 0 ? -1 : tableRow + 2, mark, at);
                return true;
            };
        };
        y = PrintExcerpt(pDC, f, rect, y + L, IDS_SUMMARY_AT, IDS_SUMMARY_AT_TOO_WIDE, IDS_SUMMARY_NO_AT, rows,
                         threshold(map.m_dwAT, atRow, &map.GetATRecord()));
        y = PrintExcerpt(pDC, f, rect, y + L, IDS_SUMMARY_RCP, IDS_SUMMARY_RCP_TOO_WIDE, IDS_SUMMARY_NO_RCP, rows,
                         threshold(map.m_dwRCP, rcpRow, &map.GetRCPRecord()));
    }

    if (part & 2) {
        y += 2 * L;
        const OxygenDebtSums& od = m_oxygenDebt;
        if (od.veL == NO_VALUE || od.veR == NO_VALUE || od.vo2L == NO_VALUE || od.vo2R == NO_VALUE) {
            pDC->TextOut(Margin, y, CReportFonts::Text(IDS_SUMMARY_NO_OXYGEN_DEBT));
            pDC->TextOut(Margin, y + L, CReportFonts::Text(IDS_SUMMARY_NO_OXYGEN_DEBT_2));
            y += 2 * L;
        } else {
            pDC->SelectObject(&f.section);
            pDC->TextOut(x0, y, CReportFonts::Text(IDS_SUMMARY_OXYGEN_DEBT));
            y += 2 * L;
            pDC->SelectObject(&f.label);
            const int y1 = y;
            PrintEquation(pDC, f, y, IDS_SUMMARY_VO2_TOTAL_NAMES, IDS_SUMMARY_VO2_TOTAL_SIGNS, 0,
                          {od.vo2T, od.vo2B, od.vo2L, od.vo2R});
            y += 2 * L;
            PrintEquation(pDC, f, y, IDS_SUMMARY_VO2_DEFICIT_NAMES, IDS_SUMMARY_VO2_DEFICIT_SIGNS, 1,
                          {od.vo2A, od.vo2OD, od.vo2R});
            y += 2 * L;
            const int x6 = PrintEquation(pDC, f, y, IDS_SUMMARY_VE_TOTAL_NAMES, IDS_SUMMARY_VE_TOTAL_SIGNS, 0,
                                         {od.veT, od.veB, od.veL, od.veR});
            y += 2 * L;

            // The kinetics beside the equations: half the peak uptake, the time to it in the
            // recovery, and the 63 % time constant, whose label carries tau and Delta.
            const CString half = CReportFonts::ListItem(IDS_SUMMARY_KINETICS, 0);
            const int blanks = pDC->GetTextExtent("  ").cx;
            const int xk = x6 + 10 * blanks + pDC->GetTextExtent(half).cx;
            const int xv = xk + pDC->GetTextExtent(half).cx;
            pDC->TextOut(xk, y1, half);
            pDC->TextOut(xk, y1 + L, CReportFonts::ListItem(IDS_SUMMARY_KINETICS, 1));
            // tau before "63%" and Delta before "VO2": the Symbol face draws 't' and 'D' as
            // them. Delta stands where the blanks before "VO2" end, as wide as it is.
            CString percent, label;
            percent.Format("%s   ", "63%");
            label = percent + "VO2[s] = ";
            const int xLabel = xk + blanks;
            const int xVO2 = xLabel + pDC->GetTextExtent(percent).cx;
            // The two texts overlap: neither may paint its background over the other.
            const int previousMode = pDC->SetBkMode(TRANSPARENT);
            pDC->TextOut(xLabel, y1 + 2 * L, label);
            pDC->SelectObject(&f.symbol);
            pDC->TextOut(xk, y1 + 2 * L, CString('t', 1));
            pDC->TextOut(xVO2 - pDC->GetTextExtent("D").cx, y1 + 2 * L, CString('D', 1));
            pDC->SelectObject(&f.label);
            pDC->SetBkMode(previousMode);
            pDC->SelectObject(&f.body);
            pDC->TextOut(xv, y1, CReportFonts::Positive("%.2f", m_dLastStageVO2 / 2));
            CString seconds = CReportFonts::Missing;
            if (m_nVO2HalfTime > 0)
                seconds.Format("%d", m_nVO2HalfTime);
            pDC->TextOut(xv, y1 + L, seconds);
            seconds = CReportFonts::Missing;
            if (m_nVO2TimeConstant >= 0)
                seconds.Format("%d", m_nVO2TimeConstant);
            pDC->TextOut(xv, y1 + 2 * L, seconds);
        }

        y += L;
        pDC->SelectObject(&f.section);
        pDC->TextOut(x0, y, CReportFonts::Text(IDS_SUMMARY_PHASES));
        y += 2 * L;
        PrintLoadChart(pDC, Margin, y, rect.Width() - 2 * Margin, 150);
        y += 200;
        pDC->SelectObject(&f.label);
        const CString caption = CReportFonts::Text(IDS_SUMMARY_PROGRAM_NAME);
        pDC->TextOut(x0, y, caption);
        // The name stands at x1 unless the caption reaches past it.
        const int xName = std::max(x1, int(x0 + pDC->GetTextExtent(caption + " ").cx));
        pDC->SelectObject(&f.body);
        const CString name = m_pPhaseData ? m_pPhaseData->GetProgramName() : CString();
        pDC->TextOut(xName, y, name.IsEmpty() ? CReportFonts::Text(IDS_SUMMARY_NO_PROGRAM_NAME) : name);
    }

    pDC->SelectObject(previous);
    pInfo->m_rectDraw.top = y + 30;
}
