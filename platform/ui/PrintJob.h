// The print job of a view: the page loop that the print and print-preview commands run, on any
// paged device (printer or PDF) behind a CDC.
//
// OnPreparePrinting (FALSE cancels), OnBeginPrinting, then for each page of the range:
// OnPrepareDC (which may end the job by clearing m_bContinuePrinting), StartPage, m_rectDraw set
// to the page in logical units, OnPrint, EndPage; then OnEndPrinting and EndDoc. The view's print
// commands (the print dialog, then the printer or PDF) and its print preview (PreviewWnd.h) run
// this same loop.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <QImage>

#include <vector>

class CDC;
class CPrintInfo;
class CView;

// The resolution of the PDF files printed and of the pages the print preview lays out.
constexpr int kPrintDpi = 600;

// Prints on the device of 'dc' (attached as a printing device); returns the number of pages
// printed, or -1 when the view cancelled or the device failed (the job is then aborted). A job
// whose page count is 0 after OnBeginPrinting is aborted before its first page and returns 0.
int RunPrintJob(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName);
// The same for a job whose OnPreparePrinting already ran (the print commands, which show the
// print dialog in between): OnBeginPrinting, the pages, OnEndPrinting.
int RunPageLoop(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName);

// The same into a PDF file at 'dpi', on the paper and in the orientation of the job's print
// dialog data (A4 portrait unless chosen). The file is written whole or not at all: a job that
// fails or has no pages leaves an existing file as it was.
int PrintViewToPdf(CView& view, const CString& path, CPrintInfo& info, int dpi = kPrintDpi);

// A prepared job on what its print dialog chose: the PDF file with PD_PRINTTOFILE, else the CUPS
// printer of that name (the default printer when none is named), with the dialog's copies, paper
// and orientation. -1 when the printer is unknown or the job failed; 0 for a job without pages.
int PrintPreparedJob(CView& view, CPrintInfo& info, LPCTSTR docName);

// A prepared job's pages, laid out as at kPrintDpi, drawn into images of the dialog's paper and
// orientation at 'dpi', for the print preview; the pages printed (0 for a job without pages, -1 when it failed, 'pages' then
// empty).
int RenderPreviewPages(CView& view, CPrintInfo& info, int dpi, std::vector<QImage>& pages);
