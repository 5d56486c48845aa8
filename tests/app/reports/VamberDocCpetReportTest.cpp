// The CPET report page of a generated test: title, finish reason, the spirometry table against the
// reference equations and the CPET parameter table, on one portrait page or two landscape pages;
// the MVV of the breathing reserve; the page in a PDF read back with pdftotext.
#include "ReportPageFixture.h"

#include "reports/CpetTable.h"
#include "measure/rows/CardiacEstimate.h"

#include "../../../resources/Vamber/resource.h"
#include "parameters/TestIds.h"
#include "predict/Predict.h"
#include "predict/PredictParamBV.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

class CpetReportTest : public ReportPageFixture {
protected:
    std::vector<PrintedText> Print(int part, bool portrait = true, int* newTop = nullptr)
    {
        return Record([&](CDC& dc, CPrintInfo& info) { doc->PrintCpetReport(&dc, &info, part); }, portrait, 130, newTop);
    }
};

} // namespace

TEST_F(CpetReportTest, MvvFromTheSpirometryProgramElseFromTheFev1)
{
    Generate(false);
    EXPECT_EQ(NO_VALUE, doc->GetMVV()) << "neither";
    SetSpiroValue(TID_FV, 1, 3.0);
    EXPECT_DOUBLE_EQ(120.0, doc->GetMVV()) << "40 x FEV1";
    SetSpiroValue(TID_MVV, 1, 150);
    EXPECT_DOUBLE_EQ(150.0, doc->GetMVV()) << "the measured MVV first";
    EXPECT_DOUBLE_EQ(20.0, CVamberDoc::BreathingReserve(150, 120));
    EXPECT_DOUBLE_EQ(-20.0, CVamberDoc::BreathingReserve(100, 120));
    EXPECT_EQ(NO_VALUE, CVamberDoc::BreathingReserve(0, 120));
    EXPECT_EQ(NO_VALUE, CVamberDoc::BreathingReserve(150, 0)) << "no exercise rows leave no reserve of 100 %";
}

