// CDlgMetabolismAnalyse: dialog "Metabolism analyse", the least length of a reference phase for the
// energy analysis of a test ("MinPhsTimeEnergy", 3..99 minutes), stored with all settings on OK.
// From it the user may open the phase programme to change the phases ("Change phases...").
#pragma once

#include "ui/Dialog.h"
#include "ui/Gdi.h"

class CDlgMetabolismAnalyse : public CDialog {
public:
    static constexpr int kMinMinutes = 3;
    static constexpr int kMaxMinutes = 99;

    explicit CDlgMetabolismAnalyse(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnChangePhases();

    DECLARE_MESSAGE_MAP()

private:
    int m_nMinutes = kMinMinutes;
    CFont m_largeFont; // of the sentence and its unit, for the dialog's life
};
