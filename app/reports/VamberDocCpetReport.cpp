// The CPET report of the printed test report: the title, why the test was finished, the
// spirometry values with their predicted values, and the table of exercise parameters at rest, at
// the AT, at peak and at maximum against their predicted values.
#include "documents/VamberDoc.h"

#include "reports/CpetTable.h"
#include "documents/ReportFonts.h"
#include "utilities/BodySurface.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"
#include "parameters/TestIds.h"
#include "patient/PatientData.h"
#include "predict/Predict.h"
#include "predict/PredictParamBV.h"

#include "../../resources/Vamber/resource.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"

#include <algorithm>

namespace {

const auto Number = &CReportFonts::Number;

constexpr int L = 20;     // line height
constexpr int Margin = 30;
// The predicted spirometry values' precision code of the reference-equation engine.
constexpr UINT SpiroPrecision = 2;

// The references point into the CReportFonts of PrintCpetReport, so this must not outlive that
// object.
struct Fonts {
    CFont& body;
    CFont& label;
    CFont& heading;
};

// The spirometry table: the values that the spirometry program handed over for the patient (MEF 50,
// FVC, FEV1, MVV) against their predicted values, from y; the running position below it.
int PrintSpirometryTable(CDC* pDC, const CVamberDoc& doc, const Fonts& f, int y, int right)
{
    struct SpiroRow {
        const CString& testId;
        int index;
    };
    // The order must match the items of IDS_CPET_SPIRO_ROWS, since label i is printed beside the
    // value of rows[i].
    const SpiroRow rows[] = {{TID_FV, 22}, {TID_FV, 7}, {TID_FV, 1}, {TID_MVV, 1}};
    const CString caption = CReportFonts::Text(IDS_CPET_SPIROMETRY);
    CString labels[4], columns[3];
    for (int i = 0; i < 4; ++i)
        labels[i] = CReportFonts::ListItem(IDS_CPET_SPIRO_ROWS, i);
    for (int i = 0; i < 3; ++i)
        columns[i] = CReportFonts::ListItem(IDS_CPET_SPIRO_COLUMNS, i);

    // The columns follow the widths in the heading font, whatever font the cells are printed in.
    const int s = pDC->GetTextExtent(" ").cx;
    int labelWidth = 0;
    for (const CString& label : labels)
        labelWidth = std::max(labelWidth, int(pDC->GetTextExtent(label).cx));
    // The columns are caption, row label, predicted, measured and percent, parted by six spaces.
    // With s = 4, a caption 100 wide and labels up to 80 wide, x1 = 30 + 100 + 24 = 154 and x2 =
    // 154 + 24 + 80 = 258.
    const int x0 = Margin;
    const int x1 = x0 + pDC->GetTextExtent(caption).cx + 6 * s;
    const int x2 = x1 + 6 * s + labelWidth;
    const int x3 = x2 + pDC->GetTextExtent(columns[0]).cx + 6 * s;
    const int x4 = x3 + pDC->GetTextExtent(columns[1]).cx + 6 * s;
    const int r0 = y;
    // The height is fixed at six lines, so whatever follows keeps its place even when there are no
    // values to print.
    const int r5 = r0 + 6 * L;

    pDC->TextOut(x0, r0 + L, caption);
    pDC->SelectObject(&f.label);
    // The test data and the patient are used without a check here; PrintCpetReport returns early
    // when either is null.
    const CSingleParamMap& values = doc.m_pTestData->m_namedValues;
    if (values.IsEmpty()) {
        pDC->TextOut(x2, r0 + 2 * L, CReportFonts::Text(IDS_NO_BV_PARAMS));
    } else {
        const CPatientData& patient = *doc.m_pPatient;
        COleDateTime testDate;
        // The age on the day of the test keeps the predicted values the same when an old test is
        // printed again. The present age is used only when the test has no date.
        const int age = doc.m_pTestData->GetTestDate(testDate) ? patient.GetAgeAtDate(testDate) : patient.GetAge();
        CPredict* engine = theApp().GetPredict();
        CPredictParamBV predicted;
        // Without an engine Init is skipped, and the loop below asks Has before it reads any
        // prediction.
        if (engine) {
            engine->SetData(age, patient.m_nHeight, patient.m_dWeight, patient.IsFemale() ? 0 : 1, SpiroPrecision);
            predicted.Init(engine);
        }
        for (int i = 0; i < 4; ++i)
            pDC->TextOut(x1, r0 + (i + 1) * L, labels[i]);
        pDC->TextOut(x2, r0, columns[0]);
        pDC->TextOut(x3, r0, columns[1]);
        pDC->TextOut(x4, r0, columns[2]);

        pDC->SelectObject(&f.body);
        for (int i = 0; i < 4; ++i) {
            const int ry = r0 + (i + 1) * L;
            // A row without a name in the map is handled like one that was not measured.
            const char* name = CVamberDoc::SpiroParamName(rows[i].testId, rows[i].index);
            const CSingleParam* measured = name ? values.GetBVParam(name) : nullptr;
            // A parameter handed over without a value is as good as none.
            const double v = measured ? measured->GetParamValue() : NO_VALUE;
            // Without a measured value the row shows only the message, even if a prediction
            // exists.
            if (!CReportFonts::IsKnown(v)) {
                pDC->TextOut(x3, ry, CReportFonts::Text(IDS_NO_PARAMETER));
                continue;
            }
            pDC->TextOut(x3, ry, Number("%.2f", v));
            // The measured value is already printed at this point, so a missing prediction costs
            // only the predicted and percent cells.
            if (!predicted.Has(rows[i].testId, rows[i].index))
                continue;
            const double p = predicted.GetAt(rows[i].testId, rows[i].index);
            if (!CReportFonts::IsKnown(p))
                continue;
            pDC->TextOut(x2, ry, Number("%.2f", p));
            pDC->TextOut(x4, ry, CReportFonts::Percent("%.2f", v, p));
        }
    }
    CReportFonts::Rule(pDC, Margin, right - Margin, r5 - 5);
    return r5 + L;
}

// The CPET parameter table with its headings from y (the heading line).
void PrintCpetTable(CDC* pDC, const CCpetTable& table, const Fonts& f, int y, int right)
{
    // Table cells count from 1 in both directions, while the labels count from 0. Heading 0 stands
    // over the label column.
    constexpr int Rows = CCpetTable::Rows, Columns = CCpetTable::Columns;
    // Selected before measuring, because the labels and the column headings are printed in this
    // font and the edges come from its widths.
    pDC->SelectObject(&f.label);
    const int s = pDC->GetTextExtent(" ").cx;
    CString labels[Rows];
    int labelWidth = 0;
    for (int i = 0; i < Rows; ++i) {
        labels[i] = CReportFonts::Text(UINT(IDS_DTB_PARAM_0 + i));
        labelWidth = std::max(labelWidth, int(pDC->GetTextExtent(labels[i]).cx));
    }
    // Right edges of the columns: a heading with a '/' stands in two lines, its wider part decides.
    CString headings[Columns + 1];
    int edges[Columns + 1] = {};
    for (int j = 0; j <= Columns; ++j)
        headings[j] = CReportFonts::ListItem(IDS_CPET_COLUMNS, j);
    edges[1] = Margin + labelWidth + 15 * s;
    for (int j = 2; j <= Columns; ++j) {
        // Mid(slash) keeps the '/' in the second part, so a heading "A/B" is stacked as "A" over
        // "/B". Such a column takes a gap of 5 spaces, a one-line heading 10.
        const int slash = headings[j].Find('/');
        if (slash >= 0)
            edges[j] = edges[j - 1] + 5 * s +
                       std::max(pDC->GetTextExtent(headings[j].Left(slash)).cx, pDC->GetTextExtent(headings[j].Mid(slash)).cx);
        else
            edges[j] = edges[j - 1] + 10 * s + pDC->GetTextExtent(headings[j]).cx;
    }
    const auto rowY = [y](int i) { return y + i * L; };

    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    for (int i = 0; i < Rows; ++i)
        pDC->TextOut(Margin, rowY(i + 1), labels[i]);
    pDC->SelectObject(&f.heading);
    pDC->TextOut(Margin, rowY(0), headings[0]);
    pDC->SelectObject(&f.label);
    // From here x means the right edge of a text, which is what edges holds.
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    for (int j = 1; j <= Columns; ++j) {
        const int slash = headings[j].Find('/');
        if (slash >= 0) {
            pDC->TextOut(edges[j], rowY(0) - 15, headings[j].Left(slash));
            pDC->TextOut(edges[j], rowY(0), headings[j].Mid(slash));
        } else {
            pDC->TextOut(edges[j], rowY(0), headings[j]);
        }
    }
    pDC->SelectObject(&f.body);
    for (int i = 1; i <= Rows; ++i)
        for (int j = 1; j <= Columns; ++j)
            if (!table.Cell(i, j).IsEmpty())
                pDC->TextOut(edges[j], rowY(i), table.Cell(i, j));
    // Back to left alignment, as PrintCpetReport set it; that function does not reset it after
    // this call.
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    // A rule above every row, and one closing the last.
    for (int i = 1; i <= Rows + 1; ++i)
        CReportFonts::Rule(pDC, Margin, right - Margin, rowY(i) - 2);
}

// Collects the columns of the table from the document. The result keeps a pointer to the
// document's predicted parameters, so it must not be used after the document is gone.
CCpetTable::Inputs CpetTableInputs(CVamberDoc& doc)
{
    CCpetTable::Inputs in;
    doc.GetRestMeans(in.rest, ONLINE_PARAM_COUNT);
    doc.GetExerciseMaxima(in.peak, ONLINE_PARAM_COUNT);
    doc.GetLastStageMeans(in.max);
    doc.GetRestMaxima(in.restMax, ONLINE_PARAM_COUNT);
    doc.GetLastStageMaxima(in.maxMax);
    const CFullBreathMap& map = *doc.m_pFullBreathMap;
    // An m_dwAT of 0 means that no threshold is set. The AT record is then not read, and the
    // column is filled with NO_VALUE from parameter 1 on.
    in.atSet = map.m_dwAT != 0;
    for (int p = 1; p < ONLINE_PARAM_COUNT; ++p)
        in.at[p] = in.atSet ? map.GetATRecord().GetParamValue(p) : NO_VALUE;
    in.predicted = &doc.m_predictParams;
    in.mvv = doc.GetMVV();
    if (doc.m_pPatient)
        in.bodySurface = DuBoisSurface(doc.m_pPatient->m_nHeight, doc.m_pPatient->m_dWeight);
    return in;
}

} // namespace

