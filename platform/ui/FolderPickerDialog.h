// CFolderPickerDialog: the folder chooser (the shell's folder browser). It opens at a proposed
// folder under a title and gives the chosen folder, or nothing when the user refused. The folder
// dialog hook (UiHooks.h) answers in place of the user. Folders are the program's paths.
#pragma once

#include "core/String.h"

class CWnd;

class CFolderPickerDialog {
public:
    explicit CFolderPickerDialog(LPCTSTR folder = nullptr, CWnd* parent = nullptr);

    void SetTitle(LPCTSTR title) { m_title = title ? title : ""; }
    // IDOK with the chosen folder, or IDCANCEL (the folder stays the proposed one).
    INT_PTR DoModal();
    CString GetFolderPath() const { return m_folder; }

private:
    CString m_title;
    CString m_folder;
    CWnd* m_pParentWnd;
};
