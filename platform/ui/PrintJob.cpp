#include "ui/PrintJob.h"

#include "core/AtomicFile.h"
#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>

int RunPrintJob(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName)
{
    if (!view.OnPreparePrinting(&info))
        return -1;
    if (dc.StartDoc(docName) <= 0)
        return -1;
    view.OnBeginPrinting(&dc, &info);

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

int PrintViewToPdf(CView& view, const CString& path, CPrintInfo& info, int dpi)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int printed;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(dpi);
        CDC dc;
        dc.AttachDevice(&writer, true);
        printed = RunPrintJob(view, dc, info, path);
    }
    if (printed < 0)
        return -1;
    CAtomicFile file;
    const QByteArray& bytes = buffer.data();
    if (!file.Open(path) || !file.Write(bytes.constData(), size_t(bytes.size())) || !file.Commit())
        return -1;
    return printed;
}
