// CDlgStripChart: a row of vertical bars, one per value added, over a background, with a
// horizontal reference line. Used inside the calibration dialogs to show the last readings. A bar's
// colour runs between two colours with its value, or follows per-channel bands.
#pragma once

#include "ui/Static.h"

#include <vector>

class CDlgStripChart : public CStatic {
    DECLARE_DYNAMIC(CDlgStripChart)
public:
    // One colour channel of the band colouring: 'lowValue' at or below 'low', 'highValue' at or
    // above 'high', linear between.
    struct Band {
        int low = 0;
        BYTE lowValue = 0;
        int high = 0;
        BYTE highValue = 0;
    };

    // Clears, then keeps values minimum..maximum on 'bars' bars.
    void SetRange(int maximum, int bars, int minimum);
    // The next bar, clamped to the range; ignored once every bar holds a value.
    void AddValue(int value);
    void Clear();
    // Gap code: -8..-2 a gap of 1/-code of each slot, -1 two thirds of it, else that many pixels.
    void SetBarGap(int code);
    void SetLevel(int level);
    void SetColours(COLORREF bottom, COLORREF top);
    // Channel 0 red, 1 green, 2 blue; the first call switches the chart to band colouring.
    void SetBand(int channel, int low, BYTE lowValue, int high, BYTE highValue);
    void SetBackColor(COLORREF colour);

    int GetCount() const { return int(m_values.size()); }
    int GetBarWidth() const { return m_nBarWidth; }
    int GetGap() const { return m_nGap; }
    // The colour of a bar holding 'stored' (a value less the minimum).
    COLORREF BarColour(unsigned stored) const;

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    DECLARE_MESSAGE_MAP()

private:
    void ComputeLayout(int code);
    void Redraw(bool erase);

    COLORREF m_crBack = RGB(255, 255, 255);
    int m_nMaximum = 0;
    int m_nBars = 0;
    int m_nLevel = 0;
    COLORREF m_crBottom = 0;
    COLORREF m_crTop = 0;
    std::vector<unsigned> m_values;
    int m_nOffset = 0;
    int m_nBarWidth = 0;
    int m_nGap = 0;
    bool m_bLaidOut = false;
    Band m_bands[3];
    bool m_bBands = false;
};
