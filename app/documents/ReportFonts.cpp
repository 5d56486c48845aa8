/*
 * Keeps the fonts in the order they are added, so that a page reaches each by its index, and turns
 * numbers and resource strings into cell text. Percent goes through Positive, Positive through
 * Value and Value through Number, each adding its own test before the printf formatting.
 */
#include "documents/ReportFonts.h"

#include "measure/rows/NoValue.h"
#include "ui/DC.h"

#include <cmath>
#include <cstdio>

namespace {

// The shared library's list of font faces; the reports print in its third.
constexpr UINT kFontFacesList = 40003;
constexpr int kReportFace = 2;

} // namespace

BOOL CReportFonts::Add(int height, int weight, bool italic)
{
    return Add(ListItem(kFontFacesList, kReportFace), height, weight, italic);
}

BOOL CReportFonts::Add(const CString& face, int height, int weight, bool italic)
{
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.GetString());
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // The entry is added before the font is made, so a failed call still takes up an index.
    // Growing a deque at its end leaves references to the earlier fonts valid.
    m_fonts.emplace_back();
    return m_fonts.back().CreateFontIndirect(&lf);
}

CString CReportFonts::Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString CReportFonts::ListItem(UINT listId, int n)
{
    const CString list = Text(listId);
    int start = 0;
    CString item = list.Tokenize("\n", start);
    // The start position turns negative when the list runs out, which ends the search early.
    for (int i = 0; i < n && start >= 0; ++i)
        item = list.Tokenize("\n", start);
    return item;
}

CString CReportFonts::Number(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

bool CReportFonts::IsKnown(double value) { return value != NO_VALUE && std::isfinite(value); }

CString CReportFonts::Value(const char* format, double value)
{
    return IsKnown(value) ? Number(format, value) : CString(Missing);
}

CString CReportFonts::Positive(const char* format, double value)
{
    return value > 0 ? Value(format, value) : CString(Missing);
}

CString CReportFonts::Percent(const char* format, double value, double of)
{
    // 30 of 40 gives 75; a NaN fails the comparisons and gives the missing mark.
    return value > 0 && of > 0 ? Positive(format, 100.0 * value / of) : CString(Missing);
}

void CReportFonts::Rule(CDC* pDC, int x0, int x1, int y)
{
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* previous = pDC->SelectObject(&pen);
    pDC->MoveTo(x0, y);
    pDC->LineTo(x1, y);
    // The pen must leave the device context before it is destroyed at the end of this scope.
    pDC->SelectObject(previous);
}
