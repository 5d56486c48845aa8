// CPrintDialog: the print dialog, where the user chooses the printer (a CUPS printer, or a PDF
// file), the page range and the number of copies. Its data (m_pd, the printer, the file) is what
// the print job reads. DoModal goes through the print dialog hook (UiHooks.h) when one is
// installed, else shows Qt's print dialog.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CWnd;

// Flags of the dialog's data.
constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                PD_NOPAGENUMS = 0x8, PD_PRINTTOFILE = 0x20, PD_RETURNDEFAULT = 0x400;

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
    CPrintDialog() = default;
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
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bPrintSetupOnly = FALSE;
};
