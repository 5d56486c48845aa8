/*
 * Turns Qt mouse and key events on the list into drag notifications, and those into calls of the
 * drag virtuals. An event filter feeds MouseInput, which tracks the running drag in m_dragItem.
 * Deliver packs each step with the screen position and offers it to OnChildNotify, then to the
 * parent if that declines. OnChildNotify converts the position to item-area coordinates and calls
 * the matching virtual. The defaults move the insert mark and, at the drop, the item.
 */
#include "ui/DragListBox.h"

#include "ui/ControlSupport.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

IMPLEMENT_DYNAMIC(CDragListBox, CListBox)

namespace {

// Mouse presses, moves and releases on the item area, and Escape, drive the drag.
class DragInput : public QObject {
public:
    explicit DragInput(CDragListBox* list) : m_list(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && e->button() != Qt::LeftButton)
                return false;
            return m_list->MouseInput(int(event->type()), e->globalPosition().toPoint());
        }
        // Escape is consumed only while a drag runs; otherwise MouseInput returns false and the
        // key goes on to the list.
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return m_list->MouseInput(int(QEvent::KeyPress), QCursor::pos(), true);
            return false;
        default:
            return false;
        }
    }

private:
    CDragListBox* m_list;
};

} // namespace

CDragListBox::CDragListBox() = default;

// The filter has no Qt parent, so it is deleted here; Qt removes a destroyed filter from the
// objects it watched.
CDragListBox::~CDragListBox() { delete m_input; }

UINT CDragListBox::DragListMessage()
{
    static const UINT message = RegisterWindowMessage(DRAGLISTMSGSTRING);
    return message;
}

QWidget* CDragListBox::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    // Works on a copy with the multiple-selection styles removed, because a drag tracks and moves
    // exactly one item.
    CREATESTRUCT single = cs;
    single.style &= ~LONG(LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    QWidget* widget = CListBox::CreateWidget(parent, single);
    auto* list = qobject_cast<QListWidget*>(widget);
    m_input = new DragInput(this);
    // Mouse events arrive at the viewport and key presses at the list itself, so the filter
    // watches both.
    list->viewport()->installEventFilter(m_input);
    list->installEventFilter(m_input);
    m_mark = new QWidget(list->viewport());
    m_mark->setAutoFillBackground(true);
    m_mark->setStyleSheet("background: black");
    m_mark->hide();
    return widget;
}

// The point must be in viewport coordinates, as itemAt expects. The BOOL is ignored: nothing
// scrolls here.
int CDragListBox::ItemFromPt(CPoint point, BOOL) const
{
    QListWidgetItem* item = List() ? List()->itemAt(point.x, point.y) : nullptr;
    return item ? List()->row(item) : -1;
}

bool CDragListBox::MouseInput(int type, QPoint globalPoint, bool escape)
{
    if (escape) {
        if (m_dragItem < 0)
            return false;
        // The drag ends before the notification goes out, so input arriving while a handler runs
        // finds no drag. The release below keeps the same order.
        m_dragItem = -1;
        Deliver(DL_CANCELDRAG, globalPoint);
        return true;
    }
    switch (QEvent::Type(type)) {
    case QEvent::MouseButtonPress: {
        const QPoint local = List()->viewport()->mapFromGlobal(globalPoint);
        const int item = ItemFromPt(CPoint(local.x(), local.y()));
        // The answer decides: with 0 from BeginDrag or the parent, m_dragItem stays -1 and later
        // moves and the release pass as ordinary input.
        if (item >= 0 && Deliver(DL_BEGINDRAG, globalPoint))
            m_dragItem = item;
        return false; // the press selects the item as well
    }
    case QEvent::MouseMove:
        if (m_dragItem < 0)
            return false;
        Deliver(DL_DRAGGING, globalPoint);
        // Consumed, so the list does not also change its selection while the item is dragged.
        return true;
    case QEvent::MouseButtonRelease: {
        if (m_dragItem < 0)
            return false;
        m_dragItem = -1;
        Deliver(DL_DROPPED, globalPoint);
        return false;
    }
    default:
        return false;
    }
}

