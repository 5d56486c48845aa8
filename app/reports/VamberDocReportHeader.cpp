// The running header and footer of every report page, the lab's name on the first page, and the
// events and comment pages. Positions are in report units (0.01 inch, y down).
#include "documents/VamberDoc.h"

#include "../../resources/Vamber/resource.h"
#include "documents/ReportFonts.h"
#include "measure/rows/Marker.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "patient/PatientData.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "utilities/Dates.h"
#include "utilities/Drawing.h"

#include <algorithm>
#include <array>

namespace {

constexpr UINT kMonthNames = 40000;
constexpr int kLeft = 30;
// Events page: line step and gap after an event, 0.7 and 1.5 of the title's height.
constexpr int kEventLineStep = 17;
constexpr int kEventGap = 37;
constexpr int kCommentFirstLine = 65;
constexpr int kCommentLineStep = 25;

// Restores the device context's font and text alignment when a page operation returns.
class CTextState {
public:
    // Declare it after the fonts an operation creates: locals are destroyed in reverse order, so
    // the old font is back in the device context before the created ones go.
    explicit CTextState(CDC* dc) : m_dc(dc), m_font(dc->GetCurrentFont()), m_align(dc->GetTextAlign()) {}
    ~CTextState()
    {
        m_dc->SetTextAlign(m_align);
        m_dc->SelectObject(m_font);
    }
    CTextState(const CTextState&) = delete;
    CTextState& operator=(const CTextState&) = delete;

private:
    CDC* m_dc;
    CFont* m_font;
    UINT m_align;
};

void Text(CDC* dc, CFont& font, UINT align, int x, int y, const CString& text)
{
    dc->SelectObject(&font);
    dc->SetTextAlign(align);
    dc->TextOut(x, y, text);
}

} // namespace

