/*
 * Connects a view to its document, its frame and the print job. Screen painting and the default
 * page printing both end in OnDraw, and commands the view does not handle go on to the document.
 * OnFilePrint prepares a CPrintInfo, lets PrintPreparedJob do the printing and reports a job that
 * printed nothing.
 */
#include "ui/View.h"

#include "ui/ClientDC.h"
#include "ui/Document.h"
#include "ui/FrameWnd.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/PreviewWnd.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "ui/WmMacros.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    // A view made for a document (CCreateContext from its frame or splitter) joins it.
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // lpCreateParams is cast unchecked, so whoever creates a view must pass a CCreateContext or
    // null there.
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Runs before OnDraw so that an override can set up the device context for the drawing.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this)
            frame->SetActiveView(this);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra);
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Painting passes no print info. With an unknown page count (0xFFFF) page 1 continues and page
    // 2 stops; with a known count of 5 the flag stays set on each page.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (pInfo->m_bPreview || pInfo->m_bDirect)
        return TRUE;
    pInfo->m_pPD->m_pParentWnd = this;
    return pInfo->m_pPD->DoModal() == IDOK;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    const MSG* msg = GetCurrentMessage();
    // Both print commands share this handler, so the id is read back from the current message. It
    // must be set before OnPreparePrinting, since DoPreparePrinting skips the dialog for it.
    info.m_bDirect = msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&info))
        return;
    CString docName = m_pDocument ? m_pDocument->GetTitle() : CString();
    // Without a document title the job takes the window text; a view without a window keeps the
    // empty name.
    if (docName.IsEmpty() && m_hWnd)
        GetWindowText(docName);
    const int printed = PrintPreparedJob(*this, info, docName);
    // Zero means there was nothing to print, a negative result that printing failed to start.
    if (printed <= 0) {
        CString text;
        text.LoadString(printed == 0 ? AFX_IDS_NOTHING_TO_PRINT : AFX_IDP_FAILED_TO_START_PRINT);
        AfxMessageBox(text, MB_OK | (printed == 0 ? MB_ICONINFORMATION : MB_ICONSTOP));
    }
}

void CView::OnFilePrintPreview() { CPreviewWnd::Open(*this); }
