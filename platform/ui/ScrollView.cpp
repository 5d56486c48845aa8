/*
 * Shows a part of a larger document by keeping a scroll offset in device pixels. SetScrollSizes
 * converts the logical sizes once; scroll bars, ScrollToPosition and resizing then all go through
 * ScrollByDevice, which clamps the offset, refreshes the bars and repaints if it moved.
 * OnPrepareDC brings the offset into the drawing, or in scale-to-fit mode the scaling, for which
 * the offset stays zero.
 */
#include "ui/ScrollView.h"

#include "ui/DC.h"
#include "ui/WmMacros.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {

// Logical units per inch of the fixed mapping modes; 0 for MM_TEXT.
int UnitsPerInch(int mapMode)
{
    // Zero also tells the callers that logical units are taken as pixels and that y is not
    // negated.
    switch (mapMode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

} // namespace

int CScrollView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // The base class must have succeeded first, as the bars become children of the view's widget,
    // which also deletes them.
    m_hBar = new QScrollBar(Qt::Horizontal, GetWidget());
    m_vBar = new QScrollBar(Qt::Vertical, GetWidget());
    m_hBar->hide();
    m_vBar->hide();
    // The bar gives an absolute value while ScrollByDevice takes a step, hence the difference from
    // the current offset.
    QObject::connect(m_hBar, &QScrollBar::valueChanged, m_hBar,
                     [this](int value) { ScrollByDevice(value - m_scrollDev.x, 0); });
    QObject::connect(m_vBar, &QScrollBar::valueChanged, m_vBar,
                     [this](int value) { ScrollByDevice(0, value - m_scrollDev.y); });
    return 0;
}

CSize CScrollView::ToDevice(SIZE logical) const
{
    const int perInch = UnitsPerInch(m_nMapMode);
    if (perInch == 0)
        return CSize(logical.cx, logical.cy);
    QWidget* widget = GetWidget();
    const int dpiX = widget ? widget->logicalDpiX() : 96, dpiY = widget ? widget->logicalDpiY() : 96;
    // In MM_LOENGLISH at 96 dpi a width of 850 becomes 850 * 96 / 100 = 816 pixels. Without a
    // widget 96 dpi is assumed.
    return CSize(MulDiv(logical.cx, dpiX, perInch), MulDiv(logical.cy, dpiY, perInch));
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_bScaleToFit = false;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    m_totalDev = ToDevice(sizeTotal);
    m_pageDev = ToDevice(sizePage);
    m_lineDev = ToDevice(sizeLine);
    // The page defaults come before the line defaults, which are taken from them: a total of 1000
    // pixels gives a page of 100 and a line of 10.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // A step of zero clamps the old offset to the new document size and refreshes the bars.
    ScrollByDevice(0, 0);
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
    m_nMapMode = MM_ANISOTROPIC;
    m_bScaleToFit = true;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    m_totalDev = m_totalLog;
    // The offset is reset here and the repaint asked for directly, because ScrollByDevice repaints
    // only when the offset moves, and the scale may change without that.
    m_scrollDev = CPoint(0, 0);
    UpdateBars();
    Invalidate();
}

CPoint CScrollView::GetScrollPosition() const
{
    if (m_bScaleToFit)
        return CPoint(0, 0);
    const int perInch = UnitsPerInch(m_nMapMode);
    if (perInch == 0)
        return m_scrollDev;
    QWidget* widget = GetWidget();
    const int dpiX = widget ? widget->logicalDpiX() : 96, dpiY = widget ? widget->logicalDpiY() : 96;
    // In MM_LOENGLISH at 96 dpi the offset (48, 96) gives the logical point (50, -100);
    // ScrollToPosition turns it back into the same offset.
    return CPoint(MulDiv(m_scrollDev.x, perInch, dpiX), -MulDiv(m_scrollDev.y, perInch, dpiY));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    // Fixed modes count y upwards: the device position is the negated logical y.
    const bool fixed = UnitsPerInch(m_nMapMode) != 0;
    const CSize device = ToDevice(SIZE{pt.x, fixed ? -pt.y : pt.y});
    ScrollByDevice(device.cx - m_scrollDev.x, device.cy - m_scrollDev.y);
}

