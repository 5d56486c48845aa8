// CCheckDragListBox: an owner-drawn list box with a check box per item (the item data: 1 checked,
// 0 not) whose items the user reorders by dragging. The list always ends with an empty sentinel
// item that is not an element: it cannot be selected, checked or dragged, and dropping onto it
// moves an item to the end. Its contents are the configuration text of CCheckArray: name and
// "1"/"0" pairs joined by "\n".
//
// The parent hears WM_COMMAND with the control's id and code 40 after a check was toggled, 41
// after an item was moved by dragging. LB_GETITEMDATA and LB_SETITEMDATA read and set a check.
#pragma once

#include "ui/DragListBox.h"

class CCheckDragListBox : public CDragListBox {
    DECLARE_DYNAMIC(CCheckDragListBox)
public:
    enum { NotifyCheckChanged = 40, NotifyDropped = 41 };

    CCheckDragListBox();
    ~CCheckDragListBox() override;

    // Made in place of the dialog's entry 'id' (of any window class), with the entry's styles.
    BOOL CreateFromTemplate(class CDialog* dialog, int id);

    // Refills the list from a configuration text; false (and an empty list) for a malformed one.
    bool SetData(const char* text);
    // The configuration text of the elements; empty when an item's check cannot be read.
    void GetData(CString& text) const;
    // Sorts the elements by name (byte order), keeping their checks and the selected name.
    void Sort();
    void CheckAll(int checked);
    int IsAnyChecked() const;
    int IsAnyUnchecked() const;

    void SetCanDrag(int canDrag) { m_bCanDrag = canDrag; }
    int GetLastChangeItem() const { return m_nLastChange < 0 ? 0 : m_nLastChange; }
    int GetLastDraggingIndex() const { return m_nLastDragging < 0 ? 0 : m_nLastDragging; }
    int GetLastDroppingIndex() const { return m_nLastDropping < 0 ? 0 : m_nLastDropping; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL BeginDrag(CPoint point) override;
    void Dropped(int sourceIndex, CPoint point) override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The check box of an item in client coordinates.
    void GetCheckRect(int item, CRect& rect) const;
    // Toggles the item's check and tells the parent.
    void OnCheck(int item);
    // Toggles the item whose check box lies under 'point'; false when the point is on no box.
    bool OnLButtonClkCheck(UINT flags, CPoint point);
    // Shows the sentinel below the last element when the list has room for two lines or more.
    void ScrollToLastItem();

    DECLARE_MESSAGE_MAP()

private:
    friend class CheckListMouse;
    // The mouse press of the item area; true when this control took it (a check, the sentinel).
    bool MousePress(CPoint point, bool doubleClick);
    int SentinelIndex() const { return GetCount() - 1; }
    int LastElement() const { return GetCount() - 2; }
    bool IsElement(int item) const { return item >= 0 && item < SentinelIndex(); }
    int ItemAt(CPoint point) const;
    bool InCheckBox(int item, CPoint point) const;
    int VisibleLines() const;
    void SelectByKey(int item);
    void Notify(UINT code);

    int m_bCanDrag = 1;
    int m_nLastChange = -1;
    int m_nLastDragging = -1;
    int m_nLastDropping = -1;
    bool m_bMouseTaken = false;
    QObject* m_mouse = nullptr;
};
