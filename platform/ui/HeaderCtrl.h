// CHeaderCtrl: the column header of a report-mode list control. It tells its parent (the list
// control) with WM_NOTIFY when the user starts dragging a column divider (HDN_BEGINTRACK) or
// double-clicks one (HDN_DIVIDERDBLCLICK); a non-zero answer refuses the action, so a list
// control can keep its column widths fixed. A click on a column reports HDN_ITEMCLICK.
#pragma once

#include "ui/Wnd.h"

class QHeaderView;

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const;
    QHeaderView* Header() const;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
};
