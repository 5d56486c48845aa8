// CFixedHeaderListCtrl: a list control whose column widths the user cannot change: the header's
// divider drags and divider double clicks are refused.
#pragma once

#include "ui/ListCtrl.h"

class CFixedHeaderListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CFixedHeaderListCtrl)
protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
