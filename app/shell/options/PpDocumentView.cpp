/*
 * Edits which charts a test document shows, its table and its scroll range. The chart choice is a
 * bit mask, bit 0 for the first chart, and the chart kinds travel packed in one integer that
 * SetValues splits and GetValues builds again. OnChartCheck updates the mask at every click, while
 * the table and scroll fields go through DoDataExchange. Leaving the page is refused while too few
 * charts are marked.
 */
#include "shell/options/PpDocumentView.h"

#include "documents/dialogs/OptionControls.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"
#include "ui/MessageBox.h"

#include <bit>

namespace {
constexpr int kKindsPerChart = 3; // "Parameters", "OnLine", "FV"

// The radio buttons need consecutive ids, three per chart: chart 2, kind 1 is the first id plus 7.
int KindRadio(int chart, int kind) { return IDC_DOCVIEW_KIND_FIRST + chart * kKindsPerChart + kind; }
} // namespace

BEGIN_MESSAGE_MAP(CPpDocumentView, CPropertyPage)
    ON_COMMAND_RANGE(IDC_DOCVIEW_CHART1, IDC_DOCVIEW_CHART1 + CPpDocumentView::kMaxCharts - 1, OnChartCheck)
END_MESSAGE_MAP()

CPpDocumentView::CPpDocumentView() : CPropertyPage(IDD_PP_DOCUMENT_VIEW) {}

void CPpDocumentView::SetValues(int chartMask, int chartKinds, int tableHeight, int tablePredicts, double scrollRange)
{
    m_nChartMask = chartMask;
    // Each kind takes two bits, with the first chart in the highest pair. A packed value of 6
    // gives the last chart 6 & 3 = 2 and the one before it (6 >> 2) & 3 = 1.
    for (int chart = 0; chart < kMaxCharts; ++chart)
        m_anKind[chart] = (chartKinds >> (2 * (kMaxCharts - 1 - chart))) & 3;
    m_nTableHeight = tableHeight;
    m_nTablePredicts = tablePredicts;
    m_dScrollRange = scrollRange;
}

void CPpDocumentView::GetValues(int& chartMask, int& chartKinds, int& tableHeight, int& tablePredicts,
                                double& scrollRange) const
{
    chartMask = m_nChartMask;
    chartKinds = 0;
    // The reverse of the split in SetValues: kinds 1 and 2 at the end of the array give 1 * 4 + 2
    // = 6.
    for (int kind : m_anKind)
        chartKinds = chartKinds * 4 + kind;
    tableHeight = m_nTableHeight;
    tablePredicts = m_nTablePredicts;
    scrollRange = m_dScrollRange;
}

void CPpDocumentView::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DOCVIEW_TABLE_HEIGHT, m_nTableHeight);
    DDV_MinMaxInt(pDX, m_nTableHeight, 0, 100);
    DDX_Check(pDX, IDC_DOCVIEW_PREDICTS, m_nTablePredicts);
    DDX_Text(pDX, IDC_DOCVIEW_SCROLL, m_dScrollRange);
    DDV_MinMaxDouble(pDX, m_dScrollRange, 10.0, 600.0);
}

BOOL CPpDocumentView::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OptionControls::SetSpinRange(*this, IDC_DOCVIEW_TABLE_SPIN, 0, 100);
    for (int chart = 0; chart < kMaxCharts; ++chart) {
        for (int kind = 0; kind < kKindsPerChart; ++kind)
            OptionControls::Enable(*this, {KindRadio(chart, kind)}, false);
        // The box is set before OnChartCheck is called, because that method reads it. It changes
        // only this chart's bit, so the bits still to be read in this loop stay intact.
        CheckDlgButton(IDC_DOCVIEW_CHART1 + chart, (m_nChartMask >> chart) & 1 ? BST_CHECKED : BST_UNCHECKED);
        OnChartCheck(IDC_DOCVIEW_CHART1 + chart);
    }
    // Every chart shows parameters; the other kinds are not offered.
    for (int chart = 0; chart < kMaxCharts; ++chart) {
        // Once the page has been opened, GetValues therefore returns 0 for the packed kinds,
        // whatever was passed in.
        m_anKind[chart] = 0;
        for (int kind = 0; kind < kKindsPerChart; ++kind) {
            CheckDlgButton(KindRadio(chart, kind), kind == 0 ? BST_CHECKED : BST_UNCHECKED);
            OptionControls::Show(*this, {KindRadio(chart, kind)}, false);
        }
    }
    return TRUE;
}

void CPpDocumentView::OnChartCheck(UINT id)
{
    const int chart = int(id) - IDC_DOCVIEW_CHART1;
    const bool shown = OptionControls::IsChecked(*this, int(id));
    for (int kind = 0; kind < kKindsPerChart; ++kind)
        OptionControls::Enable(*this, {KindRadio(chart, kind)}, shown);
    // Marking chart 2 turns a mask of 3 into 3 | 4 = 7; unmarking it gives 3 again.
    if (shown)
        m_nChartMask |= 1 << chart;
    else
        m_nChartMask &= ~(1 << chart);
}

BOOL CPpDocumentView::OnKillActive()
{
    if (!CPropertyPage::OnKillActive())
        return FALSE;
    // Only the lowest four bits are counted: a mask of 11 (binary 1011) means three charts.
    const int charts = std::popcount(unsigned(m_nChartMask & 0xF));
    if (charts < kMinCharts) {
        CString text;
        text.Format(IDS_MARK_CHARTS_BETWEEN, kMinCharts, kMaxCharts);
        AfxMessageBox(text, MB_OK);
        // FALSE keeps this page active, which also stops OK from closing the sheet.
        return FALSE;
    }
    return TRUE;
}
