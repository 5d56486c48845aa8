// CTextPrinter: a text laid out over printed pages and printed page by page. The text is broken
// into lines the way a multi-line edit control wraps it (at blanks to the width of the line box,
// at "\r\n", and inside a word that is wider than the line), and wrapped lines are justified.
#pragma once

#include "core/String.h"
#include "ui/Gdi.h"

#include <vector>

class CDC;
struct CPrintInfo;

class CTextPrinter {
public:
    CTextPrinter(const char* faceName, int lineHeight, int weight, BYTE italic);
    virtual ~CTextPrinter();
    CTextPrinter(const CTextPrinter&) = delete;
    CTextPrinter& operator=(const CTextPrinter&) = delete;

    // Lays out 'text' from page 'page' at vertical offset y (logical units) and advances both past
    // it. 'width' is the page width with both margins, 'keepLines' the number of first lines that
    // must stay on one page. 0 on failure, after drawing the reason at (0, 0).
    int CalcPrintLayout(CDC* dc, const char* text, UINT& page, int& y, int width, int margin, int pageHeight,
                        int keepLines);
    // Prints the laid-out lines that fall on info's current page.
    void PrintPage(CDC* dc, CPrintInfo* info);
    int IsEmpty() const { return m_lineCount == 0; }
    static const char* GetLineBreak() { return "\r\n"; }

    int GetLineCount() const { return m_lineCount; }
    UINT GetFirstPage() const { return m_firstPage; }
    UINT GetLastPage() const { return m_lastPage; }

    // Draws one line at (x, y) in device units; the default draws its text, spreading the extra
    // width of a justified line over its blanks. A derived printer may draw lines differently.
    virtual void PrintLine(CDC* dc, int x, int y, int lineIndex, const char* line);

private:
    struct Line {
        int start, end; // byte range in the text; a line ends where the next one starts
    };

    BOOL CreateFont(int height);
    // Width in device units of a piece of text with tabs expanded; the font is selected and the
    // device context is in MM_TEXT.
    int TextWidth(CDC* dc, const CString& text) const;
    void BreakLines(CDC* dc);
    int LastFit(CDC* dc, int start, int end) const;

    CString m_faceName;
    int m_lineHeight;
    int m_weight;
    BYTE m_italic;
    CFont m_font;
    int m_fontHeight = 0;

    CString m_text;
    std::vector<Line> m_lines;
    int m_lineCount = 0;
    UINT m_firstPage = 0;
    UINT m_lastPage = 0;
    int m_linesPerPage = 0;
    int m_firstPageLines = 0;
    int m_margin = 0;
    int m_firstOffset = 0;
    CSize m_box;     // line box in device units
    int m_tabWidth = 0;

    // The justification of the line being printed: extra width spread over its blanks.
    int m_justifyExtra = 0;
    int m_justifyBlanks = 0;
};
