// CDlgConfigurationBMR: dialog "Configuration BMR", the author of the equation that predicts the
// basal metabolic rate ("BMRAuthor": 1 Harris-Benedict, 2 Owen, 3 Mifflin-St Jeor). The dialog
// reads and stores the setting itself.
#pragma once

#include "ui/Dialog.h"

class CDlgConfigurationBMR : public CDialog {
public:
    explicit CDlgConfigurationBMR(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    int m_nAuthor = -1; // the button chosen, -1 none
};
