// The print job of a view: the page loop that the print and print-preview commands run, on any
// paged device (printer or PDF) behind a CDC.
//
// OnPreparePrinting (FALSE cancels), OnBeginPrinting, then for each page of the range:
// OnPrepareDC (which may end the job by clearing m_bContinuePrinting), StartPage, m_rectDraw set
// to the page in logical units, OnPrint, EndPage; then OnEndPrinting and EndDoc. The printer dialog
// and the preview window are the window layer's; they call this loop.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CDC;
class CPrintInfo;
class CView;

// Prints on the device of 'dc' (attached as a printing device); returns the number of pages
// printed, or -1 when the view cancelled or the device failed (the job is then aborted).
int RunPrintJob(CView& view, CDC& dc, CPrintInfo& info, LPCTSTR docName);

// The same into a PDF file of A4 pages at 'dpi'. The file is written whole or not at all: a job
// that fails leaves an existing file as it was.
int PrintViewToPdf(CView& view, const CString& path, CPrintInfo& info, int dpi = 600);
