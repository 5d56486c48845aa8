// CComboBox on a QComboBox: drop-down (an edit field with a list) and drop-list (a choice only);
// CBS_SIMPLE is shown as a drop-down. The user's choice reports CBN_SELCHANGE, typing in the field
// CBN_EDITCHANGE, opening and closing the list CBN_DROPDOWN and CBN_CLOSEUP, focus CBN_SETFOCUS and
// CBN_KILLFOCUS; the member functions change the selection quietly.
#pragma once

#include "ui/Wnd.h"

class QComboBox;

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const;
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text); // -1: at the end
    int DeleteString(UINT index);              // the remaining count, or CB_ERR
    void ResetContent();
    int GetLBText(int index, LPTSTR buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR prefix) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR prefix);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetCurSel() const;
    int SetCurSel(int index); // -1 clears (and returns CB_ERR, as the system control)
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int maxChars);
    BOOL SetEditSel(int start, int end);

    QComboBox* Combo() const;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    int Find(int startAfter, LPCTSTR text, bool exact) const;
    QString CurrentText() const;

    int m_quiet = 0;
    bool m_dropped = false;
    friend class CComboWidget;
};
