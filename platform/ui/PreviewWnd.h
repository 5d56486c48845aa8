// CPreviewWnd: the print preview. The view's print job runs its usual page loop into page images
// (OnPreparePrinting with m_bPreview set, so no print dialog; then OnBeginPrinting, OnPrepareDC
// and OnPrint per page, OnEndPrinting), and this window shows them one at a time, scaled to fit,
// with Print, Next Page, Prev Page, One/Two Page, Zoom In, Zoom Out and Close. Print closes the
// preview and sends the view its print command. A job without pages opens no preview: the user
// is told there is nothing to print. One preview is open at a time.
#pragma once

#include "ui/Wnd.h"

#include <QImage>

#include <memory>
#include <vector>

class CButton;
class CView;

constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300, AFX_ID_PREVIEW_NEXT = 0xE301, AFX_ID_PREVIEW_PREV = 0xE302,
               AFX_ID_PREVIEW_PRINT = 0xE303, AFX_ID_PREVIEW_NUMPAGE = 0xE304, AFX_ID_PREVIEW_ZOOMIN = 0xE305,
               AFX_ID_PREVIEW_ZOOMOUT = 0xE306;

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
    // Two pages side by side (the current one and the next), or one.
    void SetTwoPages(bool two);
    int GetShownPageCount() const;
    // 0 the page fits the window; each step doubles its size.
    void SetZoom(int zoom);
    int GetZoom() const { return m_nZoom; }
    // Where page slot 0 (or 1, the second of two pages) is drawn in the client area.
    CRect PageRect(int slot = 0) const;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnClosePreview() { DestroyWindow(); }
    void OnNextPage() { SetCurrentPage(m_page + 1); }
    void OnPrevPage() { SetCurrentPage(m_page - 1); }
    void OnPrint();
    void OnNumPage() { SetTwoPages(!m_bTwoPages); }
    void OnZoomIn() { SetZoom(m_nZoom + 1); }
    void OnZoomOut() { SetZoom(m_nZoom - 1); }
    void PostNcDestroy() override;

private:
    CPreviewWnd(HWND view, std::vector<QImage> pages);
    void UpdateButtons();

    HWND m_view;
    std::vector<QImage> m_pages;
    int m_page = 1;
    bool m_bTwoPages = false;
    int m_nZoom = 0;
    std::vector<std::unique_ptr<CButton>> m_buttons;
};
