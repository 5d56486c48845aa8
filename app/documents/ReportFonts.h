// CReportFonts: the fonts of a report page, all of the face that the shared library names for
// reports, made from one description; with the string-table helpers the report pages share.
#pragma once

#include "core/String.h"
#include "ui/Gdi.h"

class CDC;

#include <deque>

class CReportFonts {
public:
    // Adds a font of 'height' report units and 'weight', italic when asked; FALSE when it cannot
    // be made.
    BOOL Add(int height, int weight, bool italic = false);
    // The same in another face.
    BOOL Add(const CString& face, int height, int weight, bool italic = false);
    CFont& operator[](size_t i) { return m_fonts[i]; }

    // A string of the resources, and item 'n' (0-based) of a list separated by line breaks.
    static CString Text(UINT id);
    static CString ListItem(UINT listId, int n);
    // A number as printf formats it.
    static CString Number(const char* format, double value);
    // What a printed cell shows for a value that was never measured or cannot be computed.
    static constexpr const char* Missing = "----";
    // Neither the no-value marker nor a result that is not a finite number.
    static bool IsKnown(double value);
    // A value, or the missing mark for one that is not known.
    static CString Value(const char* format, double value);
    // A quantity that only exists when positive (an O2 uptake, a heart rate, a duration): the
    // missing mark for anything else.
    static CString Positive(const char* format, double value);
    // 100 value / of when both are positive: a share of a missing or zero reference is no number.
    static CString Percent(const char* format, double value, double of);
    // A solid black rule one unit wide from (x0, y) to (x1, y).
    static void Rule(CDC* pDC, int x0, int x1, int y);

private:
    std::deque<CFont> m_fonts;
};
