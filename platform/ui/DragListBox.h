// CDragListBox: a single-selection list box whose items the user reorders by dragging. A press on
// an item starts the drag: the list box sends the registered DRAGLISTMSGSTRING message with a
// DRAGLISTINFO (DL_BEGINDRAG, then DL_DRAGGING for each move, DL_DROPPED at the release,
// DL_CANCELDRAG for Escape), which, as the framework reflects it, reaches the list box's own
// virtuals first (BeginDrag, Dragging, Dropped, CancelDrag) and its parent only when a subclass's
// OnChildNotify leaves it. The default Dropped moves the item (text and data) before the item it
// was dropped on. Points are client coordinates of the item area.
#pragma once

#include "ui/ListBox.h"

class QObject;
class QWidget;

class CDragListBox : public CListBox {
    DECLARE_DYNAMIC(CDragListBox)
public:
    CDragListBox();
    ~CDragListBox() override;

    // The item under 'point', or -1 when the point is over no item.
    int ItemFromPt(CPoint point, BOOL autoScroll = TRUE) const;

    virtual BOOL BeginDrag(CPoint point);
    virtual UINT Dragging(CPoint point); // the cursor to show: DL_STOPCURSOR, DL_COPYCURSOR, DL_MOVECURSOR
    virtual void CancelDrag(CPoint point);
    virtual void Dropped(int sourceIndex, CPoint point);
    // Marks the place where a dropped item would go (-1: no mark).
    virtual void DrawInsert(int index);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The registered message number of DRAGLISTMSGSTRING.
    static UINT DragListMessage();
    int InsertMark() const { return m_last; }
    // The drag as the mouse drives it (for the input filter).
    bool MouseInput(int type, QPoint globalPoint, bool escape = false);

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;

private:
    LRESULT Deliver(UINT notification, QPoint globalPoint);

    int m_last = -1;      // the item the insert mark stands before
    int m_dragItem = -1;  // the item being dragged, -1 when no drag runs
    int m_dragSource = -1; // the item the last DL_BEGINDRAG was over
    QWidget* m_mark = nullptr;
    QObject* m_input = nullptr;
};
