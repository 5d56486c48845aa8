/*
 * Runs a modal text editor with an optional button that inserts a prepared text. m_strText holds
 * the starting text until OnOK replaces it with the edited one, so GetText gives the result only
 * after the dialog ended with IDOK.
 */
#include "utilities/EditTextDlg.h"

#include "../../resources/Tolmar/resource.h"
#include "ui/Edit.h"

BEGIN_MESSAGE_MAP(CEditTextDlg, CDialog)
ON_COMMAND(IDC_PASTE_STD, OnPasteStd)
END_MESSAGE_MAP()

CEditTextDlg::CEditTextDlg(const CString& text, const char* caption, const char* pasteText)
    : CDialog(IDD_TOLMAR_EDIT_TEXT), m_strText(text), m_strCaption(caption ? caption : ""),
      m_strPaste(pasteText ? pasteText : "")
{
}

// Null when the control is missing or is not a CEdit, so callers check it.
CEdit* CEditTextDlg::Editor() const { return dynamic_cast<CEdit*>(GetDlgItem(IDC_EDIT_TEXT)); }

BOOL CEditTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (m_strPaste.IsEmpty())
        if (CWnd* paste = GetDlgItem(IDC_PASTE_STD))
            paste->ShowWindow(SW_HIDE);
    CEdit* editor = Editor();
    if (!editor)
        return TRUE;
    editor->LimitText(kMaxLength);
    editor->SetMargins(5, 5);
    editor->SetWindowText(m_strText);
    editor->SetFocus();
    return FALSE; // the focus is set
}

void CEditTextDlg::OnPasteStd()
{
    CEdit* editor = Editor();
    if (!editor || m_strPaste.IsEmpty())
        return;
    int start = 0;
    int end = 0;
    editor->GetSel(start, end);
    editor->ReplaceSel(m_strPaste, TRUE);
    // The inserted text stays selected and in view; the edit counts one position per character.
    CString inserted = m_strPaste;
    // A line break is CR and LF in the string but one position in the edit: "ab\r\ncd" has 6
    // characters and selects 5.
    inserted.Remove('\r');
    editor->SetSel(start, start + inserted.GetLength(), FALSE);
    editor->SetFocus();
}

void CEditTextDlg::OnOK()
{
    CString edited;
    if (CEdit* editor = Editor())
        editor->GetWindowText(edited);
    if (edited == m_strText) {
        EndDialog(IDCANCEL);
        return;
    }
    // Stored only after the comparison above, which needs the original text.
    m_strText = edited;
    EndDialog(IDOK);
}
