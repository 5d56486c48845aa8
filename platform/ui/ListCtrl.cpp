/*
 * Presents a report-mode list through a QTableWidget: texts, alignment and item data live in the
 * table's cells, while m_states runs parallel to the rows and remembers the selection and focus
 * bits last reported. Qt's selection signals lead to SelectionChanged, which compares a fresh
 * States() snapshot with m_states and sends the parent LVN_ITEMCHANGED for the rows that differ.
 * Code that adds or removes rows raises m_quiet until table and m_states agree again. Columns are
 * set up before rows, because InsertItem needs at least one and creates cells only for the columns
 * present at that time.
 */
#include "ui/ListCtrl.h"

#include "ui/ControlSupport.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cstring>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {
// Item data sits under this role in the row's column 0 cell, so it moves with the row.
constexpr int kDataRole = Qt::UserRole;

Qt::Alignment Alignment(int format)
{
    // The low two bits hold the alignment and higher format flags are dropped: 0x1002 & 3 is 2,
    // LVCFMT_CENTER. The value 3 matches neither test and gives left.
    const int kind = format & 3;
    return Qt::AlignVCenter | (kind == LVCFMT_RIGHT ? Qt::AlignRight : kind == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
}
} // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SysListView32", "", style, rect, parent, id);
}

QTableWidget* CListCtrl::Table() const { return qobject_cast<QTableWidget*>(GetWidget()); }

QWidget* CListCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    auto* table = new QTableWidget(parent);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    // Two signals are needed because focus can move without a selection change and the reverse.
    // When one action raises both, the second call finds only what the first left unreported.
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [this] { SelectionChanged(); });
    QObject::connect(table, &QTableWidget::currentCellChanged, table, [this] { SelectionChanged(); });
    QObject::connect(table, &QTableWidget::cellClicked, table, [this](int row, int column) { Activated(NM_CLICK, row, column); });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, table,
                     [this](int row, int column) { Activated(NM_DBLCLK, row, column); });
    return table;
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        m_header.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0);
        if (QHeaderView* header = m_header.Header()) {
            Table()->setHorizontalHeader(header);
            header->setVisible(!(GetStyle() & LVS_NOCOLUMNHEADER));
            // QHeaderView emits sectionClicked only while its sections are clickable, and a header
            // constructed outside a table starts with that off.
            header->setSectionsClickable(true);
            header->setHighlightSections(false);
            QObject::connect(header, &QHeaderView::sectionClicked, Table(), [this](int column) {
                NMLISTVIEW info;
                // A heading click concerns a column only, so no row is named.
                info.iItem = -1;
                info.iSubItem = column;
                Controls::NotifyParent(*this, info.hdr, LVN_COLUMNCLICK);
            });
        }
        return r;
    }
    case WM_DESTROY:
        // The header widget belongs to its own window, which goes next: the table lets go of it.
        if (QHeaderView* header = m_header.Header(); header && Table()) {
            // This must precede setHorizontalHeader, which deletes the old header if it is still
            // the table's child; m_header would then refer to a destroyed widget.
            header->setParent(nullptr);
            Table()->setHorizontalHeader(new QHeaderView(Qt::Horizontal, Table()));
        }
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() { return m_header.GetSafeHwnd() ? &m_header : nullptr; }

// The sub-item argument is ignored: a column's sub-item index is its position. The result is the
// position really used.
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    QTableWidget* table = Table();
    if (!table || column < 0)
        return -1;
    // A position past the end appends: with 3 columns, 10 becomes 3.
    column = std::min(column, table->columnCount());
    table->insertColumn(column);
    auto* item = new QTableWidgetItem(Controls::ToQt(heading ? heading : ""));
    item->setTextAlignment(Alignment(format));
    table->setHorizontalHeaderItem(column, item);
    // A negative width, the default, keeps Qt's standard section size.
    if (width >= 0)
        table->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    if (!Table() || column < 0 || column >= Table()->columnCount())
        return FALSE;
    Table()->removeColumn(column);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    if (!Table() || column < 0 || column >= Table()->columnCount())
        return FALSE;
    // Both constants are negative and must be caught before setColumnWidth. They act alike here,
    // as Qt's fitting takes in the heading as well as the cells.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        Table()->resizeColumnToContents(column);
    else
        Table()->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return Table() && column >= 0 && column < Table()->columnCount() ? Table()->columnWidth(column) : 0;
}

