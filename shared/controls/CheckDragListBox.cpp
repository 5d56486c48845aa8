/*
 * Shows a reorderable list of names with check boxes, where an item's data holds its check and an
 * empty sentinel row closes the list. SetData fills it from name and flag lines and GetData writes
 * them back. Mouse presses come from the Qt viewport through CheckListMouse and MousePress into
 * the message handlers, which consume clicks on a box or on the sentinel and let others go on to
 * selection and dragging. Changes are recorded first and then reported to the parent by
 * WM_COMMAND. The loops stop at LastElement, which leaves the sentinel out of data, sorting and
 * checks.
 */
#include "controls/CheckDragListBox.h"

#include "ui/DC.h"
#include "ui/Dialog.h"
#include "ui/Gdi.h"
#include "ui/SysColors.h"
#include "ui/WinMessages.h"
#include "ui/WmMacros.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CCheckDragListBox, CDragListBox)

namespace {

// The list box messages that read and set an item's data, here its check.
constexpr UINT kGetCheck = 0x0199; // LB_GETITEMDATA
constexpr UINT kSetCheck = 0x019A; // LB_SETITEMDATA

constexpr COLORREF kBoxFrame = RGB(128, 128, 128);

std::vector<CString> SplitLines(const char* text)
{
    std::vector<CString> items;
    const char* begin = text;
    for (const char* end; (end = std::strchr(begin, '\n')) != nullptr; begin = end + 1)
        items.emplace_back(begin, int(end - begin));
    items.emplace_back(begin);
    return items;
}

} // namespace

// Presses on the item area reach the list box before the drag starts, so that a click on a check
// box or on the sentinel neither selects nor drags.
class CheckListMouse : public QObject {
public:
    explicit CheckListMouse(CCheckDragListBox* list) : m_list(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        const QPoint p = e->position().toPoint();
        // True stops the event here, before the drag's filter and the list widget see it.
        return m_list->MousePress(CPoint(p.x(), p.y()), type == QEvent::MouseButtonDblClick);
    }

private:
    CCheckDragListBox* m_list;
};

BEGIN_MESSAGE_MAP(CCheckDragListBox, CDragListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CHAR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CCheckDragListBox::CCheckDragListBox() = default;

CCheckDragListBox::~CCheckDragListBox() { delete m_mouse; }

BOOL CCheckDragListBox::CreateFromTemplate(CDialog* dialog, int id)
{
    const Resources::DialogControl* entry = dialog ? dialog->GetTemplateControl(id) : nullptr;
    if (!entry)
        return FALSE;
    CRect rect(entry->x, entry->y, entry->x + entry->cx, entry->y + entry->cy);
    dialog->MapDialogRect(&rect);
    // The placeholder goes first, so that the dialog finds this list alone under the id.
    if (CWnd* placeholder = dialog->GetDlgItem(id))
        placeholder->DestroyWindow();
    if (!CreateEx(entry->exStyle, "LISTBOX", "", entry->style | WS_CHILD | WS_VISIBLE, rect, dialog, UINT(id)))
        return FALSE;
    SetFont(dialog->GetFont(), FALSE);
    return TRUE;
}

BOOL CCheckDragListBox::PreCreateWindow(CREATESTRUCT& cs)
{
    // The items keep the order the configuration gives them and draw their own check boxes.
    cs.style = (cs.style & ~LONG(LBS_SORT | LBS_OWNERDRAWVARIABLE)) | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    return CDragListBox::PreCreateWindow(cs);
}

QWidget* CCheckDragListBox::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    QWidget* widget = CDragListBox::CreateWidget(parent, cs);
    // Installed after the drag's own filter, so it sees the presses first.
    m_mouse = new CheckListMouse(this);
    // Qt delivers an item view's mouse events to its viewport, not to the view itself.
    qobject_cast<QListWidget*>(widget)->viewport()->installEventFilter(m_mouse);
    return widget;
}

LRESULT CCheckDragListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGetCheck)
        return LRESULT(GetItemData(int(wParam)));
    if (message == kSetCheck)
        return SetItemData(int(wParam), DWORD_PTR(lParam));
    return CDragListBox::DefWindowProc(message, wParam, lParam);
}

// ------------------------------------------------------------------------------------------- data

bool CCheckDragListBox::SetData(const char* text)
{
    ResetContent();
    if (!text || !*text || *text == '\n')
        return false;
    const std::vector<CString> items = SplitLines(text);
    for (size_t i = 0; i < items.size(); i += 2) {
        const CString flag = i + 1 < items.size() ? items[i + 1] : CString();
        // A flag other than "0" or "1", or a missing one, rejects the whole text and leaves the
        // list empty, without a sentinel. "A\n1\nB\n0" gives A checked, B unchecked and the
        // sentinel in row 2.
        const int added = (flag == "1" || flag == "0") ? AddString(items[i]) : LB_ERR;
        if (added < 0) {
            ResetContent();
            return false;
        }
        SetItemData(added, flag == "1" ? 1 : 0);
    }
    AddString("");
    SetItemData(SentinelIndex(), 0);
    return true;
}

