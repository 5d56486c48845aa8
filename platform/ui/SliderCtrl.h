// CSliderCtrl (trackbar) on a QSlider. The user's moves reach the parent as WM_HSCROLL (WM_VSCROLL
// for TBS_VERT) with the TB_ codes: TB_LINEUP/DOWN, TB_PAGEUP/DOWN, TB_TOP/BOTTOM, TB_THUMBTRACK
// while dragging and TB_THUMBPOSITION at the release, each followed by TB_ENDTRACK; GetPos already
// gives the new position when they arrive. A vertical slider has its minimum at the top.
#pragma once

#include "ui/Wnd.h"

class QSlider;

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int frequency);
    BOOL SetTic(int position);
    void ClearTics(BOOL redraw = FALSE);
    int SetPageSize(int size); // the previous size
    int GetPageSize() const;
    int SetLineSize(int size); // the previous size
    int GetLineSize() const;

private:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    QSlider* Slider() const;
    void Report(UINT code);
};