TEST_F(CpetReportTest, PortraitPageHoldsTitleFinishReasonSpirometryAndTable)
{
    Generate();
    ASSERT_TRUE(doc->m_pFullBreathMap->m_dwAT);
    SetSpiroValue(TID_FV, 22, 4.1); // MEF 50
    SetSpiroValue(TID_FV, 1, 3.0);  // FEV1; no FVC, no MVV
    int top = 0;
    const std::vector<PrintedText> texts = Print(3, true, &top);

    // Title at the body's top - 28, the finish reason two lines and a half below.
    const PrintedText title = Find(texts, Text(IDS_CPET_TITLE));
    EXPECT_EQ(30, title.x);
    EXPECT_EQ(102, title.y);
    EXPECT_EQ(CString("Font 30 700 0 0 Times New Roman"), title.font);
    EXPECT_EQ(142, Find(texts, Text(IDS_FINISH_TEST_REASON)).y);
    const PrintedText reason = Find(texts, "Leg fatigue");
    EXPECT_EQ(30, reason.x);
    EXPECT_EQ(172, reason.y);

    // The spirometry table from y = 212: the caption in the first row's line.
    const int r0 = 212;
    EXPECT_EQ(r0 + 20, Find(texts, Text(IDS_CPET_SPIROMETRY)).y);
    const PrintedText measure = Find(texts, "Measure");
    EXPECT_EQ(r0, measure.y);
    const int x3 = measure.x;
    EXPECT_EQ(CString("4.10"), At(texts, x3, r0 + 20));
    EXPECT_EQ(Text(IDS_NO_PARAMETER), At(texts, x3, r0 + 40)) << "FVC not handed over";
    EXPECT_EQ(CString("3.00"), At(texts, x3, r0 + 60));
    EXPECT_EQ(Text(IDS_NO_PARAMETER), At(texts, x3, r0 + 80)) << "MVV not handed over";
    // FEV1 against the reference equations for the patient (56 years, 178 cm, 75 kg, male).
    CPredict& engine = *App().GetPredict();
    engine.SetData(56, 178, 75, 1, 2);
    CPredictParamBV predicted;
    predicted.Init(&engine);
    ASSERT_TRUE(predicted.Has(TID_FV, 1));
    const double fev1 = predicted.GetAt(TID_FV, 1);
    CString text;
    text.Format("%.2f", fev1);
    EXPECT_EQ(text, At(texts, Find(texts, "Predicted").x, r0 + 60));
    text.Format("%.2f", 100 * 3.0 / fev1);
    EXPECT_EQ(text, At(texts, Find(texts, "% Predicted").x, r0 + 60));
    EXPECT_EQ(CString(), At(texts, Find(texts, "Predicted").x, r0 + 40)) << "no prediction for a value not handed over";

    // The CPET table from r5 + L = r0 + 140.
    const int t0 = r0 + 140;
    const PrintedText heading = Find(texts, "Params CPET");
    EXPECT_EQ(30, heading.x);
    EXPECT_EQ(t0, heading.y);
    EXPECT_EQ(t0 + 20, Find(texts, Text(IDS_DTB_PARAM_0)).y);
    EXPECT_EQ(t0 + 600, Find(texts, Text(IDS_DTB_PARAM_29)).y);
    // Two-line headings: "% Max" 15 above "/Pred", both ending at the column's edge.
    const PrintedText upper = Find(texts, "% Max"), lower = Find(texts, "/Pred");
    EXPECT_EQ(t0 - 15, upper.y);
    EXPECT_EQ(t0, lower.y);
    EXPECT_EQ(upper.x, lower.x);
    // The peak C(a-v)O2 under "Peak" in the C(a-v)O2 row.
    const int peakX = Find(texts, "Peak").x;
    EXPECT_EQ(CString("16.22"), At(texts, peakX, t0 + 20 * CCpetTable::AV_DIFFERENCE));
    // The breathing reserve from 40 x FEV1 under "Peak".
    double peak[ONLINE_PARAM_COUNT];
    doc->GetExerciseMaxima(peak, ONLINE_PARAM_COUNT);
    text.Format("%.2f", 100 * (120 - peak[CVamberDoc::P_VE]) / 120);
    EXPECT_EQ(text, At(texts, peakX, t0 + 20 * CCpetTable::BREATHING_RESERVE));
    // The heart-rate reserve against the document's predicted heart rate.
    const double hr = doc->m_predictParams.FindValue("HR");
    text.Format("%d", int(hr - peak[CVamberDoc::P_HR]));
    EXPECT_EQ(text, At(texts, peakX, t0 + 20 * CCpetTable::HR_RESERVE));

    // A rule above each row and one under the last, across the page less the margins.
    for (int i = 1; i <= 31; ++i) {
        CString rule;
        rule.Format("LineTo (30,%d)-(797,%d)", t0 + 20 * i - 2, t0 + 20 * i - 2);
        EXPECT_NE(std::find(log.begin(), log.end(), rule), log.end()) << rule.GetString();
    }
    EXPECT_EQ(r0 + 140 + 30, top) << "the body's top: 30 below the first half";
}

TEST_F(CpetReportTest, LandscapeTwoPagesBothWithTheTitle)
{
    Generate();
    const std::vector<PrintedText> first = Print(1, false);
    const std::vector<PrintedText> second = Print(2, false);
    EXPECT_TRUE(Has(first, Text(IDS_CPET_TITLE)));
    EXPECT_TRUE(Has(second, Text(IDS_CPET_TITLE)));
    EXPECT_TRUE(Has(first, Text(IDS_FINISH_TEST_REASON)));
    EXPECT_FALSE(Has(first, "Params CPET"));
    EXPECT_FALSE(Has(second, Text(IDS_FINISH_TEST_REASON)));
    EXPECT_FALSE(Has(second, Text(IDS_CPET_SPIROMETRY)));
    // The table starts right under the title.
    EXPECT_EQ(130 - 28 + 40, Find(second, "Params CPET").y);
    // Without spirometry values the table body is one message.
    const PrintedText none = Find(first, Text(IDS_NO_BV_PARAMS));
    EXPECT_EQ(212 + 40, none.y);
    EXPECT_FALSE(Has(first, Text(IDS_NO_PARAMETER)));
}

TEST_F(CpetReportTest, WithoutAnATTheATColumnIsEmpty)
{
    Generate(false);
    ASSERT_FALSE(doc->m_pFullBreathMap->m_dwAT);
    const std::vector<PrintedText> texts = Print(2);
    const int atX = Find(texts, "AT").x, t0 = Find(texts, "Params CPET").y;
    for (int row = 1; row <= CCpetTable::Rows; ++row) {
        const bool cardiac = row >= CCpetTable::AV_DIFFERENCE && row <= CCpetTable::CI;
        EXPECT_EQ(cardiac ? CString("----") : CString(), At(texts, atX, t0 + 20 * row)) << row;
    }
}

