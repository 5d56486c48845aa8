/*
 * Puts a Qt header view behind the control and lets the parent veto work on column dividers. A
 * press or double click near a divider is first sent to the parent as a notification, and only a
 * zero answer lets the event go on to QHeaderView, which does the resizing.
 */
#include "ui/HeaderCtrl.h"

#include "ui/ControlSupport.h"

#include <QHeaderView>
#include <QMouseEvent>

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {

class HeaderView : public QHeaderView {
public:
    HeaderView(CHeaderCtrl* owner, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Presses away from a divider skip the question and keep Qt's normal handling.
        const int divider = DividerAt(event->position().toPoint());
        if (divider >= 0 && Refused(HDN_BEGINTRACK, divider))
            return;
        QHeaderView::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int divider = DividerAt(event->position().toPoint());
        if (divider >= 0 && Refused(HDN_DIVIDERDBLCLICK, divider))
            return;
        QHeaderView::mouseDoubleClickEvent(event);
    }

private:
    // The column whose right edge lies under 'point', or -1.
    int DividerAt(QPoint point) const
    {
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        for (int section = 0; section < count(); ++section) {
            const int edge = sectionViewportPosition(section) + sectionSize(section);
            // The edge can be grabbed from both sides: with a grip of 4 and an edge at 100, x from
            // 96 to 104 hits. Where ranges overlap, the leftmost column wins.
            if (std::abs(point.x() - edge) <= std::max(2, grip))
                return section;
        }
        return -1;
    }
    bool Refused(UINT code, int section)
    {
        NMHEADER header;
        header.iItem = section;
        return Controls::NotifyParent(*m_owner, header.hdr, code) != 0;
    }

    CHeaderCtrl* m_owner;
};

} // namespace

QWidget* CHeaderCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT&)
{
    return new HeaderView(this, parent);
}

QHeaderView* CHeaderCtrl::Header() const { return qobject_cast<QHeaderView*>(GetWidget()); }

// -1 means that there is no header widget.
int CHeaderCtrl::GetItemCount() const { return Header() ? Header()->count() : -1; }
