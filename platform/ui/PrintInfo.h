// CPrintInfo: what a print job tells the view that prints, and what the view tells the job back:
// the page range, the page being printed, the area to draw into and whether to go on. The page
// range lives in the print dialog's data (m_pPD), as the framework keeps it, so the dialog and the
// job read the same numbers.
#pragma once

#include "core/Geometry.h"
#include "core/String.h"
#include "core/Types.h"
#include "ui/PrintDialog.h"

class CPrintInfo {
public:
    CPrintInfo() = default;
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    // An unknown page count is 0xFFFF: the job then prints while the view says to go on
    // (m_bContinuePrinting), which by default is the first page only.
    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The first and last page to print: the dialog's range when the user chose one, else the
    // document's pages.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    CPrintDialog m_printDialog;
    CPrintDialog* m_pPD = &m_printDialog;
    BOOL m_bDirect = FALSE;  // printing without the dialog
    BOOL m_bPreview = FALSE; // the job shows a preview instead of printing
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc = "Page %u\nPages %u-%u\n";
    void* m_lpUserData = nullptr;
    // The printable area of the current page in logical units, set before each OnPrint.
    CRect m_rectDraw;
};
