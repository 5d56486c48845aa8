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

// Prints on the device of 'dc' (attached as a printing device); returns the number of pages
// printed, or -1 when the view cancelled or the device failed (the job is then aborted).
int RunPrintJob(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName);
// The same for a job whose OnPreparePrinting already ran (the print commands, which show the
// print dialog in between): OnBeginPrinting, the pages, OnEndPrinting.
int RunPageLoop(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName);

// The same into a PDF file of A4 pages at 'dpi'. The file is written whole or not at all: a job
// that fails leaves an existing file as it was.
int PrintViewToPdf(CView& view, const CString& path, CPrintInfo& info, int dpi = 600);

// A prepared job on what its print dialog chose: the PDF file with PD_PRINTTOFILE, else the CUPS
// printer of that name (the default printer when none is named), with the dialog's copies.
// -1 when the printer is unknown or the job failed.
int PrintPreparedJob(CView& view, CPrintInfo& info, LPCTSTR docName);

// A prepared job's pages drawn into A4 images at 'dpi', for the print preview; empty when the
// job failed.
std::vector<QImage> RenderPreviewPages(CView& view, CPrintInfo& info, int dpi);
