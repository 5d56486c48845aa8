/*
 * Reports the user's scroll actions to the parent and leaves the position to the parent's answer.
 * The values in m_info are the ones that count, and the Qt widget is only set to match them. An
 * action goes through Report to the parent, whose handler calls SetScrollPos; that clamps the
 * position and has Apply pass it to the widget.
 */
#include "ui/ScrollBar.h"

#include "ui/ControlMessages.h"

#include <QScrollBar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SCROLLBAR", "", style, rect, parent, id);
}

QWidget* CScrollBar::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    auto* bar = new QScrollBar((DWORD(cs.style) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // A range set before the window existed waits in m_info, since Apply does nothing without a
    // widget.
    bar->setRange(m_info.nMin, m_info.nMax);
    // Qt raises this signal when the slider position has changed but the value has not yet
    // followed, so the step can still be taken back below.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this](int action) {
        if (m_applying)
            return;
        QScrollBar* scroll = Bar();
        const int proposed = scroll->sliderPosition();
        if (action == QAbstractSlider::SliderMove) {
            m_info.nTrackPos = proposed;
            Report(SB_THUMBTRACK, proposed);
            return;
        }
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        // The thumb stays where the program put it until it moves it.
        scroll->setSliderPosition(m_info.nPos);
        Report(code, 0);
        Report(SB_ENDSCROLL, 0);
    });
    // The messages are sent, not posted, so the parent's handler has finished before Apply runs.
    // The thumb then lands where the handler put it, or returns to the old position if it set
    // none.
    QObject::connect(bar, &QScrollBar::sliderReleased, bar, [this] {
        Report(SB_THUMBPOSITION, m_info.nTrackPos);
        Report(SB_ENDSCROLL, 0);
        Apply();
    });
    return bar;
}

QScrollBar* CScrollBar::Bar() const { return qobject_cast<QScrollBar*>(GetWidget()); }

void CScrollBar::Report(UINT code, int pos)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage((GetStyle() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

int CScrollBar::GetScrollLimit() const
{
    // With a page the last position shows the page's end at the maximum.
    return m_info.nPage > 0 ? std::max(m_info.nMin, m_info.nMax - int(m_info.nPage) + 1) : m_info.nMax;
}

void CScrollBar::Apply()
{
    QScrollBar* bar = Bar();
    if (!bar)
        return;
    // While this is not zero the action handler returns at once, so changes made here do not reach
    // the parent as the user's. A counter keeps the guard up through nested calls.
    ++m_applying;
    // The range goes first, because Qt clamps the value to the range in force.
    bar->setRange(m_info.nMin, GetScrollLimit());
    bar->setPageStep(std::max(1, int(m_info.nPage)));
    bar->setValue(m_info.nPos);
    bar->setSliderPosition(m_info.nPos);
    --m_applying;
}

int CScrollBar::SetScrollPos(int pos, BOOL)
{
    const int previous = m_info.nPos;
    m_info.nPos = std::clamp(pos, m_info.nMin, std::max(m_info.nMin, GetScrollLimit()));
    Apply();
    return previous;
}

void CScrollBar::GetScrollRange(LPINT minimum, LPINT maximum) const
{
    if (minimum)
        *minimum = m_info.nMin;
    if (maximum)
        *maximum = m_info.nMax;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw)
{
    m_info.nMin = minimum;
    // A maximum below the minimum is raised to it, which keeps the bounds of the clamp in
    // SetScrollPos in order.
    m_info.nMax = std::max(minimum, maximum);
    SetScrollPos(m_info.nPos, redraw);
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL redraw)
{
    if (!info)
        return FALSE;
    // Range, page, position is the needed order: the page is cut to the number of positions in the
    // new range, and the position is clamped by a limit made from both. A page of 500 on 0 to 99
    // becomes 100, which leaves 0 as the only position.
    if (info->fMask & SIF_RANGE) {
        m_info.nMin = info->nMin;
        m_info.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        m_info.nPage = std::min(info->nPage, UINT(m_info.nMax - m_info.nMin + 1));
    SetScrollPos((info->fMask & SIF_POS) ? info->nPos : m_info.nPos, redraw);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    if (!info)
        return FALSE;
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = m_info.nMin;
        info->nMax = m_info.nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = m_info.nPage;
    if (mask & SIF_POS)
        info->nPos = m_info.nPos;
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = Bar() && Bar()->isSliderDown() ? m_info.nTrackPos : m_info.nPos;
    return TRUE;
}

void CScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }

BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    // ESB_DISABLE_BOTH (3) greys the bar; the single arrows are not disabled separately.
    EnableWindow(arrows != 3);
    return TRUE;
}
