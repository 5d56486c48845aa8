/*
 * Runs a list box on a QListWidget. The text, the caller's data value and a measured height are
 * kept in each list item, so they move and vanish with it. What the user does arrives as Qt
 * signals and leaves through Notify as LBN_ codes, while changes by the program hold a QuietChange
 * on m_quiet, which the selection signal checks before it reports. For owner-drawn styles the
 * heights are asked for first, and the delegate then uses them for layout and sends each item out
 * to be painted.
 */
#include "ui/ListBox.h"

#include "ui/ControlSupport.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {
constexpr int kDataRole = Qt::UserRole;
// Unset until an item is measured or given a height, and then read as 0, which the readers take as
// no height of its own.
constexpr int kHeightRole = Qt::UserRole + 1;
} // namespace

// Paints owner-drawn items through WM_DRAWITEM and gives them their measured height.
class CListBoxDelegate : public QStyledItemDelegate {
public:
    CListBoxDelegate(CListBox* owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_owner->OwnerDrawn()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_LISTBOX;
        item.itemID = UINT(index.row());
        item.itemAction = ODA_DRAWENTIRE;
        // Qt marks enabled items while the draw structure marks disabled ones, so that flag is
        // inverted.
        item.itemState = ((option.state & QStyle::State_Selected) ? ODS_SELECTED : 0) |
                         ((option.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0) |
                         ((option.state & QStyle::State_Enabled) ? 0 : ODS_DISABLED);
        item.itemData = ULONG_PTR(index.data(kDataRole).toULongLong());
        Controls::PaintOwnerDrawn(*painter, option.rect, item, [this](DRAWITEMSTRUCT& dis) {
            Controls::SendDrawItem(*m_owner, dis, [this](DRAWITEMSTRUCT& d) { m_owner->DrawItem(&d); });
        });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The item's own height comes first, then the height common to all items, then Qt's hint.
        // The width stays Qt's in each case.
        const int height = index.data(kHeightRole).toInt();
        if (height > 0)
            size.setHeight(height);
        else if (m_owner->m_itemHeight > 0)
            size.setHeight(m_owner->m_itemHeight);
        return size;
    }

private:
    CListBox* m_owner;
};

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", "", style, rect, parent, id);
}

QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(GetWidget()); }

QWidget* CListBox::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    auto* list = new QListWidget(parent);
    // When several style bits are set, the first match counts: LBS_NOSEL beats the others, and
    // LBS_EXTENDEDSEL beats LBS_MULTIPLESEL.
    list->setSelectionMode((style & LBS_NOSEL)           ? QAbstractItemView::NoSelection
                           : (style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new CListBoxDelegate(this, list));
    // With uniform sizes Qt measures one item and uses the result for the rest, which would defeat
    // heights that differ by item.
    list->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
    // Qt also emits this signal when code changes the selection, hence the test of m_quiet. Using
    // the list as context ends the connection with the widget.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
        if (!m_quiet)
            Notify(LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this] { Notify(LBN_DBLCLK); });
    if (style & LBS_OWNERDRAWFIXED) {
        // One height for every item, asked once.
        MEASUREITEMSTRUCT measure;
        measure.CtlType = ODT_LISTBOX;
        // The font's line height plus 2 is the proposal. Whatever stands in the field after the
        // request becomes m_itemHeight, used by both sizeHint and GetItemHeight.
        measure.itemHeight = UINT(list->fontMetrics().height() + 2);
        Controls::SendMeasureItem(*this, measure, [this](MEASUREITEMSTRUCT& m) { MeasureItem(&m); });
        m_itemHeight = int(measure.itemHeight);
    }
    return list;
}

