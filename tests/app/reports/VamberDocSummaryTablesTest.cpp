// The summary tables page of a generated test: the rows of the results table at rest, at the
// highest O2 uptake, at the AT and at the RCP, or their messages; the oxygen-debt equations and the
// O2 kinetics with tau and Delta; the phase programme's name; portrait and landscape.
#include "ReportPageFixture.h"

#include "measure/rows/OnLineParamSet.h"
#include "reports/GridPrinter.h"

#include "../../../resources/Vamber/resource.h"
#include "ui/MSFlexGrid.h"

#include <cmath>
#include <cstdlib>

namespace {

class SummaryTablesTest : public ReportPageFixture {
protected:
    std::vector<PrintedText> Print(int part, bool portrait = true, int* newTop = nullptr)
    {
        return Record([&](CDC& dc, CPrintInfo& info) { doc->PrintSummaryTables(&dc, &info, part); }, portrait, 130, newTop);
    }
    // The y of the first printed text that is the grid's cell (row, 0), at or below 'from'.
    static int RowPrintedAt(const std::vector<PrintedText>& texts, const CString& cell, int from)
    {
        for (const PrintedText& t : texts)
            if (t.text == cell && t.y >= from)
                return t.y;
        return -1;
    }
};

} // namespace

TEST_F(SummaryTablesTest, PortraitPageWithTheExcerptsTheOxygenDebtAndTheProgramme)
{
    Generate();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwAT);
    ASSERT_TRUE(table);
    CGridPrinter printer(doc->GetTableGrid());
    ASSERT_LE(printer.GetTableWidth(0), 827 - 60) << "the table fits the page";
    doc->m_dLastStageVO2 = 2.5;
    doc->m_nVO2HalfTime = 0;
    doc->m_nVO2TimeConstant = 0;
    int top = 0;
    const std::vector<PrintedText> texts = Print(3, true, &top);

    const PrintedText rest = Find(texts, Text(IDS_SUMMARY_REST));
    EXPECT_EQ(30, rest.x);
    EXPECT_EQ(115, rest.y);
    EXPECT_EQ(CString("Font 23 700 0 0 Times New Roman"), rest.font);
    // Each printed table advances by 60 whatever its height, each caption by 2L, and a line between.
    EXPECT_EQ(115 + 40 + 60 + 20, Find(texts, Text(IDS_SUMMARY_VO2MAX)).y);
    const int atCaption = Find(texts, Text(IDS_SUMMARY_AT)).y;
    EXPECT_EQ(235 + 40 + 60 + 20, atCaption);
    // The AT excerpt is the table's AT row (grid row + 2 below the two heading rows).
    CMSFlexGrid& grid = *doc->GetTableGrid();
    const CString atTime = grid.GetTextMatrix(table->m_nAtRow + 2, 0);
    const int atRowY = RowPrintedAt(texts, atTime, atCaption + 40);
    EXPECT_GE(atRowY, atCaption + 40);
    EXPECT_LT(atRowY, atCaption + 100);
    const int maxRow = doc->FindExerciseMaxRow(CVamberDoc::P_VO2);
    EXPECT_GE(RowPrintedAt(texts, grid.GetTextMatrix(maxRow + 2, 0), 275), 275);
    const int rcpCaption = Find(texts, Text(IDS_SUMMARY_RCP)).y;
    EXPECT_EQ(atCaption + 40 + 60 + 20, rcpCaption);
    int y = rcpCaption + 40;
    if (doc->m_pFullBreathMap->m_dwRCP)
        y += 60;
    else
        EXPECT_EQ(y, Find(texts, Text(IDS_SUMMARY_NO_RCP)).y);

    // The oxygen debt two lines lower, its equations each on a name and a value line.
    y += 40;
    EXPECT_EQ(y, Find(texts, Text(IDS_SUMMARY_OXYGEN_DEBT)).y);
    const int y1 = y + 40;
    const PrintedText total = Find(texts, "VO2.T.SUM[L]");
    EXPECT_EQ(30, total.x);
    EXPECT_EQ(y1, total.y);
    CString value;
    value.Format("%.2f", doc->m_oxygenDebt.vo2T);
    EXPECT_EQ(value, At(texts, 30, y1 + 16));
    EXPECT_EQ(y1 + 40, Find(texts, "VO2.A.SUM[L]").y);
    EXPECT_EQ(y1 + 80, Find(texts, "VE.T.SUM[L]").y);
    // The kinetics beside them: half of the peak uptake, no half time, a time constant of 0.
    const PrintedText half = Find(texts, "50%VO2peak [L] = ");
    EXPECT_EQ(y1, half.y);
    std::vector<CString> values;
    for (const PrintedText& t : texts)
        if (t.x > half.x && t.y >= y1 && t.y <= y1 + 40 && t.font.Find(" 400 ") > 0)
            values.push_back(t.text);
    EXPECT_EQ((std::vector<CString>{"1.25", "----", "0"}), values);
    // tau at the labels' x, Delta ending where "VO2" begins, both in the Symbol face.
    const PrintedText tau = Find(texts, "t"), delta = Find(texts, "D"), label = Find(texts, "63%   VO2[s] = ");
    EXPECT_EQ(half.x, tau.x);
    EXPECT_EQ(y1 + 40, tau.y);
    EXPECT_EQ(y1 + 40, delta.y);
    EXPECT_NE(-1, tau.font.Find("Symbol"));
    EXPECT_NE(-1, delta.font.Find("Symbol"));
    EXPECT_LT(label.x, delta.x);

    // The phases' caption, the load chart's box of 150 and the programme's name 200 lower.
    const int phases = y1 + 120 + 20;
    EXPECT_EQ(phases, Find(texts, Text(IDS_SUMMARY_PHASES)).y);
    EXPECT_EQ(phases + 240, Find(texts, Text(IDS_SUMMARY_PROGRAM_NAME)).y);
    const PrintedText name = Find(texts, "Ramp 25 W/min");
    EXPECT_EQ(phases + 240, name.y);
    EXPECT_GT(name.x, 30);
    EXPECT_EQ(phases + 240 + 30, top);
}

