// CListCtrl in report mode on a QTableWidget: columns with a heading, alignment and width, rows of
// item and sub-item texts with item data, row selection (LVS_SINGLESEL for one row) and the
// LVS_EX_GRIDLINES/LVS_EX_FULLROWSELECT extended styles (a row is always selected whole). The
// header is a CHeaderCtrl child (GetHeaderCtrl) whose notifications reach the list control's
// OnNotify first. The user's actions report NM_CLICK/NM_DBLCLK (NMITEMACTIVATE), LVN_ITEMCHANGED
// (NMLISTVIEW with the old and new LVIS_ state, also for SetItemState, as the system control
// does) and LVN_COLUMNCLICK.
#pragma once

#include "ui/HeaderCtrl.h"
#include "ui/Wnd.h"

#include <vector>

class QTableWidget;

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, LPCTSTR heading, int format = 0, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    CHeaderCtrl* GetHeaderCtrl();

    int GetItemCount() const;
    int InsertItem(int item, LPCTSTR text);
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPTSTR buffer, int maxLength) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;

    UINT GetItemState(int item, UINT mask) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    int GetNextItem(int start, int flags) const;
    int GetSelectedCount() const;
    int GetSelectionMark() const { return m_selectionMark; }
    int SetSelectionMark(int item);
    BOOL EnsureVisible(int item, BOOL partialOK);

    DWORD SetExtendedStyle(DWORD exStyle); // the previous one
    DWORD GetExtendedStyle() const { return m_extended; }

    QTableWidget* Table() const;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Valid(int item) const { return item >= 0 && item < GetItemCount(); }
    void SelectionChanged();
    void Activated(UINT code, int row, int column);
    std::vector<UINT> States() const;

    CHeaderCtrl m_header;
    DWORD m_extended = 0;
    int m_selectionMark = -1;
    int m_quiet = 0;
    std::vector<UINT> m_states; // LVIS_SELECTED/LVIS_FOCUSED per row as last reported
};