int CListCtrl::GetItemCount() const { return Table() ? Table()->rowCount() : 0; }

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    QTableWidget* table = Table();
    if (!table || item < 0 || table->columnCount() == 0)
        return -1;
    item = std::min(item, table->rowCount());
    // insertRow can shift the current row and emit signals while m_states is still one entry
    // short; SelectionChanged would then compare the wrong rows.
    ++m_quiet;
    table->insertRow(item);
    // Later rows keep their reported bits: {0, 3} with an insertion at 1 becomes {0, 0, 3}.
    m_states.insert(m_states.begin() + item, 0);
    for (int column = 0; column < table->columnCount(); ++column) {
        // Each column gets a cell at once, since the text and data methods use item() without a
        // null check. Alignment comes from the heading, where InsertColumn stored it.
        auto* cell = new QTableWidgetItem();
        if (QTableWidgetItem* head = table->horizontalHeaderItem(column))
            cell->setTextAlignment(head->textAlignment());
        table->setItem(item, column, cell);
    }
    table->item(item, 0)->setText(Controls::ToQt(text ? text : ""));
    table->item(item, 0)->setData(kDataRole, qulonglong(0));
    // The mark follows its row: a mark of 2 becomes 3 after inserting at 1 or 2, and stays after
    // inserting at 3.
    if (m_selectionMark >= item)
        ++m_selectionMark;
    --m_quiet;
    return item;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    if (!Valid(item) || subItem < 0 || subItem >= Table()->columnCount())
        return FALSE;
    Table()->item(item, subItem)->setText(Controls::ToQt(text ? text : ""));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    if (!Valid(item) || subItem < 0 || subItem >= Table()->columnCount())
        return CString();
    return Controls::FromQt(Table()->item(item, subItem)->text());
}

int CListCtrl::GetItemText(int item, int subItem, LPTSTR buffer, int maxLength) const
{
    if (!buffer || maxLength <= 0)
        return 0;
    CString text = GetItemText(item, subItem);
    // maxLength includes the terminator: "Monday" with 5 gives "Mond" and returns 4. An invalid
    // item yields an empty string and 0.
    const int n = std::min(maxLength - 1, text.GetLength());
    std::memcpy(buffer, text.GetString(), size_t(n));
    buffer[n] = '\0';
    return n;
}

BOOL CListCtrl::DeleteItem(int item)
{
    if (!Valid(item))
        return FALSE;
    ++m_quiet;
    Table()->removeRow(item);
    m_states.erase(m_states.begin() + item);
    // Deleting the marked row clears the mark; deleting row 2 moves a mark of 4 to 3.
    if (m_selectionMark == item)
        m_selectionMark = -1;
    else if (m_selectionMark > item)
        --m_selectionMark;
    --m_quiet;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    if (!Table())
        return FALSE;
    ++m_quiet;
    // Only the rows go; columns and headings stay.
    Table()->setRowCount(0);
    m_states.clear();
    m_selectionMark = -1;
    --m_quiet;
    return TRUE;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    if (!Valid(item))
        return FALSE;
    Table()->item(item, 0)->setData(kDataRole, qulonglong(data));
    return TRUE;
}

// An invalid item gives 0, the same as a row whose data was never set.
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    return Valid(item) ? DWORD_PTR(Table()->item(item, 0)->data(kDataRole).toULongLong()) : 0;
}

std::vector<UINT> CListCtrl::States() const
{
    std::vector<UINT> states(size_t(GetItemCount()), 0);
    if (!Table())
        return states;
    // selectedRows reports a row only when all its columns are selected, which the SelectRows
    // behaviour and the Rows flag in SetItemState ensure.
    const QModelIndexList rows = Table()->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        if (index.row() < int(states.size()))
            states[size_t(index.row())] |= LVIS_SELECTED;
    const int current = Table()->currentRow();
    if (current >= 0 && current < int(states.size()))
        states[size_t(current)] |= LVIS_FOCUSED;
    return states;
}

