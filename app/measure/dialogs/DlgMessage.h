// Dialog 200: an untitled modeless one-line message window over the main window, shown while the
// interface thread works (the zero-point check). Destroying the object closes the window.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

class CDlgMessage : public CDialog {
public:
    CDlgMessage();
    ~CDlgMessage() override;

    // Makes the (hidden) window over the main window.
    BOOL Create();
    // Stores the text and shows it at once.
    void SetText(const CString& text);
    const CString& GetText() const { return m_strText; }

protected:
    BOOL OnInitDialog() override;

private:
    CString m_strText;
};
