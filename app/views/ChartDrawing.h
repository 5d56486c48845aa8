// Small drawing aids of the chart views: device-to-logical sizes, the chart fonts, objects selected
// for a scope, the viewport origin moved for a scope, and the palette's named entries.
#pragma once

#include "ui/DC.h"
#include "ui/Gdi.h"
#include "ui/PrintJob.h"

// Palette entries after the eight curve colours (CViewChart::m_colours).
enum ChartPaletteEntry { XName = 8, PredictedX = 9, Frame = 10, Events = 11, ATLine = 12, RCPLine = 14, AetLine = 15 };

// The X parameters that are times: since the start of the test, and the time of day.
inline constexpr int ElapsedTime = 1;
inline constexpr int ClockTime = 2;
// Where the indicator rests when none is shown.
inline constexpr int OffScreen = -10000;

inline CSize ToLogical(CDC* pDC, int cx, int cy)
{
    CSize size(cx, cy);
    pDC->DPtoLP(&size);
    return size;
}

// Sizes on paper are chosen in dots of a page of kPrintDpi dots per inch (the print preview's):
// 'dots' such dots in dots of pDC's page, so that they keep their size on paper at any resolution.
inline int PaperDots(CDC* pDC, int dots) { return MulDiv(dots, pDC->GetDeviceCaps(LOGPIXELSY), kPrintDpi); }

inline BOOL CreateChartFont(CFont& font, int height, int escapement, int weight, const char* face)
{
    return font.CreateFont(height, 0, escapement, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                           CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Selects a drawing object for the lifetime of a scope and puts the previous one back.
template <typename T>
class CSelected {
public:
    CSelected(CDC* dc, T* object) : m_dc(dc), m_old(dc->SelectObject(object)) {}
    ~CSelected() { m_dc->SelectObject(m_old); }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    CDC* m_dc;
    T* m_old;
};

// The viewport origin moved for a scope.
class COriginAt {
public:
    COriginAt(CDC* dc, CPoint origin) : m_dc(dc), m_old(dc->SetViewportOrg(origin)) {}
    ~COriginAt() { m_dc->SetViewportOrg(m_old); }
    COriginAt(const COriginAt&) = delete;
    COriginAt& operator=(const COriginAt&) = delete;

private:
    CDC* m_dc;
    CPoint m_old;
};
