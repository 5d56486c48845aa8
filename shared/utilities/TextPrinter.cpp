/*
 * Breaks a text into lines once for a given device and then prints any of its pages from the
 * stored line ranges. The layout step fixes the font, the line box in device units and the split
 * over pages, and the page step relies on all of them, so a layout must come first and the
 * printing device must have the same resolution. Line measuring and drawing both run in MM_TEXT,
 * inside a saved device context that is restored afterwards. The justification of the current line
 * passes from the page step to the line drawing through two members.
 */
#include "utilities/TextPrinter.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "utilities/Text.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Tab stops every eight average characters, as an edit control sets them by default.
constexpr int kTabChars = 8;

} // namespace

CTextPrinter::CTextPrinter(const char* faceName, int lineHeight, int weight, BYTE italic)
    : m_faceName(faceName), m_lineHeight(lineHeight), m_weight(weight), m_italic(italic)
{
}

CTextPrinter::~CTextPrinter() = default;

BOOL CTextPrinter::CreateFont(int height)
{
    // One font per device resolution: a layout for another device gets a font of its line height.
    if (!m_font.IsNull() && m_fontHeight == height)
        return TRUE;
    m_font.DeleteObject();
    // Cleared before the attempt, so that a failed creation is not taken for a cached font next
    // time.
    m_fontHeight = 0;
    if (!m_font.CreateFont(height, 0, 0, 0, m_weight, m_italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, m_faceName))
        return FALSE;
    m_fontHeight = height;
    return TRUE;
}

int CTextPrinter::CalcPrintLayout(CDC* dc, const char* text, UINT& page, int& y, int width, int margin,
                                  int pageHeight, int keepLines)
{
    // Clearing the count first means that after any failure the object is empty and prints
    // nothing.
    m_lineCount = 0;
    m_lines.clear();
    m_text = text;
    if (!dc)
        return 0;
    // An empty text counts as success and leaves page and y where they were.
    if (m_text.IsEmpty())
        return 1;
    if (pageHeight < m_lineHeight || width - 2 * margin < m_lineHeight) {
        dc->TextOut(0, 0, "Insufficient space to print text.");
        return 0;
    }
    SIZE box{width - 2 * margin, m_lineHeight};
    if (dc->GetMapMode() != MM_TEXT)
        dc->LPtoDP(&box);
    // In mapping modes whose y axis points up the converted height is negative; only the size
    // matters here.
    m_box = CSize(std::abs(box.cx), std::abs(box.cy));
    if (!CreateFont(m_box.cy)) {
        dc->TextOut(0, 0, "Failed to create font.");
        return 0;
    }
    BreakLines(dc);
    const int count = int(m_lines.size());

    const int linesPerPage = pageHeight / m_lineHeight;
    // A text shorter than keepLines has to keep just its own lines together.
    const int keep = std::min(keepLines, count);
    if (linesPerPage < keep) {
        m_lines.clear();
        dc->TextOut(0, 0, "Can't print header lines.");
        return 0;
    }
    // With a page of 100, lines of 10 and y at 75, two lines fit; if three must stay together, the
    // text starts at the top of the next page.
    if (y >= pageHeight || (pageHeight - y) / m_lineHeight < keep) {
        ++page;
        y = 0;
    }
    m_lineCount = count;
    m_linesPerPage = linesPerPage;
    m_margin = margin;
    m_firstPage = page;
    m_firstOffset = y;
    m_firstPageLines = (pageHeight - y) / m_lineHeight;
    if (m_firstPageLines < count) {
        // Example with lines of 10, ten per page, 3 on the first page and 25 in all: 22 remain,
        // page grows by 3 and the last page holds 2, so y becomes 20. With 20 remaining, page
        // grows by 2 and the remainder of 0 stands for a full page, so y becomes 100.
        int rest = count - m_firstPageLines;
        page += UINT((rest + linesPerPage - 1) / linesPerPage);
        int onLastPage = rest % linesPerPage;
        y = (onLastPage ? onLastPage : linesPerPage) * m_lineHeight;
    } else {
        y += count * m_lineHeight;
    }
    m_lastPage = page;
    return 1;
}

int CTextPrinter::TextWidth(CDC* dc, const CString& text) const
{
    int x = 0, segment = 0;
    // The loop runs one step past the end so that the piece after the last tab is measured too.
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i < text.GetLength() && text[i] != '\t')
            continue;
        if (i > segment)
            x += dc->GetTextExtent(text.Mid(segment, i - segment)).cx;
        // A tab moves to the next stop strictly beyond x: with stops every 80, 50 goes to 80 and
        // 80 goes to 160.
        if (i < text.GetLength())
            x = (x / m_tabWidth + 1) * m_tabWidth;
        segment = i + 1;
    }
    return x;
}

int CTextPrinter::LastFit(CDC* dc, int start, int end) const
{
    // Whole words while they fit; the blanks after a word stay on its line however wide they are.
    int lineEnd = start;
    while (lineEnd < end) {
        int wordEnd = lineEnd;
        while (wordEnd < end && !IsBlank(m_text[wordEnd]))
            ++wordEnd;
        // The line is measured from its start each time, because the width of a tab depends on
        // where it stands.
        if (TextWidth(dc, m_text.Mid(start, wordEnd - start)) > m_box.cx)
            break;
        while (wordEnd < end && IsBlank(m_text[wordEnd]))
            ++wordEnd;
        lineEnd = wordEnd;
    }
    // Apart from an empty range the result lies beyond start, which keeps the loop in BreakLines
    // moving forward.
    if (lineEnd > start || start == end)
        return lineEnd;
    // A word wider than the line is broken between characters, at least one per line.
    int fit = start + 1;
    while (fit < end && TextWidth(dc, m_text.Mid(start, fit + 1 - start)) <= m_box.cx)
        ++fit;
    return fit;
}