// The kinetics line of tau prints the time constant the evaluation found in a step test's rows.
TEST_F(SummaryTablesTest, TheKineticsPrintTheEvaluatedTimeConstant)
{
    doc->m_pPhaseData->SetProjectedPhases(StepTestPhases());
    AddGeneratedBreaths(*doc->m_pFullBreathMap, StepTestBreaths(45));
    doc->ComputeOxygenDebt();
    ASSERT_GE(doc->m_nVO2TimeConstant, 0);
    CString expected;
    expected.Format("%d", doc->m_nVO2TimeConstant);
    const std::vector<PrintedText> texts = Print(3);
    const PrintedText label = Find(texts, "63%   VO2[s] = ");
    std::vector<CString> values;
    for (const PrintedText& t : texts)
        if (t.y == label.y && t.x > label.x && t.font.Find(" 400 ") > 0)
            values.push_back(t.text);
    EXPECT_EQ(std::vector<CString>{expected}, values);
}

TEST_F(SummaryTablesTest, LandscapeHalvesKeepThePortraitXPositions)
{
    Generate();
    const std::vector<PrintedText> portrait = Print(3);
    const std::vector<PrintedText> first = Print(1, false);
    const std::vector<PrintedText> second = Print(2, false);
    EXPECT_TRUE(Has(first, Text(IDS_SUMMARY_REST)));
    EXPECT_FALSE(Has(first, Text(IDS_SUMMARY_PHASES)));
    EXPECT_FALSE(Has(second, Text(IDS_SUMMARY_REST)));
    // The second half starts two lines under the body's top - 15.
    EXPECT_EQ(115 + 40, Find(second, Text(IDS_SUMMARY_OXYGEN_DEBT)).y);
    for (const CString& text : {Text(IDS_SUMMARY_PROGRAM_NAME), CString("Ramp 25 W/min"), CString("VE.R.SUM[L]")})
        EXPECT_EQ(Find(portrait, text).x, Find(second, text).x) << text.GetString();
}

TEST_F(SummaryTablesTest, MessagesInPlaceOfTablesDoNotAdvance)
{
    Generate(false);
    table->m_pParams->SetSelectionString(CString('1', ONLINE_PARAM_COUNT));
    table->RebuildTable();
    doc->m_oxygenDebt.veL = NO_VALUE;
    const std::vector<PrintedText> texts = Print(3);
    const CString tooWide = Text(IDS_SUMMARY_TOO_WIDE);
    EXPECT_EQ(CString(tooWide), At(texts, 30, 155));
    EXPECT_EQ(175, Find(texts, Text(IDS_SUMMARY_VO2MAX)).y);
    EXPECT_EQ(CString(tooWide), At(texts, 30, 215));
    // Too wide comes before whether the threshold was found.
    EXPECT_EQ(Text(IDS_SUMMARY_AT_TOO_WIDE), At(texts, 30, 275));
    EXPECT_EQ(Text(IDS_SUMMARY_RCP_TOO_WIDE), At(texts, 30, 335));
    EXPECT_FALSE(Has(texts, Text(IDS_SUMMARY_NO_AT)));
    // The oxygen debt not computed: two lines in place of the equations and the kinetics.
    EXPECT_EQ(Text(IDS_SUMMARY_NO_OXYGEN_DEBT), At(texts, 30, 375));
    EXPECT_EQ(Text(IDS_SUMMARY_NO_OXYGEN_DEBT_2), At(texts, 30, 395));
    EXPECT_FALSE(Has(texts, "VO2.T.SUM[L]"));
    EXPECT_EQ(375 + 40 + 20, Find(texts, Text(IDS_SUMMARY_PHASES)).y);

    // With a table that fits and no thresholds: the messages of the missing ones.
    table->m_pParams->SetSelectionString(App().m_strViewableParams);
    table->RebuildTable();
    const std::vector<PrintedText> fits = Print(1);
    EXPECT_EQ(Text(IDS_SUMMARY_NO_AT), At(fits, 30, 355 + 40));
    EXPECT_EQ(Text(IDS_SUMMARY_NO_RCP), At(fits, 30, 355 + 40 + 20 + 40));
}

