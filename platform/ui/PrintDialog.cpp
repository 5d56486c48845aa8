/*
 * Carries the print dialog's data into Qt's print dialog and back. DoModal wraps Run, which either
 * hands the whole object to an installed hook or fills a QPrinter from the members, shows
 * QPrintDialog and writes the choices back into m_pd and its neighbours. The orientation and paper
 * also live in two variables shared by all dialogs: the constructors read them and DoModal writes
 * them.
 */
#include "ui/PrintDialog.h"

#include "core/Paths.h"
#include "core/WinStyles.h"
#include "ui/FileDialog.h"
#include "ui/UiHooks.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Scanned in both directions, by PaperSizeOf and PageLayoutOf, so a new paper needs one row here.
// A paper without a row turns into A4 either way.
constexpr std::pair<short, QPageSize::PageSizeId> kPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal}, {DMPAPER_A3, QPageSize::A3},
    {DMPAPER_A4, QPageSize::A4},         {DMPAPER_A5, QPageSize::A5},
};

// The page set-up that the last confirmed dialog chose.
short g_orientation = DMORIENT_PORTRAIT;
short g_paperSize = DMPAPER_A4;

} // namespace

short PaperSizeOf(QPageSize::PageSizeId id)
{
    for (const auto& [paper, size] : kPapers)
        if (size == id)
            return paper;
    return DMPAPER_A4;
}

QPageLayout PageLayoutOf(const CPrintDialog& dialog)
{
    QPageSize::PageSizeId id = QPageSize::A4;
    for (const auto& [paper, size] : kPapers)
        if (paper == dialog.m_nPaperSize)
            id = size;
    const auto orientation = dialog.m_nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(id), orientation, QMarginsF(0, 0, 0, 0));
}

CPrintDialog::CPrintDialog() : m_nOrientation(g_orientation), m_nPaperSize(g_paperSize) {}

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : m_nOrientation(g_orientation), m_nPaperSize(g_paperSize), m_pParentWnd(parent), m_bPrintSetupOnly(printSetupOnly)
{
    m_pd.Flags = flags;
}

INT_PTR CPrintDialog::DoModal()
{
    const INT_PTR result = Run();
    // A cancelled dialog leaves the remembered page alone, even if a hook changed the members
    // before it refused.
    if (result == IDOK) {
        g_orientation = m_nOrientation;
        g_paperSize = m_nPaperSize;
    }
    return result;
}

INT_PTR CPrintDialog::Run()
{
    if (const auto& hook = UiHooks::PrintDialogHook())
        return hook(*this) ? IDOK : IDCANCEL;

    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.IsEmpty())
        printer.setPrinterName(QString::fromStdString(m_printerName.ToUtf8()));
    printer.setPageLayout(PageLayoutOf(*this));
    QPrintDialog dialog(&printer, DialogOwnerWidget(m_pParentWnd));
    // 0xFFFF stands for an unknown page count, and a maximum below the minimum (1 to 0, an empty
    // document) counts as unknown too. The user can then not pick a page range.
    const bool knownPages = m_pd.nMaxPage != 0xFFFF && m_pd.nMaxPage >= m_pd.nMinPage;
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, knownPages && !(m_pd.Flags & PD_NOPAGENUMS));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(m_pd.Flags & PD_NOSELECTION));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (knownPages)
        dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;

    // Flags is both input and output, so the old answers go first while the options stay: 0x6
    // (PD_PAGENUMS with PD_NOSELECTION) becomes 0x4 when all pages are chosen, and PrintAll is
    // then true.
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(dialog.fromPage());
        m_pd.nToPage = WORD(dialog.toPage());
    } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        m_pd.Flags |= PD_SELECTION;
    }
    m_pd.nCopies = WORD(std::max(1, printer.copyCount()));
    const QPageLayout layout = printer.pageLayout();
    m_nOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m_nPaperSize = PaperSizeOf(layout.pageSize().id());
    // Each branch leaves the other's member as it was, so PD_PRINTTOFILE decides whether
    // m_outputFile or m_printerName counts.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_pd.Flags |= PD_PRINTTOFILE;
        m_outputFile = Paths::FromHost(printer.outputFileName().toStdString());
    } else {
        m_printerName = CString::FromUtf8(printer.printerName().toStdString());
    }
    return IDOK;
}