void CScrollView::ScrollByDevice(int dx, int dy)
{
    CRect client;
    GetClientRect(&client);
    // A document 1000 pixels wide in a window of 800 can scroll by 200 at most; one that fits has
    // the limit 0, which brings the offset back to the start.
    const int maxX = m_bScaleToFit ? 0 : std::max(0, int(m_totalDev.cx - client.Width()));
    const int maxY = m_bScaleToFit ? 0 : std::max(0, int(m_totalDev.cy - client.Height()));
    const CPoint next(std::clamp(int(m_scrollDev.x + dx), 0, maxX), std::clamp(int(m_scrollDev.y + dy), 0, maxY));
    const bool moved = next != m_scrollDev;
    m_scrollDev = next;
    UpdateBars();
    if (moved)
        Invalidate();
}

void CScrollView::UpdateBars()
{
    // The sizes may be set before OnCreate has made the bars; they are kept in the members until
    // then.
    if (!m_hBar || !m_vBar)
        return;
    CRect client;
    GetClientRect(&client);
    const bool scrolls = !m_bScaleToFit && m_nMapMode != 0;
    const bool needH = scrolls && m_totalDev.cx > client.Width();
    const bool needV = scrolls && m_totalDev.cy > client.Height();
    const int thickness = m_vBar->sizeHint().width();
    // Setting range or value would raise valueChanged, whose handlers call ScrollByDevice and so
    // come back here. The signals stay blocked until the function returns.
    const QSignalBlocker blockH(m_hBar), blockV(m_vBar);
    m_hBar->setVisible(needH);
    m_vBar->setVisible(needV);
    if (needH) {
        // When both bars show, each stops one thickness short, which leaves the corner free.
        m_hBar->setGeometry(0, client.Height() - thickness, client.Width() - (needV ? thickness : 0), thickness);
        m_hBar->setRange(0, std::max(0, int(m_totalDev.cx - client.Width())));
        m_hBar->setPageStep(std::max(1, int(m_pageDev.cx)));
        m_hBar->setSingleStep(std::max(1, int(m_lineDev.cx)));
        m_hBar->setValue(m_scrollDev.x);
    }
    if (needV) {
        m_vBar->setGeometry(client.Width() - thickness, 0, thickness, client.Height() - (needH ? thickness : 0));
        m_vBar->setRange(0, std::max(0, int(m_totalDev.cy - client.Height())));
        m_vBar->setPageStep(std::max(1, int(m_pageDev.cy)));
        m_vBar->setSingleStep(std::max(1, int(m_lineDev.cy)));
        m_vBar->setValue(m_scrollDev.y);
    }
}

void CScrollView::OnSize(UINT, int, int)
{
    // A bigger window may leave less to scroll.
    ScrollByDevice(0, 0);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Until a size has been set the mode is 0 and the device context keeps its own mapping.
    if (m_nMapMode != 0) {
        pDC->SetMapMode(m_nMapMode);
        if (m_bScaleToFit) {
            CRect client;
            GetClientRect(&client);
            // The extents take effect only in a scalable mode, so the mapping mode has to be set
            // before them.
            pDC->SetWindowExt(m_totalLog);
            pDC->SetViewportExt(client.Width(), client.Height());
        } else if (!pDC->IsPrinting()) {
            // With an offset of 300 the origin lies at -300, and document pixel 300 falls on the
            // window's top row. Printing skips this, so the screen's offset does not shift the
            // page.
            pDC->SetViewportOrg(-m_scrollDev.x, -m_scrollDev.y);
        }
    }
    CView::OnPrepareDC(pDC, pInfo);
}
