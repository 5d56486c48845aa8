#include "ui/PrintJob.h"

#include "core/AtomicFile.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

int RunPrintJob(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName)
{
    if (!view.OnPreparePrinting(&info))
        return -1;
    return RunPageLoop(view, dc, info, docName);
}

int RunPageLoop(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName)
{
    if (dc.StartDoc(docName) <= 0)
        return -1;
    view.OnBeginPrinting(&dc, &info);
    // A job without pages prints nothing, not even an empty sheet.
    if (info.GetMaxPage() == 0) {
        view.OnEndPrinting(&dc, &info);
        dc.AbortDoc();
        return 0;
    }

    int printed = 0;
    bool failed = false;
    UINT from = info.GetFromPage(), to = info.GetToPage();
    // 'to' may be 0xFFFF (count not known): the view ends the job through m_bContinuePrinting.
    for (info.m_nCurPage = from; info.m_nCurPage <= to; ++info.m_nCurPage) {
        info.m_bContinuePrinting = TRUE;
        view.OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (dc.StartPage() <= 0) {
            failed = true;
            break;
        }
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.DPtoLP(&info.m_rectDraw);
        view.OnPrint(&dc, &info);
        if (dc.EndPage() <= 0) {
            failed = true;
            break;
        }
        ++printed;
    }

    view.OnEndPrinting(&dc, &info);
    if (failed) {
        dc.AbortDoc();
        return -1;
    }
    return dc.EndDoc() > 0 ? printed : -1;
}

namespace {

// The pages of a prepared job into a PDF file, written whole or not at all.
int WritePdf(CView& view, const CString& path, CPrintInfo& info, int dpi, LPCTSTR docName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int printed;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageLayout(PageLayoutOf(*info.m_pPD));
        CDC dc;
        dc.AttachDevice(&writer, true);
        printed = RunPageLoop(view, dc, info, docName);
    }
    if (printed <= 0)
        return printed;
    CAtomicFile file;
    const QByteArray& bytes = buffer.data();
    if (!file.Open(path) || !file.Write(bytes.constData(), size_t(bytes.size())) || !file.Commit())
        return -1;
    return printed;
}

} // namespace

int PrintViewToPdf(CView& view, const CString& path, CPrintInfo& info, int dpi)
{
    if (!view.OnPreparePrinting(&info))
        return -1;
    return WritePdf(view, path, info, dpi, path);
}

int PrintPreparedJob(CView& view, CPrintInfo& info, LPCTSTR docName)
{
    const CPrintDialog& dialog = *info.m_pPD;
    if (dialog.PrintToFile())
        return dialog.m_outputFile.IsEmpty() ? -1 : WritePdf(view, dialog.m_outputFile, info, kPrintDpi, docName);
    QPrinter printer(QPrinter::HighResolution);
    if (!dialog.m_printerName.IsEmpty())
        printer.setPrinterName(QString::fromStdString(dialog.m_printerName.ToUtf8()));
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat)
        return -1;
    printer.setDocName(QString::fromStdString(CString(docName).ToUtf8()));
    printer.setCopyCount(std::max(1, dialog.GetCopies()));
    const QPageLayout layout = PageLayoutOf(dialog);
    printer.setPageOrientation(layout.orientation());
    printer.setPageSize(layout.pageSize());
    CDC dc;
    dc.AttachDevice(&printer, true);
    return RunPageLoop(view, dc, info, docName);
}

int RenderPreviewPages(CView& view, CPrintInfo& info, int dpi, std::vector<QImage>& pages)
{
    pages.clear();
    // The view draws the sheet as for the printer (the PDF's resolution; A4: 4961 x 7016) and
    // the pages come out scaled to 'dpi' (A4 at 96 dpi: 794 x 1123): a view that sizes text or
    // pens in device units shows them in the preview as they print.
    const QRectF sheet = PageLayoutOf(*info.m_pPD).fullRect(QPageLayout::Millimeter);
    const auto pixels = [](double mm, int at) { return int(std::lround(mm * at / 25.4)); };
    CDC dc;
    dc.AttachPages(&pages, CSize(pixels(sheet.width(), kPrintDpi), pixels(sheet.height(), kPrintDpi)), kPrintDpi,
                   dpi);
    const int printed = RunPageLoop(view, dc, info, "");
    if (printed <= 0)
        pages.clear();
    return printed;
}
