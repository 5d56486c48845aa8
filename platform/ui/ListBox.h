// CListBox on a QListWidget: single, multiple (LBS_MULTIPLESEL) or extended (LBS_EXTENDEDSEL)
// selection, sorted insertion (LBS_SORT), item data, and owner drawing with fixed or variable item
// heights: each item is drawn by the parent's WM_DRAWITEM (or, when the parent does not draw, by
// the DrawItem of a self-drawing subclass), heights come from WM_MEASUREITEM/MeasureItem. The user's
// selection changes report LBN_SELCHANGE and double clicks LBN_DBLCLK (with LBS_NOTIFY); the
// member functions change the selection quietly, as the system control does.
#pragma once

#include "ui/ControlMessages.h"
#include "ui/Wnd.h"

class QListWidget;
class QListWidgetItem;

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const;
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text); // -1: at the end
    int DeleteString(UINT index);              // the remaining count, or LB_ERR
    void ResetContent();
    int GetText(int index, LPTSTR buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR prefix) const;  // case-insensitive prefix
    int FindStringExact(int startAfter, LPCTSTR text) const; // case-insensitive whole text
    int SelectString(int startAfter, LPCTSTR prefix);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }

    // Single selection.
    int GetCurSel() const;
    int SetCurSel(int index); // -1 clears; LB_ERR for an index out of range
    // Multiple selection.
    int GetSel(int index) const; // > 0 when selected
    int SetSel(int index, BOOL select = TRUE); // -1: every item
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT items) const;
    int GetCaretIndex() const;
    int SetCaretIndex(int index, BOOL scroll = TRUE);

    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemRect(int index, LPRECT rect) const;
    // The item nearest 'point' (client coordinates); 'outside' says whether the point lies
    // outside every item.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);

    // Owner drawing by the list box itself, for subclasses; the parent's WM_DRAWITEM and
    // WM_MEASUREITEM come first.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

    QListWidget* List() const;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CListBoxDelegate;
    bool OwnerDrawn() const { return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool MultipleSelection() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    int Find(int startAfter, LPCTSTR text, bool exact) const;
    void Measure(int index);
    void Notify(UINT code);

    int m_itemHeight = 0; // of owner-drawn fixed items; 0: Qt's own
    int m_quiet = 0;      // selection changes made by the program
};
