// CPreviewWnd: the print preview. The view's print job runs its usual page loop into page images
// (OnPreparePrinting with m_bPreview set, so no print dialog; then OnBeginPrinting, OnPrepareDC
// and OnPrint per page, OnEndPrinting), and this window shows them one at a time, scaled to fit,
// with Print, Next Page, Prev Page and Close. Print closes the preview and sends the view its
// print command. One preview is open at a time.
#pragma once

#include "ui/Wnd.h"

#include <QImage>

#include <memory>
#include <vector>

class CButton;
class CView;

constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300, AFX_ID_PREVIEW_NEXT = 0xE301, AFX_ID_PREVIEW_PREV = 0xE302,
               AFX_ID_PREVIEW_PRINT = 0xE303;

class CPreviewWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    // Renders and shows the preview of 'view' (the one open before closes); null when the view
    // cancelled or the job failed (the failure is reported).
    static CPreviewWnd* Open(CView& view);
    // The preview open now, or null.
    static CPreviewWnd* Active();

    int GetPageCount() const { return int(m_pages.size()); }
    // The page shown, from 1.
    int GetCurrentPage() const { return m_page; }
    void SetCurrentPage(int page);
    // Page 'page' (from 1) as the view drew it.
    const QImage& GetPageImage(int page) const { return m_pages.at(size_t(page - 1)); }

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnClosePreview() { DestroyWindow(); }
    void OnNextPage() { SetCurrentPage(m_page + 1); }
    void OnPrevPage() { SetCurrentPage(m_page - 1); }
    void OnPrint();
    void PostNcDestroy() override;

private:
    CPreviewWnd(HWND view, std::vector<QImage> pages);
    void UpdateButtons();
    // The page's place in the client area: as large as fits below the buttons, centred.
    CRect PageRect() const;

    HWND m_view;
    std::vector<QImage> m_pages;
    int m_page = 1;
    std::vector<std::unique_ptr<CButton>> m_buttons;
};
