/*
 * Wraps a QSlider as a trackbar that tells its parent about the user's actions through scroll
 * messages. Range, position and step sizes live in the Qt widget alone, so without it the setters
 * do nothing and the getters return 0. The slider moves by itself; Report only announces the move,
 * and the parent can read the result with GetPos.
 */
#include "ui/SliderCtrl.h"

#include "ui/ControlMessages.h"

#include <QSlider>

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_trackbar32", "", style, rect, parent, id);
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    auto* slider = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // Qt has the minimum of a vertical slider at the bottom. The first inversion puts it at the
    // top, as on a system trackbar, and the second turns keys and wheel to match.
    slider->setInvertedAppearance(style & TBS_VERT);
    slider->setInvertedControls(style & TBS_VERT);
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    if (!(style & TBS_NOTICKS))
        slider->setTickPosition((style & TBS_BOTH) ? QSlider::TicksBothSides
                                : (style & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
    slider->setTickInterval((style & TBS_AUTOTICKS) ? 1 : 0);
    QObject::connect(slider, &QSlider::actionTriggered, slider, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: Report(TB_LINEDOWN); break;
        case QAbstractSlider::SliderSingleStepSub: Report(TB_LINEUP); break;
        case QAbstractSlider::SliderPageStepAdd: Report(TB_PAGEDOWN); break;
        case QAbstractSlider::SliderPageStepSub: Report(TB_PAGEUP); break;
        case QAbstractSlider::SliderToMinimum: Report(TB_TOP); break;
        case QAbstractSlider::SliderToMaximum: Report(TB_BOTTOM); break;
        // A drag goes on after this report, so it returns without TB_ENDTRACK; the release handler
        // below sends that.
        case QAbstractSlider::SliderMove: Report(TB_THUMBTRACK); return;
        default: return;
        }
        Report(TB_ENDTRACK);
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider, [this] {
        Report(TB_THUMBPOSITION);
        Report(TB_ENDTRACK);
    });
    return slider;
}

QSlider* CSliderCtrl::Slider() const { return qobject_cast<QSlider*>(GetWidget()); }

void CSliderCtrl::Report(UINT code)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The position travels only with the thumb codes.
    const WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? WORD(GetPos()) : 0;
    // As with a scroll bar, the position is cut to 16 bits: -5 arrives as 65531. GetPos gives the
    // full number.
    parent->SendMessage((GetStyle() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), pos),
                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    // Qt moves the position into the new range and raises a maximum that lies below the minimum.
    if (Slider())
        Slider()->setRange(minimum, maximum);
}

// The new minimum wins over the old maximum: 150 on the range 0 to 100 gives 150 to 150.
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) { SetRange(minimum, GetRangeMax(), redraw); }
// Here the old minimum wins: a maximum of -10 on the range 0 to 100 gives 0 to 0.
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) { SetRange(GetRangeMin(), maximum, redraw); }

void CSliderCtrl::GetRange(int& minimum, int& maximum) const
{
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const { return Slider() ? Slider()->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { return Slider() ? Slider()->maximum() : 0; }

void CSliderCtrl::SetPos(int pos)
{
    if (Slider())
        Slider()->setValue(pos);
}

// The slider position is already the new one while the action's signal runs.
int CSliderCtrl::GetPos() const { return Slider() ? Slider()->sliderPosition() : 0; }

void CSliderCtrl::SetTicFreq(int frequency)
{
    // The interval shows only if the slider was created with ticks; with TBS_NOTICKS no side was
    // chosen for them.
    if (Slider())
        Slider()->setTickInterval(frequency);
}

BOOL CSliderCtrl::SetTic(int position)
{
    // Qt draws evenly spaced ticks only; a single tick inside the range is accepted and drawn with them.
    return position >= GetRangeMin() && position <= GetRangeMax();
}

void CSliderCtrl::ClearTics(BOOL)
{
    if (Slider())
        Slider()->setTickInterval(0);
}

int CSliderCtrl::SetPageSize(int size)
{
    // The old size has to be read before the widget takes the new one.
    const int previous = GetPageSize();
    if (Slider())
        Slider()->setPageStep(size);
    return previous;
}

int CSliderCtrl::GetPageSize() const { return Slider() ? Slider()->pageStep() : 0; }

int CSliderCtrl::SetLineSize(int size)
{
    // Read first for the same reason as in SetPageSize; without a widget the result is 0 and the
    // new size is not kept.
    const int previous = GetLineSize();
    if (Slider())
        Slider()->setSingleStep(size);
    return previous;
}

int CSliderCtrl::GetLineSize() const { return Slider() ? Slider()->singleStep() : 0; }
