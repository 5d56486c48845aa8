// Dialog 197: a progress bar over a fixed time with a message the caller sets (preparing the
// stabilisation mixture, a calibration step), and Cancel.
#pragma once

#include "measure/dialogs/DlgTimed.h"

#include "core/String.h"

class CDlgTimedProgress : public CDlgTimed {
public:
    explicit CDlgTimedProgress(CWnd* parent = nullptr);

    void SetText(const CString& text);
    const CString& GetText() const { return m_strText; }

protected:
    BOOL OnInitDialog() override;

private:
    CString m_strText;
};
