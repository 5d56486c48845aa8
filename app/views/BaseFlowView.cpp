/*
 * Passes printing on to the document: the framework's begin, page and end calls each go to the
 * matching report method, and do nothing if the document is not a CVamberDoc. On screen the view
 * only sets a small scroll area.
 */
#include "views/BaseFlowView.h"

#include "documents/VamberDoc.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"

IMPLEMENT_DYNCREATE(CBaseFlowView, CScrollView)

// The print commands are the view's own (57607 print, 57608 print direct, 57609 preview).
BEGIN_MESSAGE_MAP(CBaseFlowView, CScrollView)
END_MESSAGE_MAP()

void CBaseFlowView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(100, 100));
}

void CBaseFlowView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (!pDC->IsPrinting())
        return;
    // The extents take effect only in a scalable mode, so the mode is set first, and the window
    // extent before the viewport's. At 600 dpi one unit is 6 dots.
    pDC->SetMapMode(MM_ISOTROPIC);
    pDC->SetWindowExt(100, 100);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
}

BOOL CBaseFlowView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CBaseFlowView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (auto* doc = dynamic_cast<CVamberDoc*>(GetDocument()))
        doc->BeginReport(pDC, pInfo, 0);
}

void CBaseFlowView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (auto* doc = dynamic_cast<CVamberDoc*>(GetDocument()))
        doc->PrintReportPage(pDC, pInfo, 0);
}

void CBaseFlowView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (auto* doc = dynamic_cast<CVamberDoc*>(GetDocument()))
        doc->EndReport(pDC, pInfo);
}
