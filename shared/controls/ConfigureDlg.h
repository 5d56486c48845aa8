// CConfigureDlg: the "Configure" dialog (20006) of a check array: the elements in a check list
// that the user ticks, and, as the caller allows, reorders by dragging, sorts or resets to the
// default configuration. It ends with IDOK only when the configuration changed.
#pragma once

#include "controls/CheckDragListBox.h"
#include "core/String.h"
#include "ui/Dialog.h"

class CConfigureDlg : public CDialog {
public:
    enum Flags { AllowDrag = 1, ShowSort = 2, ShowReset = 4 };

    // An empty caption keeps the dialog's own title; an empty default configuration hides Reset.
    CConfigureDlg(const CString& config, const CString& defaultConfig, int flags, const CString& caption);

    // The configuration as the dialog ended.
    const CString& GetConfig() const { return m_strConfig; }
    CCheckDragListBox& List() { return m_list; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnAll();
    void OnNone();
    void OnSort();
    void OnReset();
    void OnListCheck();
    void OnListDrop();

    DECLARE_MESSAGE_MAP()

private:
    void UpdateCheckButtons();
    // Enables or disables a button; a button that loses the enabling while it has the focus passes
    // the focus to OK.
    void EnableButton(int id, bool enable);

    CCheckDragListBox m_list;
    CString m_strConfig;
    CString m_strDefault;
    CString m_strCaption;
    int m_nFlags;
};
