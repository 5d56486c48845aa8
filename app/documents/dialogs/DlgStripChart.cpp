/*
 * Draws stored readings as bars scaled to the client area. Values are kept as their distance above
 * the minimum, so m_nOffset (the negated minimum) converts between caller units and stored units
 * in both painting and colouring. SetRange starts a new series and drops the layout; the next
 * AddValue or paint then lays the bars out without a gap unless SetBarGap has done so first.
 * SetBarGap therefore belongs after SetRange, once the window exists. Heights are worked out at
 * each paint, while bar width and gap stay fixed until the next layout.
 */
#include "documents/dialogs/DlgStripChart.h"

#include "ui/ClientDC.h"
#include "ui/Gdi.h"
#include "ui/WmMacros.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDlgStripChart, CStatic)

BEGIN_MESSAGE_MAP(CDlgStripChart, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

BYTE Channel(COLORREF colour, int channel) { return BYTE(colour >> (8 * channel)); }

// 'from' at 0 to 'to' at 'span', truncated.
BYTE Blend(int from, int to, long long at, long long span)
{
    // The product is taken in long long before dividing, and the quotient truncates towards zero:
    // from 255 to 0 at 1 of 2 gives 255 - 127 = 128.
    return BYTE(from + (to - from) * at / span);
}

} // namespace

QWidget* CDlgStripChart::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    // The chart paints itself, as a plain window does.
    return CWnd::CreateWidget(parent, cs);
}

void CDlgStripChart::SetRange(int maximum, int bars, int minimum)
{
    m_values.clear();
    m_nMaximum = maximum;
    m_nBars = std::max(bars, 0);
    // A range of -50 to 100 gives offset 50, so -50 is stored as 0 and 100 as 150.
    m_nOffset = -minimum;
    m_bLaidOut = false;
    Redraw(true);
}

void CDlgStripChart::AddValue(int value)
{
    if (!m_bLaidOut)
        ComputeLayout(0);
    if (int(m_values.size()) >= m_nBars)
        return;
    const int minimum = -m_nOffset;
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires
    // even when the range was given reversed.
    value = std::clamp(value, std::min(minimum, m_nMaximum), m_nMaximum);
    // The max with 0 keeps a negative difference from wrapping to a huge unsigned value: minimum
    // 10 and maximum 5 give -5, stored as 0.
    m_values.push_back(unsigned(std::max(value - minimum, 0)));
    Redraw(false);
}

void CDlgStripChart::Clear()
{
    m_values.clear();
    Redraw(true);
}

void CDlgStripChart::SetBarGap(int code) { ComputeLayout(code); }

void CDlgStripChart::SetLevel(int level)
{
    // Capped at the top only; a level at or below the minimum is kept, but OnPaint draws no line
    // for it. The cap uses the current maximum, so call this after SetRange.
    m_nLevel = std::min(level, m_nMaximum);
    Redraw(true);
}

void CDlgStripChart::SetColours(COLORREF bottom, COLORREF top)
{
    // No repaint is requested here; the new colours appear when the chart is next painted.
    m_crBottom = bottom;
    m_crTop = top;
}

void CDlgStripChart::SetBand(int channel, int low, BYTE lowValue, int high, BYTE highValue)
{
    if (channel < 0 || channel > 2)
        return;
    m_bands[channel] = Band{low, lowValue, high, highValue};
    // Band colouring now applies to all three channels; one without a band of its own stays 0 at
    // any value.
    m_bBands = true;
}

void CDlgStripChart::SetBackColor(COLORREF colour)
{
    m_crBack = colour;
    Redraw(true);
}

void CDlgStripChart::ComputeLayout(int code)
{
    if (m_nBars == 0 || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    if (code > width / 2)
        code = 0;
    // With 200 pixels and 10 bars a slot is 20: code -5 gives gap 4 and bar 16, code -1 gives gap
    // 13 and bar 7.
    const int slot = width / m_nBars;
    if (code >= -8 && code <= -2)
        m_nGap = slot / -code;
    else if (code == -1)
        m_nGap = slot * 2 / 3;
    else
        m_nGap = std::clamp(code, 0, slot);
    m_nBarWidth = slot - m_nGap;
    // A gap that fills the slot still leaves a bar one pixel wide: slot 20 with code 20 becomes
    // gap 19 and bar 1.
    if (m_nBarWidth <= 0) {
        m_nBarWidth = 1;
        m_nGap = std::max(m_nGap - 1, 0);
    }
    m_bLaidOut = true;
}

COLORREF CDlgStripChart::BarColour(unsigned stored) const
{
    BYTE rgb[3];
    if (m_bBands) {
        const long long value = stored;
        for (int c = 0; c < 3; ++c) {
            const Band& band = m_bands[c];
            // Equal thresholds have no ramp between them: the value is on one side or the other.
            if (value <= band.low)
                rgb[c] = band.lowValue;
            else if (value >= band.high)
                rgb[c] = band.highValue;
            else
                rgb[c] = Blend(band.lowValue, band.highValue, value - band.low, band.high - band.low);
        }
        return RGB(rgb[0], rgb[1], rgb[2]);
    }
    // Widened before adding, so that a large maximum plus a large offset cannot overflow int.
    const long long span = (long long)m_nMaximum + m_nOffset;
    if (m_crBottom == m_crTop || span <= 0)
        return m_crBottom;
    const long long at = std::min<long long>(stored, span);
    for (int c = 0; c < 3; ++c)
        rgb[c] = Blend(Channel(m_crBottom, c), Channel(m_crTop, c), at, span);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void CDlgStripChart::Redraw(bool erase)
{
    if (!GetSafeHwnd())
        return;
    InvalidateRect(nullptr, erase);
    UpdateWindow();
}

BOOL CDlgStripChart::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_crBack);
    return TRUE;
}

void CDlgStripChart::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBack);
    if (m_nBars == 0)
        return;
    if (!m_bLaidOut)
        ComputeLayout(0);
    // Heights in floating point: an integer pixels-per-unit is 0 for ranges wider than the chart.
    const double span = double(m_nMaximum) + m_nOffset;
    const double perUnit = span > 0 ? client.Height() / span : 0.0;
    for (size_t i = 0; i < m_values.size(); ++i) {
        const int height = int(perUnit * m_values[i]);
        const int x = int(i) * (m_nBarWidth + m_nGap) + m_nGap;
        dc.FillSolidRect(x, client.bottom - height, m_nBarWidth, height, BarColour(m_values[i]));
    }
    // The line is drawn only for a level at least one unit above the minimum.
    if (m_nLevel + m_nOffset >= 1 && span > 0) {
        const int y = client.bottom - int(perUnit * (m_nLevel + m_nOffset));
        // Inverting the background's colour bits gives, for example, a white line on black.
        CPen pen(PS_SOLID, 1, m_crBack ^ 0xFFFFFF);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(client.left, y);
        dc.LineTo(client.right, y);
        // The old pen goes back before the local pen is destroyed, so the device context does not
        // keep a deleted pen selected.
        dc.SelectObject(old);
    }
}