// Bit 1 of part prints the finish reason and the spirometry table, bit 2 the parameter table. A
// portrait page passes 3; in landscape each half has its own page.
void CVamberDoc::PrintCpetReport(CDC* pDC, CPrintInfo* pInfo, int part)
{
    const CRect rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    // The order fixes the indices: body, label, heading and, as fonts[3], the title.
    const bool made = fonts.Add(15, FW_NORMAL) && fonts.Add(15, FW_BOLD) && fonts.Add(20, FW_BOLD) && fonts.Add(30, FW_BOLD);
    // The helpers below dereference these pointers without testing them, so the page is given up
    // here, with the drawing top moved down by 30.
    if (!made || !m_pTestData || !m_pFullBreathMap || !m_pPatient) {
        pInfo->m_rectDraw.top = rect.top + 30;
        return;
    }
    const Fonts f{fonts[0], fonts[1], fonts[2]};
    pDC->SetWindowOrg(0, 0);
    // The title starts above the body: with rect.top = 130 it stands at 102, the rule under it at
    // 137 and the first section at 142.
    int y = rect.top - 28;

    CFont* previous = pDC->SelectObject(&fonts[3]);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(rect.left + Margin, y, CReportFonts::Text(IDS_CPET_TITLE));
    y += 2 * L;
    CReportFonts::Rule(pDC, rect.left + Margin, rect.right - Margin, y - 5);
    pDC->SelectObject(&f.heading);

    if (part & 1) {
        pDC->TextOut(rect.left + Margin, y, CReportFonts::Text(IDS_FINISH_TEST_REASON));
        y += L * 3 / 2;
        pDC->SelectObject(&f.body);
        pDC->TextOut(Margin, y, m_pTestData->GetFinishReason());
        y += 2 * L;
        // PrintSpirometryTable measures its column widths in whatever font is selected on entry,
        // so the heading font has to be back before the call.
        pDC->SelectObject(&f.heading);
        CReportFonts::Rule(pDC, Margin, rect.right - Margin, y - 5);
        y = PrintSpirometryTable(pDC, *this, f, y, rect.right);
    }
    // The temporary table lives until the call returns, so passing it by reference is enough.
    if (part & 2)
        PrintCpetTable(pDC, CCpetTable(CpetTableInputs(*this)), f, y, rect.right);

    // The fonts are locals, so the caller's font is selected again before they go.
    pDC->SelectObject(previous);
    pInfo->m_rectDraw.top = y + 30;
}
