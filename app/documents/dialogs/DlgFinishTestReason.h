// CDlgFinishTestReason: dialog "Finish Test Reason", the reason why a test was finished, at most 80
// characters. The owner proposes a text and reads the accepted one back from the same member.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

class CDlgFinishTestReason : public CDialog {
public:
    static constexpr int kMaxLength = 80;

    explicit CDlgFinishTestReason(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // In: the proposal, shown whole however long. Out: the accepted text; unchanged unless OK passed.
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CString m_strReason; // the field
};
