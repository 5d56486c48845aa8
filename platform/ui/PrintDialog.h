// CPrintDialog: the print dialog, where the user chooses the printer (a CUPS printer, or a PDF
// file), the page range and the number of copies. Its data (m_pd, the printer, the file) is what
// the print job reads, the page orientation and paper among it. DoModal goes through the print dialog hook (UiHooks.h) when one is
// installed, else shows Qt's print dialog.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <QPageLayout>
#include <QPageSize>

class CWnd;

// Flags of the dialog's data.
constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                PD_NOPAGENUMS = 0x8, PD_PRINTTOFILE = 0x20, PD_RETURNDEFAULT = 0x400;

// Page orientation and paper of the dialog's page setup.
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11;

struct PRINTDLG {
    DWORD Flags = PD_ALLPAGES;
    WORD nFromPage = 0xFFFF;
    WORD nToPage = 0xFFFF;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
};

class CPrintDialog {
public:
    CPrintDialog();
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES, CWnd* parent = nullptr);

    // IDOK when the user chose to print, IDCANCEL otherwise.
    INT_PTR DoModal();

    BOOL PrintAll() const { return (m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) == 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
    int GetCopies() const { return m_pd.nCopies; }
    // The printer's name; empty for the system's default printer.
    CString GetDeviceName() const { return m_printerName; }

    PRINTDLG m_pd;
    // The CUPS printer to print on (empty: the default one).
    CString m_printerName;
    // With PD_PRINTTOFILE: the PDF file (a program path) the job is written to.
    CString m_outputFile;
    // The page the job prints on, for the printer, the PDF file and the preview alike. A new
    // dialog starts with the page that the last dialog confirmed (A4 portrait at first), as the
    // application's printer set-up keeps it, so a preview shows the page chosen for printing.
    short m_nOrientation;
    short m_nPaperSize;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bPrintSetupOnly = FALSE;

private:
    // The hook's or Qt's dialog.
    INT_PTR Run();
};

// The page of a print job as the dialog chose it, without margins (the views place everything
// on the whole sheet); unknown papers count as A4.
QPageLayout PageLayoutOf(const CPrintDialog& dialog);
short PaperSizeOf(QPageSize::PageSizeId id);
