// The calorimetry page of the report: the energy expenditure at rest against the predicted BMR and
// in the constant-load phase against rest, each as an averaged measurement row above a table in
// kcal and kJ, or the reason why it was not computed.
#include "documents/VamberDoc.h"

#include "../../resources/Vamber/resource.h"
#include "documents/ReportFonts.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"
#include "reports/GridPrinter.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"

#include <algorithm>

namespace {

// Turns the kcal columns into the kJ ones: 1.50 kcal/min prints as 6.28 kJ/min.
constexpr double kJoulesPerCalorie = 4.186;
constexpr int kLeft = 30;

// The strings of one section (resting or exercise).
struct EnergySection {
    UINT heading;
    UINT rowTooWide;
    UINT header;
    UINT rows;
    UINT kcalUnits;
    UINT kJUnits;
    UINT notComputed;
    UINT reasons;
    // True for the resting section alone: it adds the BMR author line below the table and blanks
    // the BMR columns when the rates are O2 uptakes.
    bool footnote;
};

// The initialisers follow the field order of EnergySection. Eight of the fields are plain UINTs,
// so two swapped IDs would still compile and print the wrong text.
constexpr EnergySection kRest{IDS_REPORT_REST_CALORIMETRY, IDS_REPORT_REST_ROW_TOO_WIDE, IDS_ENERGY_REST_HEADER,
                              IDS_ENERGY_REST_ROWS, IDS_ENERGY_REST_KCAL_UNITS, IDS_ENERGY_REST_KJ_UNITS,
                              IDS_ENERGY_NOT_COMPUTED, IDS_ENERGY_REASONS, true};
constexpr EnergySection kExercise{IDS_REPORT_EXERCISE_CALORIMETRY, IDS_REPORT_EXERCISE_ROW_TOO_WIDE,
                                  IDS_ENERGY_EXERCISE_HEADER, IDS_ENERGY_EXERCISE_ROWS,
                                  IDS_ENERGY_EXERCISE_KCAL_UNITS, IDS_ENERGY_EXERCISE_KJ_UNITS,
                                  IDS_ENERGY_EXERCISE_NOT_COMPUTED, IDS_ENERGY_EXERCISE_REASONS, false};

CString Number(double value, const char* format) { return CReportFonts::Value(format, value); }

// One section at y; the y below it.
int PrintEnergySection(CVamberDoc& doc, CDC* pDC, CReportFonts& fonts, const CRect& rect, int y,
                       const EnergySection& section, int status, double e1, double e2, const double* means)
{
    // The indices rely on the order in which PrintCalorimetry adds the fonts.
    CFont &heading = fonts[0], &bold = fonts[1], &normal = fonts[2];
    pDC->SelectObject(&heading);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(kLeft, y, CReportFonts::Text(section.heading));
    y += 50;
    // Only status 1 means that the energy was computed; any other value ends the section after the
    // message and its reason.
    if (status != 1) {
        pDC->SelectObject(&normal);
        pDC->TextOut(rect.left + kLeft, y, CReportFonts::Text(section.notComputed));
        // Codes -1 to -4 pick reasons 0 to 3, so -3 gives item 2. A code outside that range prints
        // an empty reason line instead of indexing past the list.
        const CString reason = status <= -1 && status >= -4 ? CReportFonts::ListItem(section.reasons, -status - 1) : CString();
        pDC->TextOut(rect.left + kLeft, y + 20, reason);
        return y + 20;
    }

    // The averaged row under the table's header; the grid printer reads one value per catalogue
    // parameter, and the averaged rows hold none for the last one.
    CMSFlexGrid* grid = doc.GetTableGrid();
    if (grid) {
        CGridPrinter printer(grid);
        // The 60 units are a margin of 30 on each side. A row that is too wide is replaced by a
        // message, but the energy table below is still printed.
        if (printer.GetTableWidth(0) > rect.Width() - 60) {
            pDC->SelectObject(&normal);
            pDC->TextOut(rect.left + kLeft, y, CReportFonts::Text(section.rowTooWide));
        } else {
            double values[CGridPrinter::ValueCount];
            // The buffer starts uninitialised, so the entries behind the copied means must be
            // filled before the printer reads them.
            std::copy(means, means + CVamberDoc::PhaseMeanCount, values);
            std::fill(values + CVamberDoc::PhaseMeanCount, values + CGridPrinter::ValueCount, NO_VALUE);
            printer.PrintValuesRowWithTimes(pDC, values, kLeft, y);
        }
    }

    // Three blocks of nine, indexed by table row r: v[r] and v[9 + r] are the two energies, which
    // are converted to kJ below, and v[18 + r] is printed unscaled in both halves.
    double v[27];
    doc.ComputeEnergyTable(e1, e2, v);
    // By the minute-ventilation method the rates are O2 uptakes in L/min: there are no kJ, and
    // the resting table's BMR (kcal) cannot stand beside them.
    const bool oxygen = doc.m_nEnergyUnit == CVamberDoc::ENERGY_O2_L_PER_MIN;
    const int W = rect.Width();
    // Nine columns share the width inside the margins. With W = 780, cw is 80: text starts at 35,
    // 100, 195 and so on, column 1 being pulled 15 to the left to give the units more room. The
    // tenth entry only closes the grid, at G[9] = 750, which is W - 30.
    const int cw = (W - 60) / 9;
    int X[10], G[10];
    for (int c = 0; c < 10; ++c) {
        X[c] = c == 0 ? 35 : c == 1 ? 20 + cw : 35 + c * cw;
        G[c] = X[c] - 5;
    }
    pDC->SelectObject(&bold);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    for (int c = 0; c < 9; ++c)
        pDC->TextOut(X[c], y + 110, CReportFonts::ListItem(section.header, c));
    for (int r = 0; r < 9; ++r) {
        const int top = y + 125 + 15 * r;
        pDC->SelectObject(&bold);
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
        pDC->TextOut(X[0], top, CReportFonts::ListItem(section.rows, r));
        pDC->SelectObject(&normal);
        pDC->TextOut(X[1], top, CReportFonts::ListItem(oxygen ? IDS_ENERGY_O2_UNITS : section.kcalUnits, r));
        pDC->TextOut(X[5], top, CReportFonts::ListItem(section.kJUnits, r));
        // Only the resting table compares with the BMR; the exercise table compares two rates of
        // the same unit and keeps its columns.
        const bool noBmr = oxygen && section.footnote;
        // Three kcal cells, then three kJ cells. NO_VALUE is tested before the multiplication,
        // because a scaled marker would no longer equal NO_VALUE and would be printed as a number.
        const CString cells[6] = {
            Number(v[r], "%.2f"),
            Number(noBmr ? NO_VALUE : v[9 + r], "%.2f"),
            Number(noBmr ? NO_VALUE : v[18 + r], "%.0f"),
            Number(oxygen || v[r] == NO_VALUE ? NO_VALUE : kJoulesPerCalorie * v[r], "%.2f"),
            Number(oxygen || v[9 + r] == NO_VALUE ? NO_VALUE : kJoulesPerCalorie * v[9 + r], "%.2f"),
            Number(oxygen ? NO_VALUE : v[18 + r], "%.0f"),
        };
        // Each entry is the grid line at the right of its cell, and the number ends 5 units before
        // it. Columns 1 and 5 are skipped because they hold the units.
        static constexpr int Columns[6] = {3, 4, 5, 7, 8, 9};
        pDC->SetTextAlign(TA_RIGHT | TA_TOP);
        for (int i = 0; i < 6; ++i)
            pDC->TextOut(G[Columns[i]] - 5, top, cells[i]);
    }

    const int firstLine = y + 109, lastLine = y + 109 + 150;
    CPen thin(PS_SOLID, 1, RGB(0, 0, 0)), thick(PS_SOLID, 4, RGB(0, 0, 0));
    CPen* previousPen = pDC->SelectObject(&thin);
    for (int k = 0; k <= 10; ++k) {
        pDC->MoveTo(G[0], firstLine + 15 * k);
        pDC->LineTo(G[9], firstLine + 15 * k);
    }
    for (int c = 0; c < 10; ++c) {
        pDC->MoveTo(G[c], firstLine);
        pDC->LineTo(G[c], lastLine);
    }
    // The thick line parts the kcal half from the kJ half.
    pDC->SelectObject(&thick);
    pDC->MoveTo(G[5], firstLine);
    pDC->LineTo(G[5], lastLine);
    // The pens are locals, so the old one must be selected again before they are destroyed.
    pDC->SelectObject(previousPen);

    if (!section.footnote)
        return lastLine;
    const int f = lastLine + 20;
    // Authors are numbered from 1, list items from 0.
    const int author = theApp().m_nBMRAuthor;
    pDC->SelectObject(&bold);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(kLeft, f, CReportFonts::Text(IDS_ENERGY_BMR_AUTHOR) + CReportFonts::ListItem(IDS_ENERGY_BMR_AUTHORS, author - 1));
    return f + 20;
}

} // namespace