void CTextPrinter::BreakLines(CDC* dc)
{
    int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SelectObject(&m_font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    // The width is used as a divisor, so it must not become zero.
    m_tabWidth = kTabChars * std::max<int>(1, tm.tmAveCharWidth);

    const CString breakText = GetLineBreak();
    int start = 0;
    for (;;) {
        int paragraphEnd = m_text.Find(breakText, start);
        bool hardBreak = paragraphEnd >= 0;
        if (!hardBreak)
            paragraphEnd = m_text.GetLength();
        // An empty paragraph is one empty line; a hard break belongs to the line before it.
        int pos = start;
        // "ab\r\n\r\nc" gives the ranges 0-4, 4-6 and 6-7 when the words fit; the body has to run
        // once even for the empty paragraph in the middle.
        do {
            int end = LastFit(dc, pos, paragraphEnd);
            if (end == paragraphEnd && hardBreak)
                end += breakText.GetLength();
            m_lines.push_back({pos, end});
            pos = end;
        } while (pos < paragraphEnd);
        if (!hardBreak)
            break;
        start = paragraphEnd + breakText.GetLength();
    }
    dc->RestoreDC(saved);
}

void CTextPrinter::PrintPage(CDC* dc, CPrintInfo* info)
{
    if (!dc || !info || m_lineCount == 0 || info->m_nCurPage < m_firstPage || info->m_nCurPage > m_lastPage)
        return;
    const bool firstPage = info->m_nCurPage == m_firstPage;
    const int first = firstPage ? 0 : m_firstPageLines + int(info->m_nCurPage - m_firstPage - 1) * m_linesPerPage;
    const int last = std::min(first + (firstPage ? m_firstPageLines : m_linesPerPage), m_lineCount);

    // Line 0 of the page, in device units of the caller's mapping.
    POINT origin{m_margin, info->m_rectDraw.top};
    // Both conversions must come before the switch to MM_TEXT, while the caller's mapping is still
    // in force.
    dc->LPtoDP(&origin);
    SIZE offset{0, firstPage ? m_firstOffset : 0};
    dc->LPtoDP(&offset);

    int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    CPoint viewport = dc->GetViewportOrg();
    // This puts logical (0, 0) on the first line: with the viewport at 0, an origin of (50, 40)
    // and an offset of 30, the window origin is (-50, -70) and the line lands at device (50, 70).
    dc->SetWindowOrg(viewport.x - origin.x, viewport.y - origin.y - std::abs(offset.cy));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->SelectObject(&m_font);

    const CString breakText = GetLineBreak();
    for (int i = first; i < last; ++i) {
        const Line& range = m_lines[size_t(i)];
        CString line = m_text.Mid(range.start, range.end - range.start);
        int indent = 0;
        m_justifyExtra = m_justifyBlanks = 0;
        if (line.Right(breakText.GetLength()) == breakText) {
            line = line.Left(line.GetLength() - breakText.GetLength());
        } else if (range.end < m_text.GetLength()) {
            // A wrapped line fills the box: leading tabs indent it, the rest is spread over its blanks.
            int tabs = 0;
            while (tabs < line.GetLength() && line[tabs] == '\t')
                ++tabs;
            indent = tabs * m_tabWidth;
            line = line.Mid(tabs);
            line.Replace('\t', ' ');
            // Blanks at the wrap point may reach past the box, so they are dropped before the
            // width and the blanks are counted.
            line.TrimRight(' ');
            int blanks = GetCharCount(line, ' ');
            if (blanks > 0) {
                // In a box of 1000 with an indent of 80 and a text 890 wide, 30 units remain to be
                // spread.
                m_justifyExtra = std::max(0, m_box.cx - TextWidth(dc, line) - indent);
                m_justifyBlanks = blanks;
            }
        }
        PrintLine(dc, indent, (i - first) * m_box.cy, i, line);
    }
    m_justifyExtra = m_justifyBlanks = 0;
    dc->RestoreDC(saved);
}

void CTextPrinter::PrintLine(CDC* dc, int x, int y, int, const char* line)
{
    CString text(line);
    if (m_justifyBlanks <= 0 || m_justifyExtra <= 0) {
        dc->TextOut(x, y, text);
        return;
    }
    // Each blank gets an equal share of the extra width; the first ones take the remainder.
    int blank = 0, start = 0;
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i < text.GetLength() && text[i] != ' ')
            continue;
        int end = std::min(i + 1, text.GetLength());
        CString piece = text.Mid(start, end - start);
        dc->TextOut(x, y, piece);
        // An extra of 10 over 4 blanks gives shares of 3, 3, 2 and 2. Each piece carries its own
        // blank, so the share is added after it.
        x += dc->GetTextExtent(piece).cx + m_justifyExtra / m_justifyBlanks +
             (blank < m_justifyExtra % m_justifyBlanks ? 1 : 0);
        ++blank;
        start = end;
    }
}
