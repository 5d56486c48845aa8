/*
 * Implements the parent window that control tests listen with. Messages from controls arrive in
 * the handlers, which write a line to the log and copy the structures a test may want to look at
 * later. Answers come from public fields that the test sets beforehand. Commands and ordinary
 * notifications then go on to CWnd, so that the normal routing still takes place.
 */
#include "ControlParent.h"

#include "ui/DC.h"
#include "ui/WmMacros.h"

#include <algorithm>

namespace {
UINT g_dragListMessage = 0;
}

UINT CControlParent::DragListMessage()
{
    // Registered on first use and kept, as the message map reads the same variable. While it is 0
    // the map entry matches nothing.
    if (!g_dragListMessage)
        g_dragListMessage = RegisterWindowMessage(DRAGLISTMSGSTRING);
    return g_dragListMessage;
}

BEGIN_MESSAGE_MAP(CControlParent, CWnd)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_REGISTERED_MESSAGE(g_dragListMessage, OnDragList)
END_MESSAGE_MAP()

bool CControlParent::Has(const std::string& entry) const { return Count(entry) > 0; }

int CControlParent::Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

void CControlParent::CreateVisible()
{
    // Registers the drag message before the window exists, so that OnDragList can be found from
    // the first message on.
    DragListMessage();
    CreateEx(0, "ControlParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
}

CWnd* CControlParent::Add(const char* className, int id, DWORD style, const CRect& rect, const char* text)
{
    // The child and visible styles are added here, so callers pass just the styles of the control
    // itself.
    Resources::DialogControl control{className, text, 0, id, 0, 0, 0, 0, style | WS_CHILD | WS_VISIBLE, 0};
    return CreateDialogControl(control, this, rect);
}

BOOL CControlParent::OnCommand(WPARAM wParam, LPARAM lParam)
{
    log.push_back("cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CControlParent::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    log.push_back("notify " + std::to_string(header->idFrom) + " " + std::to_string(int(header->code)));
    // Answered without calling CWnd, so that deltaPosAnswer reaches the spin control unchanged.
    if (header->code == UDN_DELTAPOS) {
        // Copied, because the structure belongs to the sender and is good for the length of the
        // call only.
        lastUpDown = *reinterpret_cast<NMUPDOWN*>(lParam);
        *result = deltaPosAnswer;
        return TRUE;
    }
    if (header->code == LVN_ITEMCHANGED || header->code == LVN_COLUMNCLICK)
        lastListView = *reinterpret_cast<NMLISTVIEW*>(lParam);
    if (header->code == DTN_DATETIMECHANGE)
        lastDateTime = reinterpret_cast<NMDATETIMECHANGE*>(lParam)->st;
    return CWnd::OnNotify(wParam, lParam, result);
}

void CControlParent::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    log.push_back("hscroll " + std::to_string(code) + " " + std::to_string(pos));
}

void CControlParent::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    log.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos));
}

void CControlParent::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    log.push_back("draw " + std::to_string(id) + " " + std::to_string(item->itemID));
    // The item data serves as the fill colour. A COLORREF has red in its lowest byte, so a
    // selected item is filled with red (0x0000FF).
    if (handleDrawItem && item->hDC)
        item->hDC->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? 0x0000FF : COLORREF(item->itemData));
}

void CControlParent::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    log.push_back("measure " + std::to_string(id) + " " + std::to_string(item->itemID));
    // With 0 the height that the control filled in beforehand stays.
    if (measuredHeight)
        item->itemHeight = UINT(measuredHeight);
}

LRESULT CControlParent::OnDragList(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<DRAGLISTINFO*>(lParam);
    dragInfo.push_back(*info);
    // A non-zero answer lets the drag go on; FALSE in beginDragAnswer refuses it.
    if (info->uNotification == DL_BEGINDRAG)
        return beginDragAnswer;
    if (info->uNotification == DL_DRAGGING)
        return DL_MOVECURSOR;
    return 0;
}
