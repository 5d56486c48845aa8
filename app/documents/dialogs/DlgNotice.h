// CDlgNotice (dialog 243): news the user must see while a test goes on, such as a safety copy that
// cannot be written. Unlike a message box it stops nothing: a window over the main window that OK
// hides, shown again with each new text.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

class CDlgNotice : public CDialog {
public:
    CDlgNotice();
    ~CDlgNotice() override;

    // Shows the text, making the window on first use (interface thread).
    void Show(const CString& text);
    // The text shown last, and whether the window is up.
    const CString& GetText() const { return m_strText; }
    bool IsShown() const;

private:
    CString m_strText;
};
