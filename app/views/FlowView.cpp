/*
 * Fills the client area with light grey and draws both diagonals from corner to corner, without
 * reading anything from a document.
 */
#include "views/FlowView.h"

#include "ui/DC.h"
#include "ui/Gdi.h"

IMPLEMENT_DYNCREATE(CFlowView, CView)

void CFlowView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CBrush grey(RGB(192, 192, 192));
    pDC->FillRect(&client, &grey);
    // The test drawing: the window's diagonals.
    pDC->MoveTo(client.left, client.top);
    pDC->LineTo(client.right, client.bottom);
    pDC->MoveTo(client.right, client.top);
    pDC->LineTo(client.left, client.bottom);
}
