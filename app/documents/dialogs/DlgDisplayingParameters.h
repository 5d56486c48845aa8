// CDlgDisplayingParameters: dialog "Displaying Parameters", the choice of the curves an online
// signal chart shows ("Flow", "Volume", and the gas curves "FO2", "FCO2" where the application
// measures gases). It is also the body of the other choice dialogs (CDlgCardiologicParams): a
// multiple-selection list whose selection travels as a string of one '0' or '1' per item, with a
// least and a most number of chosen items that every click keeps.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

class CListBox;

class CDlgDisplayingParameters : public CDialog {
public:
    explicit CDlgDisplayingParameters(CWnd* parent = nullptr);

    // One character per item, '1' chosen; characters past the string's end count as '0'.
    void SetSelection(const CString& selection) { m_strSelection = selection; }
    // After OK: one character per item.
    CString GetSelection() const { return m_strSelection; }

    BOOL OnInitDialog() override;

protected:
    // A choice dialog of template 'templateId' whose list is control 'listId'.
    CDlgDisplayingParameters(UINT templateId, int listId, CWnd* parent);

    // The items in list order; sets the limits.
    virtual void AddItems(CListBox& list);
    void OnSelChange();
    void OnOK() override;
    CListBox* List() const;

    int m_nMaxCount = 0; // both 0: any number
    int m_nMinCount = 0;
    int m_nSelCount = 0;
    int m_nItemCount = 0;
    CString m_strSelection;

    DECLARE_MESSAGE_MAP()

private:
    int m_nListId;
};
