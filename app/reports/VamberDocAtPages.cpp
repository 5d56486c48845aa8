// The threshold pages of the printed test report: how the anaerobic threshold was found. Small
// plots of the report plot list, three to a row; the V-slope and dual-criteria charts with the
// values at the AT; and larger plots one under the other.
#include "documents/VamberDoc.h"

#include "documents/ReportFonts.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParam.h"
#include "measure/rows/Record.h"
#include "application/VamberApp.h"
#include "reports/ThresholdPlotList.h"

#include "../../resources/Vamber/resource.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"

#include <algorithm>

namespace {

constexpr int Margin = 30;
constexpr int TitleHeight = 25;
// The pitch of the lines of the table of values at the AT.
constexpr int AtTableLine = 20;

bool Chosen(const CString& selection, int i) { return i < selection.GetLength() && selection[i] == '1'; }

bool IsPortrait(CDC* pDC) { return pDC->GetDeviceCaps(VERTRES) > pDC->GetDeviceCaps(HORZRES); }

// A page title in bold 25 at (Margin, top); the body's top moves down by twice the font height.
void PrintTitle(CDC* pDC, CRect& body, const CString& title)
{
    CReportFonts fonts;
    if (!fonts.Add(TitleHeight, FW_BOLD))
        return;
    CFont* previous = pDC->SelectObject(&fonts[0]);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(Margin, body.top, title);
    body.top += 2 * TitleHeight;
    pDC->SelectObject(previous);
}

// 100 v / of with 'format'; "----" when either was not measured or there is nothing to relate to.
const auto Percent = &CReportFonts::Percent;

} // namespace

std::vector<CVamberDoc::ReportBox> CVamberDoc::NinePlotBoxes(const CString& selection, const CRect& body, bool portrait)
{
    constexpr int Width = 200, PerRow = 3;
    const int height = portrait ? Width : body.Height() / 3 - 25;
    const int gap = (body.Width() - PerRow * Width) / 4;
    std::vector<ReportBox> boxes;
    int x = gap, y = body.top + 10;
    for (int i = 0; i < ThresholdPlotCount; ++i) {
        if (!Chosen(selection, i))
            continue;
        boxes.push_back({i, x, y, Width, height});
        x += Width + gap;
        if (boxes.size() % PerRow == 0) {
            x = gap;
            y += height + 10;
        }
    }
    return boxes;
}

int CVamberDoc::ExtraPlotCount(const CString& selection)
{
    return int(std::count(selection.GetString(), selection.GetString() + selection.GetLength(), '1'));
}

std::vector<CVamberDoc::ReportBox> CVamberDoc::ExtraPlotBoxes(const CString& selection, const CRect& body)
{
    constexpr int Width = 600;
    const int n = ExtraPlotCount(selection);
    std::vector<ReportBox> boxes;
    if (n == 0)
        return boxes;
    const int height = body.Height() / n - 25;
    const int x = (body.Width() - Width) / 2;
    for (int i = 0; i < ThresholdPlotCount && int(boxes.size()) < n; ++i)
        if (Chosen(selection, i))
            boxes.push_back({i, x, body.top + 10 + int(boxes.size()) * (height + 25), Width, height});
    return boxes;
}

void CVamberDoc::PrintAtPlots(CDC* pDC, const CRect& body, const std::vector<ReportBox>& boxes)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const ReportBox& b = boxes[i];
        // Plots that would run into the footer are left out, and the page says how many.
        if (!ReportBoxFits(pDC, body, b.y, b.height, int(boxes.size() - i)))
            return;
        const ThresholdPlot& plot = ThresholdPlots[b.plot];
        PrintAtPlot(pDC, plot.x, plot.curves[0], plot.curves[1], plot.curves[2], plot.curves[3], b.x, b.y, b.width,
                    b.height, TRUE, FALSE);
    }
}

void CVamberDoc::PrintAtPlotPage(CDC* pDC, CPrintInfo* pInfo)
{
    PrintTitle(pDC, pInfo->m_rectDraw, CReportFonts::Text(IDS_AT_NINE_PLOTS_TITLE));
    const CRect& body = pInfo->m_rectDraw;
    PrintAtPlots(pDC, body, NinePlotBoxes(theApp().m_str9PlotATConfig, body, IsPortrait(pDC)));
}

void CVamberDoc::PrintExtraAtPlotPage(CDC* pDC, CPrintInfo* pInfo)
{
    const CString& selection = theApp().m_strExtraPlotATConfig;
    CString title;
    title.Format(CReportFonts::Text(IDS_EXTRA_PLOTS_TITLE).GetString(), ExtraPlotCount(selection));
    PrintTitle(pDC, pInfo->m_rectDraw, title);
    PrintAtPlots(pDC, pInfo->m_rectDraw, ExtraPlotBoxes(selection, pInfo->m_rectDraw));
}