LRESULT CDragListBox::Deliver(UINT notification, QPoint globalPoint)
{
    // The structure lives on the stack and goes out by address, so a handler must not keep the
    // pointer after it returns.
    DRAGLISTINFO info;
    info.uNotification = notification;
    info.hWnd = GetSafeHwnd();
    info.ptCursor = {globalPoint.x(), globalPoint.y()};
    const UINT message = DragListMessage();
    LRESULT result = 0;
    // The framework's reflection: the list box's own handling first.
    if (OnChildNotify(message, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info), &result))
        return result;
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(message, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info)) : 0;
}

BOOL CDragListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != DragListMessage())
        return CListBox::OnChildNotify(message, wParam, lParam, result);
    auto* info = reinterpret_cast<DRAGLISTINFO*>(lParam);
    const QPoint local = List()->viewport()->mapFromGlobal(QPoint(info->ptCursor.x, info->ptCursor.y));
    const CPoint point(local.x(), local.y());
    LRESULT answer = 0;
    switch (info->uNotification) {
    case DL_BEGINDRAG:
        // Kept apart from m_dragItem, which is set only after this call returns and is already -1
        // again when DL_DROPPED arrives.
        m_dragSource = ItemFromPt(point);
        answer = BeginDrag(point);
        break;
    case DL_DRAGGING:
        answer = Dragging(point);
        break;
    case DL_CANCELDRAG:
        CancelDrag(point);
        break;
    case DL_DROPPED:
        Dropped(m_dragSource, point);
        break;
    default:
        // An unknown notification leaves the result untouched, and Deliver passes it to the
        // parent.
        return FALSE;
    }
    if (result)
        *result = answer;
    return TRUE;
}

BOOL CDragListBox::BeginDrag(CPoint point)
{
    m_last = -1;
    DrawInsert(ItemFromPt(point));
    return TRUE;
}

UINT CDragListBox::Dragging(CPoint point)
{
    const int index = ItemFromPt(point);
    DrawInsert(index);
    return index == -1 ? DL_STOPCURSOR : DL_MOVECURSOR;
}

void CDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

void CDragListBox::Dropped(int sourceIndex, CPoint point)
{
    DrawInsert(-1);
    int target = ItemFromPt(point);
    // Nothing moves when the release is over no item, over the source, or over the item just after
    // it, since the source already stands before that one.
    if (sourceIndex < 0 || target < 0 || target == sourceIndex || target == sourceIndex + 1)
        return;
    CString text;
    GetText(sourceIndex, text);
    // Text and data are read before DeleteString, which takes both away.
    const DWORD_PTR data = GetItemData(sourceIndex);
    DeleteString(UINT(sourceIndex));
    // Removing an earlier item shifts the target down by one. In A B C D, dropping A (0) on D (3)
    // leaves B C D, so the target becomes 2 and the result is B C A D. Dropping D on B needs no
    // shift and gives A D B C.
    if (sourceIndex < target)
        --target;
    InsertString(target, text);
    SetItemData(target, data);
    SetCurSel(target);
}

void CDragListBox::DrawInsert(int index)
{
    // Recorded even when no mark can be shown, so InsertMark reports the last index asked for.
    m_last = index;
    if (!m_mark || !List())
        return;
    if (index < 0 || index >= GetCount()) {
        m_mark->hide();
        return;
    }
    const QRect item = List()->visualItemRect(List()->item(index));
    // The two-pixel bar straddles the upper edge: an item at top 40 gets a bar from 39. At the top
    // of the area it is held at 0 so it is not cut off.
    m_mark->setGeometry(item.left(), std::max(0, item.top() - 1), item.width(), 2);
    m_mark->show();
    m_mark->raise();
}
