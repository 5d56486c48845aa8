// CDPDlg: the folder picker of the general options page: a caption, a start folder, and the folder
// the user chose or a refusal.
#pragma once

#include "core/String.h"

class CWnd;

class CDPDlg {
public:
    explicit CDPDlg(CWnd* parent = nullptr) : m_pParent(parent) {}

    void SetCaption(LPCTSTR caption) { m_strCaption = caption; }
    CString GetFolder() const { return m_strFolder; }
    void SetFolder(LPCTSTR folder) { m_strFolder = folder; }
    // Shows the picker; TRUE when the user chose a folder (then GetFolder gives it).
    BOOL Show();

private:
    CWnd* m_pParent;
    CString m_strCaption;
    CString m_strFolder;
};