void CVamberDoc::PrintHeader(CDC* pDC, CPrintInfo* pInfo)
{
    // A reference, so the new top and bottom reach the caller as the space left for the body; T, R
    // and B keep the page's own edges for the drawing below.
    CRect& rect = pInfo->m_rectDraw;
    const int T = rect.top, R = rect.right, B = rect.bottom;
    const int k = GetFooterLines(rect.Width());
    const CVamberApp& app = theApp();
    CReportFonts fonts;
    // Indexes into fonts, in the order of the Add calls. The && chain stops at the first failure,
    // so they hold only when made is true.
    enum { LOGO, TITLE, SUBTITLE, LABEL, VALUE, FOOTER };
    const bool made = fonts.Add(50, FW_BOLD) && fonts.Add(35, FW_BOLD, true) && fonts.Add(25, FW_BOLD, true) &&
                      fonts.Add(15, FW_BOLD) && fonts.Add(15, FW_NORMAL) && fonts.Add(10, FW_NORMAL);
    // The body is the same whether or not the header could be drawn.
    rect.top = T + 130;
    // Each footer line takes 10 units. With k = 3 the body ends at B - 50, the lower rule lies at
    // B - 40 and the footer text starts at B - 30.
    rect.bottom = B - 10 * k - 20;
    if (!made)
        return;
    CTextState state(pDC);
    const UINT leftTop = TA_LEFT | TA_TOP, rightTop = TA_RIGHT | TA_TOP;

    if (!DrawBitmap(pDC, IDB_REPORT_LOGO, kLeft, T + 20, 5, nullptr, app.m_nPrintColor == 0 ? 1 : 0))
        Text(pDC, fonts[LOGO], leftTop, kLeft, T + 20, "Kelm");
    Text(pDC, fonts[TITLE], rightTop, R - 30, T + 20, CReportFonts::Text(IDR_MAINFRAME));
    Text(pDC, fonts[SUBTITLE], rightTop, R - 30, T + 55, CReportFonts::Text(IDS_REPORT_SUBTITLE));

    // Patient block: labels in bold, values in one column after the widest label.
    pDC->SelectObject(&fonts[LABEL]);
    // All five labels are measured even when the test date's row is left out, so the value column
    // stands at the same x in both cases.
    int labelWidth = 0;
    for (int i = 0; i < 5; ++i)
        labelWidth = std::max(labelWidth, int(pDC->GetTextExtent(CReportFonts::ListItem(IDS_REPORT_PATIENT_LABELS, i)).cx));
    const int xv = 90 + labelWidth + 5 * int(pDC->GetTextExtent(" ").cx);
    std::array<CString, 5> values;
    if (m_pPatient) {
        values[0] = m_pPatient->GetName();
        values[1] = MakeStrDate(m_pPatient->m_dateOfBirth, kMonthNames);
        values[2].Format("%d cm", int(m_pPatient->m_nHeight));
        values[3].Format("%.1f kg", m_pPatient->m_dWeight);
    }
    COleDateTime testDate;
    const int rows = m_pTestData && m_pTestData->GetTestDate(testDate) ? 5 : 4;
    if (rows == 5)
        values[4] = MakeStrDateTime(testDate, kMonthNames, 0);
    for (int i = 0; i < rows; ++i) {
        Text(pDC, fonts[LABEL], leftTop, 90, T + 20 + 15 * i, CReportFonts::ListItem(IDS_REPORT_PATIENT_LABELS, i));
        Text(pDC, fonts[VALUE], leftTop, xv, T + 20 + 15 * i, values[size_t(i)]);
    }

    CPen rule(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* previousPen = pDC->SelectObject(&rule);
    pDC->MoveTo(60, T + 100);
    pDC->LineTo(R - 60, T + 100);
    pDC->MoveTo(60, B - 10 * k - 10);
    pDC->LineTo(R - 60, B - 10 * k - 10);
    // The pen must leave the device context before rule is destroyed at the end of the function.
    pDC->SelectObject(previousPen);

    CString pageDesc = pInfo->m_strPageDesc;
    int start = 0;
    CString pageNumber;
    // The first line of the page description becomes part of the format, so it must hold exactly
    // one number conversion, for the current page: "Page %u" prints as "Page 2 / 7".
    pageNumber.Format(pageDesc.Tokenize("\n", start) + " / %u", pInfo->m_nCurPage, pInfo->GetMaxPage());
    Text(pDC, fonts[VALUE], TA_RIGHT | TA_BOTTOM, R - 30, B - 17, pageNumber);

    PrintFooter(pDC, fonts[FOOTER], B - 10 * k);
}

// Up to three blocks stand side by side from y0: ambient values, gas calibration and spirometry
// calibration. x is the left edge of the next one and moves only past a printed block, so a
// missing one leaves no gap. Font and alignment are not restored here; the CTextState in
// PrintHeader does that.
void CVamberDoc::PrintFooter(CDC* pDC, CFont& font, int y0)
{
    pDC->SelectObject(&font);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    const int w2 = pDC->GetTextExtent("  ").cx;
    int x = kLeft;

    int temperature = 0, pressure = 0, humidity = 0;
    COleDateTime date;
    if (m_pTestData && m_pTestData->GetAmbient(temperature, pressure, humidity, date)) {
        const int numbers[3] = {temperature, pressure, humidity};
        // The literal is split because a hexadecimal escape takes in every hex digit that follows
        // it, and C is one.
        const char* const units[3] = {"\xB0" "C", "hPa", "%"};
        CString labels[3], values[3];
        int wl = 0, wv = 0, wu = 0;
        for (int i = 0; i < 3; ++i) {
            labels[i] = CReportFonts::ListItem(IDS_REPORT_AMBIENT_LABELS, i) + ":";
            values[i].Format("%d", numbers[i]);
            wl = std::max(wl, int(pDC->GetTextExtent(labels[i]).cx));
            wv = std::max(wv, int(pDC->GetTextExtent(values[i]).cx));
            wu = std::max(wu, int(pDC->GetTextExtent(units[i]).cx));
        }
        // The right edge of the values, which are right-aligned. With wl = 60, w2 = 6 and wv = 20
        // it is 30 + 60 + 12 + 20 = 122, and the units start at 128.
        const int xv = kLeft + wl + 2 * w2 + wv;
        for (int i = 0; i < 3; ++i) {
            const int y = y0 + 10 * i;
            pDC->TextOut(kLeft, y, labels[i]);
            pDC->SetTextAlign(TA_RIGHT | TA_TOP);
            pDC->TextOut(xv, y, values[i]);
            pDC->SetTextAlign(TA_LEFT | TA_TOP);
            pDC->TextOut(xv + w2, y, units[i]);
        }
        x = xv + 7 * w2 + wu;
    }

    double o2 = 0, co2 = 0;
    if (GetGasCalibration(o2, co2, date)) {
        CString made, o2Line, co2Line;
        made.Format(IDS_REPORT_GAS_CALIB, MakeStrDateTime(date, kMonthNames, 0).GetString());
        o2Line.Format(IDS_REPORT_GAS_O2, o2);
        co2Line.Format(IDS_REPORT_GAS_CO2, co2);
        pDC->TextOut(x, y0, made);
        pDC->TextOut(x, y0 + 10, o2Line);
        pDC->TextOut(x, y0 + 20, co2Line);
        x += 7 * w2 + pDC->GetTextExtent(made).cx;
    }

    double coefficient = 0;
    // A coefficient of zero counts as no calibration.
    if (m_pTestData && m_pTestData->GetSpiroCalib(coefficient, date) && coefficient != 0) {
        CString made, coefLine;
        made.Format(IDS_REPORT_SPIRO_CALIB, MakeStrDateTime(date, kMonthNames, 0).GetString());
        coefLine.Format(IDS_REPORT_SPIRO_COEF, coefficient);
        pDC->TextOut(x, y0, made);
        pDC->TextOut(x, y0 + 10, coefLine);
    }
}

// The body's top moves down by the same height even when the font fails or both names are empty,
// so the layout below does not depend on what was drawn.
void CVamberDoc::PrintInstitution(CDC* pDC, CPrintInfo* pInfo)
{
    CRect& rect = pInfo->m_rectDraw;
    const CVamberApp& app = theApp();
    CReportFonts fonts;
    if (fonts.Add(25, FW_BOLD, true)) {
        CTextState state(pDC);
        int y = rect.top;
        for (const CString& name : {app.m_strInstName1, app.m_strInstName2}) {
            if (name.IsEmpty())
                continue;
            Text(pDC, fonts[0], TA_CENTER | TA_TOP, rect.right / 2, y, name);
            y += 25;
        }
    }
    rect.top += GetInstitutionHeight();
}

void CVamberDoc::PrintEvents(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect& rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    if (!m_pTestData || !fonts.Add(25, FW_BOLD) || !fonts.Add(15, FW_BOLD) || !fonts.Add(15, FW_NORMAL))
        return;
    CTextState state(pDC);
    const UINT leftTop = TA_LEFT | TA_TOP;
    Text(pDC, fonts[0], leftTop, kLeft, rect.top, CReportFonts::Text(IDS_REPORT_EVENTS));
    int y = rect.top + 50;
    const int count = m_pTestData->GetMarkerCount();
    for (int i = 0; i < count; ++i) {
        const CMarker& marker = *m_pTestData->GetMarker(i);
        Text(pDC, fonts[1], leftTop, kLeft, y, marker.m_strName + "  " + marker.m_time.Format("%H:%M:%S"));
        y += kEventLineStep;
        // Comment lines end at a carriage return; the line feed after it is skipped.
        const CString& comment = marker.m_strComment;
        // For "ab\r\ncd" the loop prints "ab", sets from to 4 and leaves "cd" to the output after
        // the loop.
        int from = 0;
        for (int cr = comment.Find('\r'); cr >= 0; cr = comment.Find('\r', from)) {
            Text(pDC, fonts[2], leftTop, kLeft, y, comment.Mid(from, cr - from));
            y += kEventLineStep;
            from = cr + 2;
        }
        // The last or only line is drawn even when empty, so an event without a comment still
        // takes 17 + 37 = 54 units.
        Text(pDC, fonts[2], leftTop, kLeft, y, from < comment.GetLength() ? comment.Mid(from) : CString());
        y += kEventGap;

        if (i + 1 == count)
            break;
        const CString& next = m_pTestData->GetMarker(i + 1)->m_strComment;
        const int lines = int(std::count(next.GetString(), next.GetString() + next.GetLength(), '\r'));
        // The next event's name would go at y, and its last comment line one step lower plus one
        // step per carriage return. From y = 900 with two returns that is 951, past a bottom of
        // 950, so the message takes the event's place.
        if (y + kEventLineStep + kEventLineStep * lines > rect.bottom) {
            const int left = count - i - 1;
            CString message;
            // One, two to four, and five or more remaining events have separate wordings; left is
            // at least 1 here.
            message.Format(left == 1 ? IDS_REPORT_EVENTS_LEFT_ONE : left <= 4 ? IDS_REPORT_EVENTS_LEFT_FEW
                                                                           : IDS_REPORT_EVENTS_LEFT_MANY,
                           left);
            Text(pDC, fonts[1], leftTop, kLeft, y, message);
            break;
        }
    }
}

void CVamberDoc::PrintComment(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect& rect = pInfo->m_rectDraw;
    CReportFonts fonts;
    if (!m_pTestData || !fonts.Add(25, FW_BOLD) || !fonts.Add(15, FW_NORMAL))
        return;
    CTextState state(pDC);
    Text(pDC, fonts[0], TA_LEFT | TA_TOP, kLeft, rect.top, CReportFonts::Text(IDS_REPORT_COMMENT));
    // This page's share of the lines: its number within the comment's run of pages.
    const CStringArray& lines = m_pTestData->m_textLines;
    // The lookup takes the page as an index from 0, while m_nCurPage counts from 1. The lower
    // bound keeps first from going negative.
    const int run = std::max(1, m_pageKinds.GetPageInRun(int(pInfo->m_nCurPage) - 1));
    const int perPage = m_nCommentLinesPerPage > 0 ? m_nCommentLinesPerPage : int(lines.GetSize());
    // With 100 lines and 40 to a page, the third page prints indexes 80 to 99. On a page beyond
    // the text first is not below last, and only the title appears.
    const int first = (run - 1) * perPage;
    const int last = std::min(int(lines.GetSize()), first + perPage);
    pDC->SelectObject(&fonts[1]);
    for (int i = first; i < last; ++i)
        pDC->TextOut(kLeft, rect.top + kCommentFirstLine + kCommentLineStep * (i - first), lines[i]);
}
