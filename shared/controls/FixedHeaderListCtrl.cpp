/*
 * Takes the header's divider drag and double-click notifications with result 1 before CListCtrl
 * sees them, and passes every other notification on to it.
 */
#include "controls/FixedHeaderListCtrl.h"

#include "ui/ControlMessages.h"

IMPLEMENT_DYNAMIC(CFixedHeaderListCtrl, CListCtrl)

BOOL CFixedHeaderListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && (header->code == HDN_BEGINTRACK || header->code == HDN_DIVIDERDBLCLICK)) {
        *result = 1;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}
