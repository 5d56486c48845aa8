// CView: a view of a document, a child window of its frame. The document keeps the list of its
// views and tells them of changes through OnUpdate with a hint; the view draws the document in
// OnDraw, on the screen (WM_PAINT) and, through the print job (PrintJob.h), on paper or PDF pages.
// Commands reach the view first, then its document.
//
// A view object works without its window too (the document and print operations need none), which
// is how the tests and the text export use views.
#pragma once

#include "ui/Wnd.h"

class CDC;
class CDocument;
class CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
    DECLARE_MESSAGE_MAP()
public:
    CView() = default;
    // A view that goes leaves its document's list.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Once, after the view joined its document and before it is shown: an update with no hint.
    virtual void OnInitialUpdate();
    // The document changed; 'hint' and 'pHint' say what (0 and null: everything). The base
    // repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    // The frame made this view its active view (bActivate) or another one (FALSE); the base does
    // nothing.
    virtual void OnActivateView(BOOL /*bActivate*/, CView* /*pActivateView*/, CView* /*pDeactiveView*/) {}

    // Printing, in the order the print job calls them. OnPreparePrinting may set the page count,
    // calls DoPreparePrinting for the print dialog and returns FALSE to cancel; OnPrepareDC runs before every page and may end the job by
    // clearing m_bContinuePrinting (the base does so after page 1 when the page count is not known);
    // OnPrint draws one page (the base: OnDraw).
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;

    // The print commands (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW): the job is
    // prepared (OnPreparePrinting, which shows the print dialog through DoPreparePrinting), then
    // printed on the printer or PDF file chosen there, or shown in the preview window. Direct
    // printing goes to the default printer without the dialog.
    void OnFilePrint();
    void OnFilePrintPreview();

protected:
    // For OnPreparePrinting: shows the print dialog (not for a preview or direct printing), which
    // chooses the printer and the page range; FALSE when the user cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    // Paints through OnPrepareDC and OnDraw.
    void OnPaint();
    // Views are made on the heap by their frame and go with their window.
    void PostNcDestroy() override { delete this; }

    // A mouse button pressed in the view makes it its frame's active view first, as the
    // framework's mouse activation does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
