/*
 * Keeps the range and position in a QProgressBar and just the step in the object itself. Positions
 * are clamped to the range before they reach the bar, because QProgressBar ignores a value outside
 * it. While there is no bar, positions and limits read as 0 and setting them does nothing.
 */
#include "ui/ProgressCtrl.h"

#include <QProgressBar>

#include <algorithm>

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}

QWidget* CProgressCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    auto* bar = new QProgressBar(parent);
    bar->setOrientation((DWORD(cs.style) & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QProgressBar* CProgressCtrl::Bar() const { return qobject_cast<QProgressBar*>(GetWidget()); }

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (!Bar())
        return;
    // Read before the range changes, since QProgressBar resets its value when the new range
    // excludes it.
    const int pos = GetPos();
    Bar()->setRange(lower, std::max(lower, upper));
    Bar()->setValue(std::clamp(pos, lower, std::max(lower, upper)));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = Bar() ? Bar()->minimum() : 0;
    upper = Bar() ? Bar()->maximum() : 0;
}

// A reset QProgressBar reports one below its minimum; callers get the minimum instead.
int CProgressCtrl::GetPos() const { return Bar() ? std::max(Bar()->value(), Bar()->minimum()) : 0; }

int CProgressCtrl::SetPos(int pos)
{
    const int previous = GetPos();
    if (Bar())
        Bar()->setValue(std::clamp(pos, Bar()->minimum(), Bar()->maximum()));
    return previous;
}

// Added in 64 bits, so a large delta saturates instead of overflowing.
int CProgressCtrl::OffsetPos(int delta) { return SetPos(int(std::clamp<long long>((long long)GetPos() + delta, INT32_MIN, INT32_MAX))); }

int CProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CProgressCtrl::StepIt()
{
    const int previous = GetPos();
    if (!Bar())
        return previous;
    const long long range = (long long)Bar()->maximum() - Bar()->minimum();
    // With 0 to 100 and a step of 10, 95 goes to 105 and wraps to 5, while 90 stops at 100
    // exactly. With a step of -10, 5 goes to -5 and wraps to 95. An empty range skips the modulo,
    // which would divide by zero.
    long long next = (long long)previous + m_step;
    if (range > 0 && next > Bar()->maximum())
        next = Bar()->minimum() + (next - Bar()->minimum()) % range;
    else if (range > 0 && next < Bar()->minimum())
        next = Bar()->maximum() - (Bar()->minimum() - next) % range;
    Bar()->setValue(int(std::clamp<long long>(next, Bar()->minimum(), Bar()->maximum())));
    return previous;
}