void CListBox::Notify(UINT code)
{
    // Without LBS_NOTIFY the parent hears nothing from here, neither selection changes nor double
    // clicks nor focus.
    if (GetStyle() & LBS_NOTIFY)
        Controls::NotifyCommand(*this, code);
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The messages a dialog sends to a list box it does not hold an object for.
    switch (message) {
    case LB_ADDSTRING: return AddString(reinterpret_cast<LPCTSTR>(lParam));
    case LB_GETCOUNT: return GetCount();
    case LB_GETCURSEL: return GetCurSel();
    case LB_SETCURSEL: return SetCurSel(int(wParam));
    // The sender's buffer must have room for the text and its terminator, as no size comes with
    // the message.
    case LB_GETTEXT: return GetText(int(wParam), reinterpret_cast<LPTSTR>(lParam));
    default: break;
    }
    // The parent is told about the focus, and the message still goes on to the base class.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
        Notify(message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// These defaults leave the structures untouched, so a proposed item height stands unless another
// handler changes it.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CListBox::Measure(int index)
{
    // The item must already be in the list, because the result is stored in it. Fixed-height lists
    // were measured once in CreateWidget.
    if (!(GetStyle() & LBS_OWNERDRAWVARIABLE))
        return;
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_LISTBOX;
    measure.itemID = UINT(index);
    measure.itemHeight = UINT(List()->fontMetrics().height() + 2);
    // This is still 0 when InsertString calls, since the caller can only set the data once it
    // knows the index. A measuring handler has to go by itemID there.
    measure.itemData = ULONG_PTR(GetItemData(index));
    Controls::SendMeasureItem(*this, measure, [this](MEASUREITEMSTRUCT& m) { MeasureItem(&m); });
    List()->item(index)->setData(kHeightRole, int(measure.itemHeight));
}

int CListBox::GetCount() const { return List() ? List()->count() : 0; }

int CListBox::AddString(LPCTSTR text)
{
    // Without LBS_SORT the text goes to the end. Otherwise the place is worked out from the texts
    // already present, which assumes that they are in order; InsertString does not sort and can
    // break that.
    if (!(GetStyle() & LBS_SORT))
        return InsertString(-1, text);
    return InsertString(Controls::SortedPosition(GetCount(), [this](int i) { return List()->item(i)->text(); }, text), text);
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    QListWidget* list = List();
    // An index equal to the count is valid and appends, as -1 does: with three items both give
    // position 3.
    if (!list || index < -1 || index > GetCount())
        return LB_ERR;
    if (index == -1)
        index = GetCount();
    // Inserting may shift Qt's current item or selection, which must not reach the parent as a
    // choice of the user.
    Controls::QuietChange quiet(m_quiet);
    auto* item = new QListWidgetItem(Controls::ToQt(text ? text : ""));
    item->setData(kDataRole, qulonglong(0));
    list->insertItem(index, item);
    // Measured only after the insertion, because Measure looks the item up by its index.
    Measure(index);
    return index;
}

int CListBox::DeleteString(UINT index)
{
    if (!Valid(int(index)))
        return LB_ERR;
    Controls::QuietChange quiet(m_quiet);
    // takeItem hands the item over to the caller, so it has to be deleted here. The answer is the
    // number of items left.
    delete List()->takeItem(int(index));
    return GetCount();
}

void CListBox::ResetContent()
{
    Controls::QuietChange quiet(m_quiet);
    if (List())
        List()->clear();
}

void CListBox::GetText(int index, CString& text) const
{
    // This form cannot report an error and gives an empty string for a bad index. The two
    // functions below therefore check the index themselves before they use it.
    text = Valid(index) ? Controls::FromQt(List()->item(index)->text()) : CString();
}

int CListBox::GetText(int index, LPTSTR buffer) const
{
    if (!Valid(index))
        return LB_ERR;
    CString text;
    GetText(index, text);
    // The terminator is copied too: "abc" writes 4 bytes and returns 3. With a null buffer only
    // the length is returned.
    if (buffer)
        std::memcpy(buffer, text.GetString(), size_t(text.GetLength()) + 1);
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const
{
    if (!Valid(index))
        return LB_ERR;
    CString text;
    GetText(index, text);
    return text.GetLength();
}

int CListBox::Find(int startAfter, LPCTSTR text, bool exact) const
{
    // Any negative search result becomes LB_ERR, so callers have one value to test.
    const int index = Controls::FindItem(GetCount(), [this](int i) { return List()->item(i)->text(); }, startAfter, text, exact);
    return index >= 0 ? index : LB_ERR;
}

int CListBox::FindString(int startAfter, LPCTSTR prefix) const { return Find(startAfter, prefix, false); }
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const { return Find(startAfter, text, true); }

int CListBox::SelectString(int startAfter, LPCTSTR prefix)
{
    const int index = FindString(startAfter, prefix);
    // Without a match the present selection stays.
    if (index != LB_ERR)
        SetCurSel(index);
    return index;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    // A stored value equal to DWORD_PTR(LB_ERR) looks the same as a bad index, so callers using
    // such values must check the index first.
    return Valid(index) ? DWORD_PTR(List()->item(index)->data(kDataRole).toULongLong()) : DWORD_PTR(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    if (!Valid(index))
        return LB_ERR;
    List()->item(index)->setData(kDataRole, qulonglong(data));
    return LB_OKAY;
}

int CListBox::GetCurSel() const
{
    if (!List())
        return LB_ERR;
    if (MultipleSelection()) // the caret item, as the system control answers
        return List()->currentRow() >= 0 && List()->currentItem()->isSelected() ? List()->currentRow() : LB_ERR;
    // The selection is asked rather than the current row, because a row can stay current after
    // SetCurSel(-1) has cleared its selection.
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? LB_ERR : List()->row(selected.first());
}

int CListBox::SetCurSel(int index)
{
    // Lists with multiple selection are refused; they use SetSel and SetCaretIndex.
    if (!List() || MultipleSelection())
        return LB_ERR;
    Controls::QuietChange quiet(m_quiet);
    if (index == -1) {
        List()->clearSelection();
        return LB_ERR; // as the system control answers a cleared selection
    }
    if (!Valid(index))
        return LB_ERR;
    // Makes the row both the current one and the only one selected, then brings it into view.
    List()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    List()->scrollToItem(List()->item(index));
    return index;
}

int CListBox::GetSel(int index) const
{
    return Valid(index) ? (List()->item(index)->isSelected() ? 1 : 0) : LB_ERR;
}

int CListBox::SetSel(int index, BOOL select)
{
    // -1 stands for all items and so passes the check without being a valid index.
    if (!MultipleSelection() || (index != -1 && !Valid(index)))
        return LB_ERR;
    Controls::QuietChange quiet(m_quiet);
    if (index == -1) {
        for (int i = 0; i < GetCount(); ++i)
            List()->item(i)->setSelected(select);
    } else {
        List()->item(index)->setSelected(select);
    }
    return LB_OKAY;
}

int CListBox::GetSelCount() const
{
    return MultipleSelection() ? int(List()->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int maxItems, LPINT items) const
{
    if (!MultipleSelection())
        return LB_ERR;
    int n = 0;
    // Rows are written in ascending order until the array is full: with rows 1, 3 and 4 selected
    // and maxItems 2, it receives 1 and 3 and the answer is 2.
    for (int i = 0; i < GetCount() && n < maxItems; ++i)
        if (List()->item(i)->isSelected())
            items[n++] = i;
    return n;
}

int CListBox::GetCaretIndex() const { return List() ? List()->currentRow() : LB_ERR; }

int CListBox::SetCaretIndex(int index, BOOL scroll)
{
    if (!Valid(index))
        return LB_ERR;
    Controls::QuietChange quiet(m_quiet);
    // NoUpdate moves the caret alone; the default form of setCurrentRow would change the selection
    // as well.
    List()->setCurrentRow(index, QItemSelectionModel::NoUpdate);
    if (scroll)
        List()->scrollToItem(List()->item(index));
    return LB_OKAY;
}

int CListBox::GetTopIndex() const
{
    if (!List() || GetCount() == 0)
        return 0;
    // Probes one pixel inside the viewport's corner. A partly scrolled first row still counts as
    // the top one.
    QListWidgetItem* top = List()->itemAt(1, 1);
    return top ? List()->row(top) : 0;
}

int CListBox::SetTopIndex(int index)
{
    if (!Valid(index))
        return LB_ERR;
    // Rows near the end may stop below the top, as the list scrolls no further than its range.
    List()->scrollToItem(List()->item(index), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}

int CListBox::GetItemRect(int index, LPRECT rect) const
{
    // QRect's right and bottom are the last pixels inside, while RECT's lie just outside, so one
    // is added: a row 20 pixels high at the top gives a bottom of 20, not 19.
    if (!Valid(index) || !rect)
        return LB_ERR;
    // The viewport's coordinates are the list box's client coordinates.
    QRect r = List()->visualItemRect(List()->item(index));
    *rect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return LB_OKAY;
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    // Stays TRUE unless an item lies under the point. An empty list answers 0 with 'outside' set,
    // so 0 alone does not prove that an item exists.
    outside = TRUE;
    const int count = GetCount();
    if (count == 0)
        return 0;
    if (QListWidgetItem* item = List()->itemAt(point.x, point.y)) {
        outside = FALSE;
        return UINT(List()->row(item));
    }
    // Below the last item: the last one; above the first: the first.
    int nearest = point.y < List()->visualItemRect(List()->item(0)).top() ? 0 : count - 1;
    return UINT(nearest);
}

int CListBox::GetItemHeight(int index) const
{
    if (!List())
        return LB_ERR;
    // Follows the same order as the delegate's sizeHint. An index that is not valid is no error
    // here and gets the common height, or an estimate from the first row or the font.
    if (Valid(index)) {
        const int height = List()->item(index)->data(kHeightRole).toInt();
        if (height > 0)
            return height;
    }
    if (m_itemHeight > 0)
        return m_itemHeight;
    return GetCount() > 0 ? List()->sizeHintForRow(0) : List()->fontMetrics().height() + 2;
}

int CListBox::SetItemHeight(int index, UINT height)
{
    // 0 is refused because the readers take it to mean that no height was set.
    if (!List() || height == 0 || height > 255)
        return LB_ERR;
    // With variable heights only the given item changes. Otherwise the index is ignored and the
    // height holds for all items without one of their own.
    if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(index))
            return LB_ERR;
        List()->item(index)->setData(kHeightRole, int(height));
    } else {
        m_itemHeight = int(height);
        // m_itemHeight lies outside Qt's model, so the view does not notice the change and has to
        // be told to lay the items out again.
        List()->doItemsLayout();
    }
    return LB_OKAY;
}
