#include "ui/PrintDialog.h"

#include "core/Paths.h"
#include "core/WinStyles.h"
#include "ui/FileDialog.h"
#include "ui/UiHooks.h"

#include <QPrintDialog>
#include <QPrinter>

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : m_pParentWnd(parent), m_bPrintSetupOnly(printSetupOnly)
{
    m_pd.Flags = flags;
}

INT_PTR CPrintDialog::DoModal()
{
    if (const auto& hook = UiHooks::PrintDialogHook())
        return hook(*this) ? IDOK : IDCANCEL;

    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.IsEmpty())
        printer.setPrinterName(QString::fromStdString(m_printerName.ToUtf8()));
    QPrintDialog dialog(&printer, DialogOwnerWidget(m_pParentWnd));
    const bool knownPages = m_pd.nMaxPage != 0xFFFF && m_pd.nMaxPage >= m_pd.nMinPage;
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, knownPages && !(m_pd.Flags & PD_NOPAGENUMS));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(m_pd.Flags & PD_NOSELECTION));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (knownPages)
        dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;

    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(dialog.fromPage());
        m_pd.nToPage = WORD(dialog.toPage());
    } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        m_pd.Flags |= PD_SELECTION;
    }
    m_pd.nCopies = WORD(std::max(1, printer.copyCount()));
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_pd.Flags |= PD_PRINTTOFILE;
        m_outputFile = Paths::FromHost(printer.outputFileName().toStdString());
    } else {
        m_printerName = CString::FromUtf8(printer.printerName().toStdString());
    }
    return IDOK;
}