void CCheckDragListBox::GetData(CString& text) const
{
    text.Empty();
    for (int i = 0; i <= LastElement(); ++i) {
        const DWORD_PTR checked = GetItemData(i);
        if (checked == DWORD_PTR(LB_ERR)) {
            text.Empty();
            return;
        }
        CString name;
        GetText(i, name);
        if (i > 0)
            text += '\n';
        text += name + (checked ? "\n1" : "\n0");
    }
}

void CCheckDragListBox::Sort()
{
    std::vector<std::pair<CString, DWORD_PTR>> items;
    for (int i = 0; i <= LastElement(); ++i) {
        CString name;
        GetText(i, name);
        items.emplace_back(name, GetItemData(i));
    }
    CString selected;
    const int current = GetCurSel();
    if (IsElement(current))
        GetText(current, selected);
    // Byte order puts capitals before small letters, "Zeta" before "alpha"; equal names keep their
    // order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first, b.first) < 0;
    });
    // Each row is deleted and reinserted in place, so the row count is the same after every round
    // and the sentinel stays last. The text and check come from the copies taken above.
    for (int i = 0; i < int(items.size()); ++i) {
        DeleteString(UINT(i));
        InsertString(i, items[size_t(i)].first);
        SetItemData(i, items[size_t(i)].second);
    }
    if (current < 0 || !IsElement(current))
        return;
    // Replacing the rows drops the selection, so it is found again by name; with equal names the
    // first gets it.
    for (int i = 0; i < int(items.size()); ++i)
        if (items[size_t(i)].first == selected) {
            SetCurSel(i);
            break;
        }
}

void CCheckDragListBox::CheckAll(int checked)
{
    for (int i = 0; i <= LastElement(); ++i)
        SetItemData(i, checked ? 1 : 0);
}

int CCheckDragListBox::IsAnyChecked() const
{
    for (int i = 0; i <= LastElement(); ++i)
        if (GetItemData(i) == 1)
            return 1;
    return 0;
}

