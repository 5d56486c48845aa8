// CScrollView: a view larger than its window, with scroll bars. The document size is given in
// logical units of a mapping mode (MM_TEXT or one of the fixed modes, where y grows upwards);
// OnPrepareDC moves the viewport origin by the scroll position so that OnDraw draws in document
// coordinates. In scale-to-fit mode the whole document is shrunk or stretched to the window and
// nothing scrolls.
#pragma once

#include "ui/View.h"

class QScrollBar;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
    DECLARE_MESSAGE_MAP()
public:
    static const SIZE sizeDefault; // (0, 0): a tenth (line) or the window (page)

    CScrollView() = default;

    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    void SetScaleToFitSize(SIZE sizeTotal);
    int GetMapMode() const { return m_nMapMode; }
    CSize GetTotalSize() const { return m_totalLog; }
    // The scroll position in device pixels (x and y from the top left, never negative).
    CPoint GetDeviceScrollPosition() const { return m_scrollDev; }
    // The scroll position in logical units (y negative in the fixed modes).
    CPoint GetScrollPosition() const;
    // Scrolls so that the logical point is at the top left, as far as the document allows.
    void ScrollToPosition(POINT pt);
    // Scrolls by device pixels (a scroll bar's line and page steps go here).
    void ScrollByDevice(int dx, int dy);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    // Device pixels per logical unit, as numerator/denominator per axis, for the mapping mode.
    CSize ToDevice(SIZE logical) const;
    void UpdateBars();
    void OnSize(UINT nType, int cx, int cy);
    int OnCreate(LPCREATESTRUCT lpcs);

    int m_nMapMode = 0; // 0 until SetScrollSizes
    bool m_bScaleToFit = false;
    CSize m_totalLog{0, 0};
    CSize m_totalDev{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    CPoint m_scrollDev{0, 0};
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
};
