#include "documents/ReportFonts.h"

#include <cstdio>

namespace {

// The shared library's list of font faces; the reports print in its third.
constexpr UINT kFontFacesList = 40003;
constexpr int kReportFace = 2;

} // namespace

BOOL CReportFonts::Add(int height, int weight, bool italic)
{
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", ListItem(kFontFacesList, kReportFace).GetString());
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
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
    for (int i = 0; i < n && start >= 0; ++i)
        item = list.Tokenize("\n", start);
    return item;
}
