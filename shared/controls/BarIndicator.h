// CBarIndicator: a segmented level indicator, one-sided (segments rise from the bottom) or
// two-sided (segments go up and down from a zero line in the middle). The segments are as wide as
// the control and their height is a ratio of that width; the range is the value of a full half.
#pragma once

#include "ui/Static.h"

class CBarIndicator : public CStatic {
    DECLARE_DYNAMIC(CBarIndicator)
public:
    CBarIndicator();
    ~CBarIndicator() override;

    // Lays the segments out over the client area; call after the window has its size.
    void SetRange(int range, int twoSided);
    // Segment height as a percentage of the width (40 at start).
    void SetRatio(int percent);
    // Shows 'value' (in range units) as a level, repainting what changed at once.
    void SetPos(int value);

    // The level shown, in segments (negative below the zero line).
    int GetLevel() const { return m_nLevel; }
    int GetSegmentsPerHalf() const { return m_nSegments; }
    // The pixel row of the zero line.
    int GetZeroLine() const { return m_nZero; }
    void SetBackgroundColor(COLORREF color) { m_crBackground = color; }

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    // The colour of segment 'segment' at the current level: its own colour when lit, else the
    // background.
    COLORREF GetGeneralColor(int segment);
    // The colour of a lit segment (green here); derived indicators colour by level.
    virtual COLORREF GetColor(int segment);

    DECLARE_MESSAGE_MAP()

private:
    int m_nZero = 0;
    int m_nLevel = 0;
    int m_nValue = 0;
    int m_nSegmentHeight = 0;
    int m_nSegments = 0;
    int m_nRepaintHigh = 0;
    int m_nRepaintLow = 0;
    int m_nRange = 0;
    int m_nGap = 1;
    int m_nWidth = 0;
    double m_dUnitsPerSegment = 0;
    double m_dRatio = 0.4;
    int m_bTwoSided = 0;
    COLORREF m_crBackground = RGB(0, 0, 0);
};
