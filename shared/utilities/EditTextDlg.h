// CEditTextDlg: the library's modal text editor (dialog 20002). It ends with IDOK only when the
// text was changed; an unchanged text closes as cancelled.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

class CEdit;

class CEditTextDlg : public CDialog {
public:
    // The dialog over the application's main window; an empty caption keeps the dialog's title.
    CEditTextDlg(const CString& text, const char* caption, const char* pasteText);

    const CString& GetText() const { return m_strText; }

    // Longest text the editor takes.
    static constexpr int kMaxLength = 2048;

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnPasteStd();

    DECLARE_MESSAGE_MAP()

private:
    CEdit* Editor() const;

    CString m_strText;
    CString m_strCaption;
    CString m_strPaste;
};
