/*
 * Maximises the frame of the document's first view when a template calls PreInitialUpdateFrame.
 * ArrangeView leaves the frame alone unless the application, its flag and the template's class all
 * ask for it and view 0 has a parent frame. Creating and opening documents is left to CDocument.
 */
#include "framework/KelmFCDocument.h"

#include "framework/KelmFCDocTemplate.h"
#include "framework/KelmFCWinApp.h"
#include "ui/FrameWnd.h"
#include "ui/View.h"

IMPLEMENT_DYNCREATE(CKelmFCDocument, CDocument)

CKelmFCDocument::CKelmFCDocument() = default;

CKelmFCDocument::~CKelmFCDocument() = default;

BOOL CKelmFCDocument::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

BOOL CKelmFCDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    return CDocument::OnOpenDocument(lpszPathName);
}

void CKelmFCDocument::Serialize(CArchive&)
{
}

void CKelmFCDocument::PreInitialUpdateFrame(CFrameWnd*)
{
    ArrangeView();
}

void CKelmFCDocument::ArrangeView()
{
    auto* app = dynamic_cast<CKelmFCWinApp*>(AfxGetApp());
    if (!app || !(app->m_dwFlags & CKelmFCWinApp::MaximizeFrames))
        return;
    // The single-document template has another base class, so its documents fail this cast and
    // keep their frame as it is.
    if (!dynamic_cast<CKelmFCMultiDocTemplate*>(GetDocTemplate()))
        return;
    CView* view = GetView(0);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (frame)
        frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

CView* CKelmFCDocument::GetView(int n) const
{
    if (n < 0)
        return nullptr;
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        // With n = 1 the first view fails the test and lowers n to 0, so the second view is
        // returned.
        if (n-- == 0)
            return view;
    }
    return nullptr;
}