void CVamberDoc::PrintCalorimetry(CDC* pDC, CPrintInfo* pInfo, int part)
{
    const CRect& rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    // The order fixes the indices that PrintEnergySection reads: heading, bold, normal. If a font
    // fails, the function returns before it has changed the device context.
    if (!fonts.Add(25, FW_BOLD) || !fonts.Add(15, FW_BOLD) || !fonts.Add(15, FW_NORMAL))
        return;
    CFont* previous = pDC->SelectObject(&fonts[0]);
    const UINT align = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    const bool indirect = m_pTestData && m_pTestData->m_dwIndirectCalorimetry == 1;
    pDC->TextOut(kLeft, rect.top,
                 CReportFonts::Text(indirect ? IDS_REPORT_INDIRECT_METHOD : IDS_REPORT_VENTILATION_METHOD));
    int y = rect.top + 50;
    // Bit 1 selects the resting section and bit 2 the exercise section; PrintReportPage passes 3
    // for both on a portrait page.
    if (part & 1) {
        // kcal per day to kcal per minute
        const double bmr = GetBMR(theApp().m_nBMRAuthor);
        // A BMR of 1728 kcal a day gives 1.2 a minute. A BMR of zero or less counts as unknown.
        const double e2 = bmr > 0 ? bmr / 1440 : NO_VALUE;
        y = PrintEnergySection(*this, pDC, fonts, rect, y, kRest, m_nRestEnergyResult, m_dRestEnergy, e2,
                               m_adRestPhaseMeans);
    }
    if (part == 3)
        y += 50;
    // Here the measured resting energy is the reference, where the resting section takes the BMR.
    if (part & 2)
        PrintEnergySection(*this, pDC, fonts, rect, y, kExercise, m_nExerciseEnergyResult, m_dExerciseEnergy,
                           m_dRestEnergy, m_adExercisePhaseMeans);
    pDC->SetTextAlign(align);
    pDC->SelectObject(previous);
}
