// Dialog 134 "Zeroing": the progress of a zeroing of the measuring unit, with a message line the
// caller sets. A duration of 0 means the setting "ZeroSpiroTime".
#pragma once

#include "measure/dialogs/DlgTimed.h"

#include "core/String.h"

class CDlgZeroing : public CDlgTimed {
public:
    static constexpr int kMaxText = 50;

    explicit CDlgZeroing(int duration, CWnd* parent = nullptr);

    // The message line (at most kMaxText characters are shown).
    void SetText(CString text);
    const CString& GetText() const { return m_strText; }

protected:
    BOOL OnInitDialog() override;

private:
    CString m_strText;
};