TEST_F(SummaryTablesTest, PdfHoldsTauAndDelta)
{
    Generate();
    doc->m_nVO2TimeConstant = 42;
    ASSERT_TRUE(Pdf("summary-landscape-1.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintSummaryTables(&dc, &info, 1); }, false));
    ASSERT_TRUE(Pdf("summary-portrait.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintSummaryTables(&dc, &info, 3); }));
    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    bool tau = false, delta = false;
    PdfWord rest{"", -1, -1, -1, -1}, vo2max = rest, oxygen = rest;
    for (const PdfWord& w : *words) {
        tau = tau || w.text.find("\xCF\x84") != std::string::npos;   // U+03C4
        delta = delta || w.text.find("\xCE\x94") != std::string::npos; // U+0394
        for (auto [word, found] : {std::pair{"Resting", &rest}, {"moment.", &vo2max}, {"Oxigen", &oxygen}})
            if (w.text == word && found->xMin < 0)
                *found = w;
    }
    EXPECT_TRUE(tau);
    EXPECT_TRUE(delta);
    // The captions at x = 30, each printed table 60 below its caption's 2L and a line.
    EXPECT_NEAR(rest.xMin, oxygen.xMin, 1);
    EXPECT_NEAR(40 + 60 + 20, vo2max.yMin - rest.yMin, 0.5);
}

TEST_F(SummaryTablesTest, NothingMeasuredPrintsTheMissingMarkNeverAZero)
{
    // A test without rows: no rest means, no highest uptake, no thresholds, no oxygen debt.
    ASSERT_TRUE(Pdf("summary-nothing-measured.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintSummaryTables(&dc, &info, 1); }));
    const std::vector<PrintedText> texts = Print(1);
    const int rest = Find(texts, Text(IDS_SUMMARY_REST)).y, vo2max = Find(texts, Text(IDS_SUMMARY_VO2MAX)).y,
              at = Find(texts, Text(IDS_SUMMARY_AT)).y;
    // Under each of the two captions the columns' names and units, and one row of marks.
    int restMarks = 0, maxMarks = 0;
    for (const PrintedText& t : texts) {
        if (t.y <= rest || t.y >= at)
            continue;
        char* end = nullptr;
        std::strtod(t.text.GetString(), &end);
        EXPECT_FALSE(!t.text.IsEmpty() && *end == '\0') << "a number where nothing was measured: " << t.text.GetString();
        (t.y < vo2max ? restMarks : maxMarks) += t.text == "----";
    }
    EXPECT_GT(restMarks, 0);
    EXPECT_EQ(restMarks, maxMarks) << "the highest uptake's row under the same headings";
    EXPECT_EQ(Text(IDS_SUMMARY_NO_AT), At(texts, 30, at + 40));

    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    for (const PdfWord& w : *words)
        for (const char* wrong : {"0", "0.00", "-0.00", "inf", "nan"})
            EXPECT_NE(w.text, wrong);
}

TEST_F(SummaryTablesTest, AnOxygenDebtSumNotComputedPrintsTheMissingMark)
{
    Generate();
    doc->m_oxygenDebt.vo2T = NO_VALUE;
    doc->m_oxygenDebt.veB = std::nan("");
    const std::vector<PrintedText> texts = Print(2);
    const PrintedText vo2T = Find(texts, "VO2.T.SUM[L]"), veB = Find(texts, "VE.B.SUM[L]");
    ASSERT_NE(-1, vo2T.x);
    EXPECT_EQ(CString("----"), At(texts, vo2T.x, vo2T.y + 16));
    EXPECT_EQ(CString("----"), At(texts, veB.x, veB.y + 16));
    CString sum;
    sum.Format("%.2f", doc->m_oxygenDebt.vo2B);
    EXPECT_EQ(sum, At(texts, Find(texts, "VO2.B.SUM[L]").x, vo2T.y + 16)) << "the computed ones print";
}
