/*
 * Renders a view's print pages to images up front, then shows them in a separate window that
 * scales and draws those images without calling the view again. Open runs the print job and
 * creates the window; OnCreate adds the buttons, whose commands arrive through the message map.
 * Page, layout and zoom commands go through setters that keep the state in range, refresh the
 * buttons and ask for a repaint, which OnPaint lays out with PageRect. The window deletes itself
 * when destroyed, so nothing may use it after DestroyWindow.
 */
#include "ui/PreviewWnd.h"

#include "ui/Button.h"
#include "ui/ClientDC.h"
#include "ui/DataExchange.h"
#include "ui/Document.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "ui/View.h"
#include "ui/WmMacros.h"

#include <QPainter>

#include <algorithm>

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnClosePreview)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPrint)
    ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPage)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
END_MESSAGE_MAP()

namespace {

// Pages are drawn at the screen's resolution.
constexpr int kPreviewDpi = 96;
constexpr int kMargin = 6;
constexpr int kButtonWidth = 96;
// Zoom steps: each doubles the page's size over the size that fits.
constexpr int kMaxZoom = 2;
constexpr int kButtonHeight = 24;

// Does not own the window: Open sets it and PostNcDestroy clears it.
CPreviewWnd* g_active = nullptr;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CPreviewWnd* CPreviewWnd::Active() { return g_active; }

// Renders before it closes the older preview, so a cancelled, empty or failed job leaves that one
// open.
CPreviewWnd* CPreviewWnd::Open(CView& view)
{
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!view.OnPreparePrinting(&info))
        return nullptr;
    std::vector<QImage> pages;
    const int printed = RenderPreviewPages(view, info, kPreviewDpi, pages);
    if (printed == 0) {
        AfxMessageBox(Text(AFX_IDS_NOTHING_TO_PRINT), MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    if (printed < 0) {
        AfxMessageBox(Text(AFX_IDP_FAILED_TO_START_PRINT), MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    if (g_active)
        g_active->DestroyWindow();
    // Must be on the heap, because PostNcDestroy deletes it.
    auto* preview = new CPreviewWnd(view.GetSafeHwnd(), std::move(pages));
    CString title = Text(AFX_IDS_PREVIEW_TITLE);
    if (CDocument* doc = view.GetDocument(); doc && !doc->GetTitle().IsEmpty())
        title = doc->GetTitle() + " - " + title;
    CWnd* owner = view.GetSafeHwnd() ? view.GetTopLevelParent() : nullptr;
    if (!preview->CreateEx(0, "AfxPreview", title, WS_OVERLAPPEDWINDOW, CRect(0, 0, 860, 900), owner, 0))
        return nullptr; // it deleted itself
    // Set only after creation succeeded; earlier, a failed creation would leave it pointing at a
    // deleted object.
    g_active = preview;
    preview->ShowWindow(SW_SHOW);
    return preview;
}

// Keeps the view's handle rather than a pointer, since the view may be gone before a button is
// pressed; each use looks it up again. There must be at least one page: m_page starts at 1, and
// clamping to 1..0 is undefined.
CPreviewWnd::CPreviewWnd(HWND view, std::vector<QImage> pages) : m_view(view), m_pages(std::move(pages)) {}

int CPreviewWnd::OnCreate(LPCREATESTRUCT)
{
    static const std::pair<UINT, UINT> buttons[] = {{AFX_ID_PREVIEW_PRINT, AFX_IDS_PREVIEW_PRINT},
                                                    {AFX_ID_PREVIEW_NEXT, AFX_IDS_PREVIEW_NEXT},
                                                    {AFX_ID_PREVIEW_PREV, AFX_IDS_PREVIEW_PREV},
                                                    {AFX_ID_PREVIEW_NUMPAGE, AFX_IDS_PREVIEW_TWOPAGE},
                                                    {AFX_ID_PREVIEW_ZOOMIN, AFX_IDS_PREVIEW_ZOOMIN},
                                                    {AFX_ID_PREVIEW_ZOOMOUT, AFX_IDS_PREVIEW_ZOOMOUT},
                                                    {AFX_ID_PREVIEW_CLOSE, AFX_IDS_PREVIEW_CLOSE}};
    // Each button starts 102 pixels after the one before: 6, 108, 210 and so on, the seventh at
    // 618.
    int x = kMargin;
    for (const auto& [id, textId] : buttons) {
        auto button = std::make_unique<CButton>();
        if (!button->Create(Text(textId), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                            CRect(x, kMargin, x + kButtonWidth, kMargin + kButtonHeight), this, id))
            return -1;
        x += kButtonWidth + kMargin;
        m_buttons.push_back(std::move(button));
    }
    UpdateButtons();
    return 0;
}

void CPreviewWnd::PostNcDestroy()
{
    if (g_active == this)
        g_active = nullptr;
    delete this;
}

// Next on the last page is harmless: with 3 pages, 4 is clamped to 3, nothing changed, and no
// repaint follows.
void CPreviewWnd::SetCurrentPage(int page)
{
    page = std::clamp(page, 1, GetPageCount());
    if (page == m_page)
        return;
    m_page = page;
    UpdateButtons();
    Invalidate();
}

void CPreviewWnd::UpdateButtons()
{
    if (CWnd* next = GetDlgItem(AFX_ID_PREVIEW_NEXT))
        next->EnableWindow(m_page < GetPageCount());
    if (CWnd* prev = GetDlgItem(AFX_ID_PREVIEW_PREV))
        prev->EnableWindow(m_page > 1);
    if (CWnd* print = GetDlgItem(AFX_ID_PREVIEW_PRINT))
        print->EnableWindow(CWnd::FromHandlePermanent(m_view) != nullptr);
    // Two pages side by side only at the size that fits, and only when there is a second page.
    if (CWnd* numPage = GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)) {
        // The label names the layout that a press switches to, not the present one.
        numPage->SetWindowText(Text(m_bTwoPages ? AFX_IDS_PREVIEW_ONEPAGE : AFX_IDS_PREVIEW_TWOPAGE));
        numPage->EnableWindow(m_nZoom == 0 && (m_bTwoPages || GetPageCount() > 1));
    }
    if (CWnd* zoomIn = GetDlgItem(AFX_ID_PREVIEW_ZOOMIN))
        zoomIn->EnableWindow(m_nZoom < kMaxZoom);
    if (CWnd* zoomOut = GetDlgItem(AFX_ID_PREVIEW_ZOOMOUT))
        zoomOut->EnableWindow(m_nZoom > 0);
}

// Together with SetZoom this keeps the rule that two pages are shown only at zoom 0. Zooming back
// out to 0 does not bring the second page back.
void CPreviewWnd::SetTwoPages(bool two)
{
    m_bTwoPages = two && GetPageCount() > 1;
    if (m_bTwoPages)
        m_nZoom = 0;
    UpdateButtons();
    Invalidate();
}

void CPreviewWnd::SetZoom(int zoom)
{
    m_nZoom = std::clamp(zoom, 0, kMaxZoom);
    if (m_nZoom > 0)
        m_bTwoPages = false;
    UpdateButtons();
    Invalidate();
}

void CPreviewWnd::OnPrint()
{
    // The print command goes to the view once the preview is closed.
    if (CWnd* view = CWnd::FromHandlePermanent(m_view))
        view->PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    // Must come last, as it deletes this object; m_view is read before it.
    DestroyWindow();
}

// With 848 x 800 left for an 800 x 1000 page, the fit is min(1.06, 0.8) = 0.8, giving 640 x 800
// placed 104 from the left. One zoom step makes it 1280 wide, and x falls 216 left of the area, so
// both sides are cut off equally.
CRect CPreviewWnd::PageRect(int slot) const
{
    CRect client;
    GetClientRect(&client);
    client.top += kButtonHeight + 2 * kMargin;
    client.DeflateRect(kMargin, kMargin);
    const int shown = m_bTwoPages ? 2 : 1;
    // The current page sets the size for both slots; a second page of other proportions is
    // stretched to it.
    const QImage& page = GetPageImage(m_page);
    if (client.Width() <= 0 || client.Height() <= 0 || page.isNull())
        return CRect();
    // The largest size of the page's proportions that fits (two pages: side by side, a margin
    // apart), doubled for each zoom step; a zoomed page keeps its top edge and is cut off below.
    const int room = (client.Width() - (shown - 1) * kMargin) / shown;
    const double fit = std::min(double(room) / page.width(), double(client.Height()) / page.height());
    const double scale = fit * double(1 << m_nZoom);
    const int w = int(page.width() * scale), h = int(page.height() * scale);
    const int total = shown * w + (shown - 1) * kMargin;
    const int x = client.left + (client.Width() - total) / 2 + slot * (w + kMargin);
    const int y = m_nZoom > 0 ? client.top : client.top + (client.Height() - h) / 2;
    return CRect(x, y, x + w, y + h);
}

void CPreviewWnd::OnSize(UINT, int, int) { Invalidate(); }

void CPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(128, 128, 128));
    // "Page 1 of 3" beside the buttons.
    CString number, count;
    number.Format("%d", m_page);
    count.Format("%d", GetPageCount());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    // Starts where an eighth button would: 7 * 102 + 6 = 720.
    dc.TextOut(int(m_buttons.size()) * (kButtonWidth + kMargin) + kMargin, kMargin + 4,
               AfxFormatStrings(Text(AFX_IDS_PREVIEW_PAGE), number, count));
    // Background and text go through the dc, the pages through a second painter on the same image,
    // so the dc is flushed before that painter starts.
    dc.Flush();
    if (!dc.GetImage())
        return;
    QPainter painter(dc.GetImage());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int slot = 0; slot < GetShownPageCount(); ++slot) {
        const CRect rect = PageRect(slot);
        if (rect.IsRectEmpty())
            return;
        painter.drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), GetPageImage(m_page + slot));
        painter.setPen(Qt::black);
        // The frame lies one pixel outside the page, so it covers none of the page's image.
        painter.drawRect(QRect(rect.left - 1, rect.top - 1, rect.Width() + 1, rect.Height() + 1));
    }
}

// On the last page two-page mode shows one page, but PageRect still reserves both slots, so it
// stays in the left one.
int CPreviewWnd::GetShownPageCount() const { return m_bTwoPages && m_page < GetPageCount() ? 2 : 1; }