// Each call builds the state of the whole list, so its cost grows with the row count; loops over
// many rows do better with GetNextItem or one snapshot.
UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return Valid(item) ? States()[size_t(item)] & mask : 0;
}

// Item -1 means every row, and an empty list then succeeds without doing anything. m_quiet stays
// down, so the parent's LVN_ITEMCHANGED handlers run before this returns.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTableWidget* table = Table();
    if (!table || (item != -1 && !Valid(item)))
        return FALSE;
    const int first = item == -1 ? 0 : item;
    const int last = item == -1 ? GetItemCount() - 1 : item;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = table->model()->index(row, 0);
        // Only bits in the mask are touched: state 0 with mask LVIS_SELECTED deselects the row and
        // leaves the focus alone.
        if (mask & LVIS_SELECTED) {
            // A single-selection list keeps one selected row.
            const auto select = (GetStyle() & LVS_SINGLESEL) ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
            table->selectionModel()->select(index, ((state & LVIS_SELECTED) ? select : QItemSelectionModel::Deselect) |
                                                       QItemSelectionModel::Rows);
        }
        // Focus can be given but not taken away here. NoUpdate keeps the move from altering the
        // selection.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

void CListCtrl::SelectionChanged()
{
    if (m_quiet || !Table())
        return;
    const std::vector<UINT> now = States();
    m_states.resize(now.size(), 0);
    for (size_t row = 0; row < now.size(); ++row) {
        if (now[row] == m_states[row])
            continue;
        NMLISTVIEW info;
        info.iItem = int(row);
        info.uOldState = m_states[row];
        info.uNewState = now[row];
        info.uChanged = LVIF_STATE;
        info.lParam = LPARAM(GetItemData(int(row)));
        // Recorded before the parent is told: a handler that changes the selection re-enters this
        // function, which must not report this row's change again.
        m_states[row] = now[row];
        // The old bits come from info because m_states is already overwritten. Rows are visited
        // upwards, so selecting 2 to 5 at once leaves the mark at 5.
        if ((now[row] & LVIS_SELECTED) && !(info.uOldState & LVIS_SELECTED))
            m_selectionMark = int(row);
        Controls::NotifyParent(*this, info.hdr, LVN_ITEMCHANGED);
    }
}

void CListCtrl::Activated(UINT code, int row, int column)
{
    NMITEMACTIVATE info;
    info.iItem = row;
    info.iSubItem = column;
    // The action point is the centre of the cell in viewport coordinates, not the mouse position.
    const QRect cell = Table()->visualItemRect(Table()->item(row, column));
    info.ptAction = {cell.center().x(), cell.center().y()};
    Controls::NotifyParent(*this, info.hdr, code);
}

// The search excludes 'start', so -1 begins at row 0. With rows 1 and 4 selected, LVNI_SELECTED
// gives 1 from -1, 4 from 1 and -1 from 4. Both flags together need both states on one row;
// without either, the neighbouring row matches.
int CListCtrl::GetNextItem(int start, int flags) const
{
    const std::vector<UINT> states = States();
    const int count = int(states.size());
    UINT wanted = 0;
    if (flags & LVNI_SELECTED)
        wanted |= LVIS_SELECTED;
    if (flags & LVNI_FOCUSED)
        wanted |= LVIS_FOCUSED;
    const bool above = flags & LVNI_ABOVE;
    for (int row = above ? start - 1 : start + 1; row >= 0 && row < count; row += above ? -1 : 1)
        if ((states[size_t(row)] & wanted) == wanted)
            return row;
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    return Table() ? int(Table()->selectionModel()->selectedRows().size()) : 0;
}

int CListCtrl::SetSelectionMark(int item)
{
    const int previous = m_selectionMark;
    m_selectionMark = item;
    return previous;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    if (!Valid(item))
        return FALSE;
    Table()->scrollToItem(Table()->item(item, 0));
    return TRUE;
}

// Replaces the whole value, so callers adding a flag combine it with GetExtendedStyle(). Only
// LVS_EX_GRIDLINES changes the table.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    const DWORD previous = m_extended;
    m_extended = exStyle;
    if (Table())
        Table()->setShowGrid(exStyle & LVS_EX_GRIDLINES);
    return previous;
}
