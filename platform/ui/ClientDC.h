// The device contexts of a window, all drawing into its backing image (ui/Wnd.h):
//  - CPaintDC, inside WM_PAINT: clipped to the invalid part, which it erases first when asked
//    (WM_ERASEBKGND) and validates; the widget shows the result when the paint ends.
//  - CClientDC and CWindowDC, outside WM_PAINT: draw into the image and show it when they end,
//    without invalidating, so an exact XOR drawn twice leaves the picture as it was.
#pragma once

#include "ui/DC.h"

class CWnd;

struct PAINTSTRUCT {
    CDC* hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint{};
};

// Common part: a device context on a window's backing image, shown when it is destroyed.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    CWnd* m_pWnd;
};

class CClientDC : public CWindowDC {
public:
    explicit CClientDC(CWnd* wnd) : CWindowDC(wnd) {}
};

class CPaintDC : public CWindowDC {
public:
    explicit CPaintDC(CWnd* wnd);

    PAINTSTRUCT m_ps;
};