TEST_F(CpetReportTest, PdfPageReadsBack)
{
    Generate();
    SetSpiroValue(TID_MVV, 1, 150);
    ASSERT_TRUE(Pdf("cpet-landscape-1.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintCpetReport(&dc, &info, 1); }, false));
    ASSERT_TRUE(Pdf("cpet-landscape-2.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintCpetReport(&dc, &info, 2); }, false));
    ASSERT_TRUE(Pdf("cpet-portrait.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintCpetReport(&dc, &info, 3); }));
    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    const auto find = [&](const std::string& text) {
        for (const PdfWord& w : *words)
            if (w.text == text)
                return w;
        return PdfWord{"", -1, -1, -1, -1};
    };
    // The page's texts stand where the recording put them, relative to the printable area: the
    // title and the finish reason both at x = 30, a right-aligned value ending where its heading
    // ends, the rows 20 units apart.
    const PdfWord title = find("Ergospirometry"), reason = find("Leg"), peak = find("Peak"), av = find("16.22");
    ASSERT_NE(-1, title.xMin);
    ASSERT_NE(-1, av.xMin);
    EXPECT_NEAR(title.xMin, reason.xMin, 1.5);
    EXPECT_NEAR(peak.xMax, av.xMax, 1.5);
    const PdfWord first = find("Lactats"), last = find("Borg");
    EXPECT_NEAR(20, first.yMin - last.yMin, 0.5);
}

TEST_F(CpetReportTest, TheFullReportPrintsTheSummaryCpetAndThresholdPages)
{
    Generate();
    App().m_nPrintConfiguration = 0x188; // summary, CPET and threshold pages, extra plots
    App().m_strExtraPlotATConfig = "11000000000000000000";
    struct Orientation {
        bool portrait;
        std::vector<BYTE> kinds;
        std::vector<UINT> titles; // a text of each page
    };
    const Orientation orientations[] = {
        {true, {PAGE_SUMMARY, PAGE_CPET, PAGE_AT_PLOTS, PAGE_AT_VIEWS, PAGE_EXTRA_AT_PLOTS},
         {IDS_SUMMARY_REST, IDS_CPET_TITLE, IDS_AT_NINE_PLOTS_TITLE, IDS_AT_VIEWS_TITLE, IDS_EXTRA_PLOTS_TITLE}},
        {false,
         {PAGE_SUMMARY_1, PAGE_SUMMARY_2, PAGE_CPET_1, PAGE_CPET_2, PAGE_AT_PLOTS, PAGE_AT_VIEWS, PAGE_EXTRA_AT_PLOTS},
         {IDS_SUMMARY_REST, IDS_SUMMARY_PHASES, IDS_FINISH_TEST_REASON, IDS_CPET_COLUMNS, IDS_AT_NINE_PLOTS_TITLE,
          IDS_AT_VIEWS_TITLE, IDS_EXTRA_PLOTS_TITLE}},
    };
    for (const Orientation& o : orientations) {
        const CSize page = o.portrait ? CSize(827, 1169) : CSize(1169, 827);
        CDC begin;
        begin.SetVirtualDevice(page, 100);
        CPrintInfo job;
        doc->BeginReport(&begin, &job, 0);
        ASSERT_EQ(int(o.kinds.size()), doc->m_pageKinds.GetSize());
        for (size_t i = 0; i < o.kinds.size(); ++i) {
            EXPECT_EQ(o.kinds[i], doc->m_pageKinds[int(i)]);
            log.clear();
            CDC dc;
            dc.SetRecorder(&log);
            dc.SetVirtualDevice(page, 100);
            CPrintInfo info;
            info.m_rectDraw = CRect(0, 0, page.cx, page.cy);
            info.m_nCurPage = UINT(i + 1);
            doc->PrintReportPage(&dc, &info, 0);
            CString title = Text(o.titles[i]);
            if (o.titles[i] == IDS_EXTRA_PLOTS_TITLE)
                title.Format(Text(IDS_EXTRA_PLOTS_TITLE).GetString(), 2);
            if (o.titles[i] == IDS_CPET_COLUMNS)
                title = "Params CPET";
            EXPECT_TRUE(Has(PrintedTexts(log), title)) << (o.portrait ? "portrait page " : "landscape page ") << i + 1;
        }
    }
}

namespace {

// A printed cell that is a number: finite and consumed whole by the conversion.
bool IsNumber(const CString& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.GetString(), &end);
    return !text.IsEmpty() && end && *end == '\0' && std::isfinite(value);
}

} // namespace

TEST_F(CpetReportTest, ValuesNeverComputedPrintTheMissingMarkAndComputedOnesTheirNumbers)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        int numbersAtLeast; // cells that print a number
    };
    const Case cases[] = {
        {"no rows, and predicted values of a patient without height and weight",
         [this] {
             doc->m_pPatient->m_nHeight = 0;
             doc->m_pPatient->m_dWeight = 0;
             doc->ComputePredictedValues();
         },
         0},
        {"no rows and no predicted values", [] {}, 0},
        {"rows without an AT and without predicted values", [this] { Generate(false, false); }, 40},
        {"rows, AT and predicted values", [this] { Generate(); }, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewReportTest();
        c.make();
        const std::vector<PrintedText> texts = Print(2);
        // The table's values are the texts in the body font: each is "----", the heart-rate
        // reserve's normal limit or a positive number (a share, a value, a reserve left).
        // A heart-rate reserve is negative when the patient passed the predicted maximum.
        const int t0 = Find(texts, "Params CPET").y, hrReserve = t0 + 20 * CCpetTable::HR_RESERVE;
        const int predX = Find(texts, "Pred").x;
        int numbers = 0;
        for (const PrintedText& t : texts) {
            if (t.font.Find("Font 15 400 ") != 0 || t.text == "----" || t.text == "< 15")
                continue;
            double v = 0;
            EXPECT_TRUE(IsNumber(t.text, v)) << t.text.GetString() << " at " << t.x << "," << t.y;
            if (t.y != hrReserve)
                EXPECT_GT(v, 0) << t.text.GetString() << " at " << t.x << "," << t.y;
            else
                EXPECT_NE(t.text, "0") << "a reserve of no heart rate at " << t.x;
            // The age alone predicts the heart rate, CI and SVI; nothing else stands without rows.
            if (c.numbersAtLeast == 0 && t.x != predX)
                ADD_FAILURE() << "a number where nothing was measured: " << t.text.GetString() << " at " << t.x << ","
                              << t.y - t0;
            ++numbers;
        }
        EXPECT_GE(numbers, c.numbersAtLeast);
        // Without an AT its column holds nothing but the cardiac block's marks.
        const int atX = Find(texts, "AT").x;
        if (!doc->m_pFullBreathMap->m_dwAT)
            for (int row = 1; row <= CCpetTable::Rows; ++row) {
                const bool cardiac = row >= CCpetTable::AV_DIFFERENCE && row <= CCpetTable::CI;
                EXPECT_EQ(cardiac ? CString("----") : CString(), At(texts, atX, t0 + 20 * row)) << row;
            }
    }
}

TEST_F(CpetReportTest, PdfOfATestWithoutRowsShowsNoNumberThatWasNotComputed)
{
    doc->m_pPatient->m_nHeight = 0;
    doc->m_pPatient->m_dWeight = 0;
    doc->ComputePredictedValues();
    SetSpiroValue(TID_MVV, 1, 150); // an MVV, but no peak ventilation to take from it
    ASSERT_TRUE(Pdf("cpet-nothing-measured.pdf", [&](CDC& dc, CPrintInfo& info) { doc->PrintCpetReport(&dc, &info, 3); }));
    const std::optional<std::vector<PdfWord>> words = PdfWords(path);
    if (!words)
        FAIL() << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    int marks = 0;
    for (const PdfWord& w : *words) {
        const CString text = w.text.c_str();
        EXPECT_EQ(-1, text.Find("inf")) << w.text;
        EXPECT_EQ(-1, text.Find("nan")) << w.text;
        double v = 1;
        if (IsNumber(text, v) && v <= 0)
            ADD_FAILURE() << w.text << " at " << w.xMin << "," << w.yMin;
        marks += w.text == "----";
    }
    // Rest, peak and max of the 26 parameter rows and the cardiac block at least.
    EXPECT_GE(marks, 26 * 3);
}
