/*
 * Draws a value as a stack of lit segments. SetRange derives the layout from the client size,
 * SetPos turns the value into a signed segment level and repaints at once, and OnPaint draws the
 * segments between the two repaint bounds. Until SetRange has run on a sized window, the level
 * stays at 0.
 */
#include "controls/BarIndicator.h"

#include "ui/ClientDC.h"
#include "ui/Gdi.h"
#include "ui/WmMacros.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CBarIndicator, CStatic)

BEGIN_MESSAGE_MAP(CBarIndicator, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CBarIndicator::CBarIndicator() = default;
CBarIndicator::~CBarIndicator() = default;

QWidget* CBarIndicator::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    // The indicator paints itself, as a plain window does.
    return CWnd::CreateWidget(parent, cs);
}

void CBarIndicator::SetRange(int range, int twoSided)
{
    m_nRange = std::max(range, 0);
    m_bTwoSided = twoSided > 0 ? 1 : 0;
    CRect client;
    GetClientRect(&client);
    m_nGap = 1;
    m_nWidth = client.Width() - 2;
    m_nSegmentHeight = std::max(0, int(m_nWidth * m_dRatio));
    // One-sided, the zero row equals the client height, just below the visible area; two-sided, it
    // is the middle row. A 22 by 101 client, two-sided with ratio 0.4 and range 100, gives segment
    // height 8, zero row 50, 50 / 9 = 5 segments and 20 units each.
    m_nZero = (client.Height() - m_bTwoSided) / (m_bTwoSided + 1);
    m_nSegments = std::max(0, m_nZero / (m_nSegmentHeight + 1));
    m_dUnitsPerSegment = m_nSegments > 0 ? double(m_nRange) / m_nSegments : 0.0;
}

void CBarIndicator::SetRatio(int percent)
{
    m_dRatio = std::clamp(percent, 0, 100) * 0.01;
    SetRange(m_nRange, m_bTwoSided);
    // The value shown stays; its level follows the new segment size.
    SetPos(m_nValue);
    if (GetSafeHwnd())
        Invalidate();
}

void CBarIndicator::SetPos(int value)
{
    m_nValue = value;
    // Truncates toward zero: at 20 units per segment, 50 shows level 2 and -19 shows level 0.
    int level = m_dUnitsPerSegment > 0 ? int(value / m_dUnitsPerSegment) : 0;
    level = std::clamp(level, -m_nSegments, m_nSegments);
    if (level == m_nLevel)
        return;
    // The bounds take in both the old and the new level: this repaint skips erasing, so segments
    // that went dark must be overdrawn with the background.
    m_nRepaintLow = std::min({m_nRepaintLow, m_nLevel, level});
    m_nRepaintHigh = std::max({m_nRepaintHigh, m_nLevel, level});
    m_nLevel = level;
    if (GetSafeHwnd()) {
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
    // UpdateWindow has painted by now; later paints need only the lit segments.
    m_nRepaintLow = std::min(0, level);
    m_nRepaintHigh = std::max(0, level);
}

COLORREF CBarIndicator::GetColor(int) { return RGB(0, 255, 0); }

COLORREF CBarIndicator::GetGeneralColor(int segment)
{
    const bool lit = (segment > 0 && segment <= m_nLevel) || (segment < 0 && segment >= m_nLevel);
    return lit ? GetColor(segment) : m_crBackground;
}

BOOL CBarIndicator::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_crBackground);
    return TRUE;
}

void CBarIndicator::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.IntersectClipRect(&client);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&white);
    dc.MoveTo(client.left, m_nZero);
    dc.LineTo(client.right, m_nZero);
    dc.SelectObject(old);

    const int pitch = m_nSegmentHeight + m_nGap;
    for (int i = m_nRepaintLow; i <= m_nRepaintHigh; ++i) {
        if (i == 0)
            continue;
        // Segment 1 ends a gap above the zero line, segment -1 starts a gap below it.
        const int top = i > 0 ? m_nZero - pitch * i : m_nZero + 1 + m_nGap + pitch * (-i - 1);
        const CRect segment(client.left + 1, top, client.right - 1, top + m_nSegmentHeight);
        dc.FillSolidRect(&segment, GetGeneralColor(i));
    }
}