// The sentinel's data is 0, so counting its row would make this always 1.
int CCheckDragListBox::IsAnyUnchecked() const
{
    for (int i = 0; i <= LastElement(); ++i)
        if (GetItemData(i) == 0)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------- drawing

void CCheckDragListBox::GetCheckRect(int item, CRect& rect) const
{
    CRect r;
    GetItemRect(item, &r);
    const int side = r.Height();
    // Must match the box in DrawItem, or clicks miss the drawn box. A 16-pixel row at 0,0 gives a
    // box from 1 to 14, the right and bottom edges excluded.
    rect.SetRect(r.left + 1, r.top + 1, r.left + side - 2, r.top + side - 2);
}

void CCheckDragListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = item->hDC;
    if (!dc || int(item->itemID) >= GetCount())
        return;
    const int index = int(item->itemID);
    const bool element = IsElement(index);
    const bool selected = element && (item->itemState & ODS_SELECTED);
    const CRect area(item->rcItem);
    dc->FillSolidRect(&area, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    const int side = area.Height();
    const CRect box(area.left + 1, area.top + 1, area.left + side - 2, area.top + side - 2);
    if (element) {
        dc->FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
        if (item->itemData == 1) {
            // The check mark, stretched into the box.
            CPen pen(PS_SOLID, std::max(1, box.Height() / 6), GetSysColor(COLOR_WINDOWTEXT));
            CPen* old = dc->SelectObject(&pen);
            // In a box from 1 to 14 (13 pixels) the mark runs from (3,7) through (6,11) to (12,4),
            // with a pen 2 wide.
            const POINT mark[3] = {{box.left + box.Width() / 5, box.top + box.Height() / 2},
                                   {box.left + box.Width() * 2 / 5, box.bottom - box.Height() / 4},
                                   {box.right - box.Width() / 5, box.top + box.Height() / 4}};
            dc->Polyline(mark, 3);
            dc->SelectObject(old);
        }
        CBrush frame(kBoxFrame);
        CRect inner = box;
        inner.DeflateRect(1, 1);
        dc->FrameRect(&inner, &frame);
    }

    CString text;
    GetText(index, text);
    CRect textArea(box.right + 1, area.top, area.right, area.bottom);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->DrawText(text, &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);

    if (element && (item->itemState & ODS_FOCUS) && GetFocus() == this)
        dc->DrawFocusRect(&area);
}

// ---------------------------------------------------------------------------------- mouse and keys

int CCheckDragListBox::ItemAt(CPoint point) const
{
    BOOL outside = TRUE;
    // ItemFromPoint names the nearest item even for a point outside the items; the flag tells them
    // apart.
    const int item = int(ItemFromPoint(point, outside));
    return outside ? -1 : item;
}

bool CCheckDragListBox::InCheckBox(int item, CPoint point) const
{
    CRect box;
    GetCheckRect(item, box);
    // The box's frame counts as the box.
    box.InflateRect(0, 0, 1, 1);
    return box.PtInRect(point);
}

bool CCheckDragListBox::OnLButtonClkCheck(UINT, CPoint point)
{
    const int item = ItemAt(point);
    if (!IsElement(item) || !InCheckBox(item, point))
        return false;
    OnCheck(item);
    return true;
}

bool CCheckDragListBox::MousePress(CPoint point, bool doubleClick)
{
    // The message runs its handler before SendMessage returns, so the flag holds this press's
    // answer; without the reset an earlier press would still count.
    m_bMouseTaken = false;
    SendMessage(doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    return m_bMouseTaken;
}

void CCheckDragListBox::OnLButtonDown(UINT flags, CPoint point)
{
    if (OnLButtonClkCheck(flags, point)) {
        m_bMouseTaken = true;
        return;
    }
    if (ItemAt(point) == SentinelIndex()) {
        // The press is consumed, so the list widget cannot take the focus itself.
        SetFocus();
        m_bMouseTaken = true;
        return;
    }
    Default();
}

// The second press of a fast double click counts as a press of its own, so it toggles the box
// again.
void CCheckDragListBox::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CCheckDragListBox::OnCheck(int item)
{
    SetItemData(item, GetItemData(item) ? 0 : 1);
    // Set before Notify, whose SendMessage lets the parent act on the change at once.
    m_nLastChange = item;
    Notify(NotifyCheckChanged);
}

void CCheckDragListBox::OnChar(UINT ch, UINT, UINT)
{
    if (ch != ' ') {
        Default();
        return;
    }
    const int current = GetCurSel();
    if (IsElement(current))
        OnCheck(current);
}

int CCheckDragListBox::VisibleLines() const
{
    CRect client;
    GetClientRect(&client);
    const int height = GetCount() > 0 ? GetItemHeight(0) : 0;
    return height > 0 ? client.Height() / height : 0;
}

void CCheckDragListBox::SelectByKey(int item)
{
    const int before = GetCurSel();
    // Keeps the selection off the sentinel. LastElement must be at least 0, which OnKeyDown
    // checks.
    item = std::clamp(item, 0, LastElement());
    SetCurSel(item);
    // SetCurSel sends no LBN_SELCHANGE by itself, so a changed selection is reported here.
    if (item != before && (GetStyle() & LBS_NOTIFY))
        Notify(LBN_SELCHANGE);
}

void CCheckDragListBox::OnKeyDown(UINT key, UINT, UINT)
{
    if (LastElement() < 0 || key == VK_SPACE) // the space toggles as a character
        return;
    const int current = GetCurSel();
    // The downward keys could reach the sentinel, so they are handled here; the rest go to the
    // list box. With 6 visible lines, Page Down moves 5 rows, from 2 to 7, within the limit of the
    // last element.
    switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
        SelectByKey(current < 0 ? 0 : current + 1);
        break;
    case VK_NEXT:
        SelectByKey((current < 0 ? 0 : current) + std::max(1, VisibleLines() - 1));
        break;
    case VK_END:
        SelectByKey(LastElement());
        break;
    default:
        Default();
        return;
    }
    ScrollToLastItem();
}

void CCheckDragListBox::ScrollToLastItem()
{
    const int lines = VisibleLines();
    // With fewer than two lines, showing the sentinel would scroll the selected element away.
    if (lines < 2 || GetCurSel() != LastElement())
        return;
    const int top = GetTopIndex();
    // With 6 lines, top row 4 and the sentinel in row 10, the top becomes 5 and rows 5 to 10 show.
    if (SentinelIndex() >= top + lines)
        SetTopIndex(SentinelIndex() - lines + 1);
}

// ------------------------------------------------------------------------------------------- drag

BOOL CCheckDragListBox::BeginDrag(CPoint point)
{
    if (!m_bCanDrag)
        return FALSE;
    const int item = ItemAt(point);
    if (!IsElement(item) || InCheckBox(item, point))
        return FALSE;
    return CDragListBox::BeginDrag(point);
}

void CCheckDragListBox::Dropped(int sourceIndex, CPoint point)
{
    // Rows are looked up before the base class moves them. A drop inserts before the target row,
    // so dropping row 2 on row 2 or 3 changes nothing, and dropping row 1 on row 4 puts it in row
    // 3.
    const int target = ItemFromPt(point);
    const bool moves = IsElement(sourceIndex) && target >= 0 && target != sourceIndex && target != sourceIndex + 1;
    CDragListBox::Dropped(sourceIndex, point);
    if (!moves)
        return;
    // Both indexes count rows as they stood before the move; the parent hears of it after the list
    // has the new order.
    m_nLastDragging = sourceIndex;
    m_nLastDropping = target;
    Notify(NotifyDropped);
}

void CCheckDragListBox::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}