void CVamberDoc::PrintAtViews(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    const bool made20 = fonts.Add(20, FW_BOLD);
    const bool made25 = fonts.Add(TitleHeight, FW_BOLD);
    const bool made15 = fonts.Add(15, FW_BOLD);
    CFont &bold20 = fonts[0], &title = fonts[1], &bold15 = fonts[2];
    const bool atSet = m_pFullBreathMap && m_pFullBreathMap->m_dwAT;

    int y0 = rect.top;
    if (made25) {
        CFont* previous = pDC->SelectObject(&title);
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
        pDC->TextOut(Margin, rect.top, CReportFonts::Text(atSet ? IDS_AT_VIEWS_TITLE : IDS_AT_VIEWS_NO_AT));
        y0 = rect.top + 30;
        pDC->SelectObject(previous);
    }
    const int hc = IsPortrait(pDC) ? 400 : rect.Height() / 2 - 50;
    const int y1 = y0 + 10;             // the V-slope chart
    const int y2 = y1 + hc + 25;        // the dual-criteria chart
    CFont* previous = pDC->GetCurrentFont();
    if (made15) {
        // Each caption ends at its chart's right edge, just above it.
        pDC->SelectObject(&bold15);
        pDC->SetTextAlign(TA_RIGHT | TA_BOTTOM);
        pDC->TextOut(Margin + 400, y1, CReportFonts::Text(IDS_AT_VSLOPE_CAPTION));
        pDC->TextOut(Margin + 400, y2, CReportFonts::Text(IDS_AT_DUAL_CRITERIA_CAPTION));
        pDC->SelectObject(previous);
    }
    // The charts are drawn whether or not the AT was found.
    PrintVSlopeChart(pDC, Margin, y1, 400, hc);
    PrintAtPlot(pDC, P_VO2, 22, 23, 30, 31, Margin, y2, 400, hc, TRUE, TRUE);

    if (atSet && made15 && made20) {
        // The table's heading line reaches into the line above it: no text paints over another.
        const int previousMode = pDC->SetBkMode(TRANSPARENT);
        PrintAtValues(pDC, bold20, bold15, y1);
        pDC->SetBkMode(previousMode);
    }
    pDC->SelectObject(previous);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pInfo->m_rectDraw = rect;
    pInfo->m_rectDraw.top = y0;
}

void CVamberDoc::PrintAtValues(CDC* pDC, CFont& bold20, CFont& bold15, int y1)
{
    const CRecord& at = m_pFullBreathMap->GetATRecord();
    double peak[ONLINE_PARAM_COUNT] = {};
    GetExerciseMaxima(peak, ONLINE_PARAM_COUNT);
    const double vo2 = at.GetParamValue(P_VO2);

    // The O2 uptake at the AT against the exercise's highest and the predicted one. The second
    // line follows the first at the table's line pitch, so that it stands as far above the table's
    // heading as the table's lines stand apart.
    const int maxLine = y1 + 30, predictedLine = maxLine + AtTableLine;
    const auto column = [](int i) { return CReportFonts::ListItem(IDS_AT_VIEWS_COLUMNS, i); };
    pDC->SelectObject(&bold20);
    pDC->SetTextAlign(TA_LEFT | TA_BOTTOM);
    pDC->TextOut(580, y1, column(0));
    pDC->SelectObject(&bold15);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->TextOut(630, y1, column(1));
    pDC->TextOut(450, maxLine, column(2));
    pDC->TextOut(450, predictedLine, column(3));
    pDC->TextOut(580, maxLine, Percent("%.2f", vo2, peak[P_VO2]));
    const double predicted = m_predictParams.FindValue(COnLineParam(P_VO2).GetName());
    if (predicted != NO_VALUE)
        pDC->TextOut(580, predictedLine, Percent("%.2f", vo2, predicted));
    CString range;
    range.Format("%d - %d %%", 40, 60);
    pDC->TextOut(645, maxLine, range);
    pDC->TextOut(645, predictedLine, range);

    // The table of the values at the AT, in four groups.
    struct Line {
        int dy;
        int param;
    };
    constexpr Line lines[] = {{130, 19}, {150, 17}, {170, 14}, {190, 15}, {210, 7},  {260, 6},  {280, 3},
                              {300, 13}, {350, 22}, {370, 23}, {390, 30}, {410, 31}, {460, 16}, {480, 4}};
    constexpr int groups[] = {110, 240, 330, 440};
    const int yy0 = y1 + 70;
    pDC->SelectObject(&bold20);
    const CString valueHeading = CReportFonts::ListItem(IDS_AT_TABLE_HEADINGS, 1);
    pDC->TextOut(450, yy0, CReportFonts::ListItem(IDS_AT_TABLE_HEADINGS, 0));
    pDC->TextOut(650, yy0, valueHeading);
    pDC->SelectObject(&bold15);
    for (int g = 0; g < 4; ++g)
        pDC->TextOut(450, y1 + groups[g], CReportFonts::ListItem(IDS_AT_TABLE_GROUPS, g));
    for (const Line& line : lines) {
        const COnLineParam param(line.param);
        const double v = at.GetParamValue(line.param);
        pDC->TextOut(450, y1 + line.dy, param.GetName());
        pDC->TextOut(530, y1 + line.dy, param.GetUnit());
        pDC->TextOut(650, y1 + line.dy, CReportFonts::Value("%.1f", v));
    }
    const int yy19 = y1 + 500;
    pDC->TextOut(450, yy19, CReportFonts::Text(IDS_AT_TABLE_HR_MAX));
    pDC->TextOut(530, yy19, CReportFonts::Text(IDS_AT_TABLE_PERCENT));
    pDC->TextOut(650, yy19, Percent("%.0f", at.GetParamValue(P_HR), peak[P_HR]));

    CReportFonts::Rule(pDC, 450, 650 + pDC->GetTextExtent(valueHeading).cx, yy0 + 30);
}
