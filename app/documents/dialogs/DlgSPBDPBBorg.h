// CDlgSPBDPBBorg: dialog "SPB, DPB, Borg", the values a physician enters during a test: systolic
// and diastolic blood pressure, the Borg scale, lactate and the fatigue scale, each in a field with
// a decimal spin and a range that OK enforces.
#pragma once

#include "controls/MySpinButtonCtrl.h"
#include "ui/Dialog.h"

class CDlgSPBDPBBorg : public CDialog {
public:
    static constexpr int kValueCount = 5;

    explicit CDlgSPBDPBBorg(CWnd* parent = nullptr);

    void SetValues(double systolic, double diastolic, double borg, double lactate, double fatigue);
    // The values given, or those accepted with OK.
    void GetValues(double& systolic, double& diastolic, double& borg, double& lactate, double& fatigue) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    double m_adValue[kValueCount] = {}; // exchanged with the owner
    double m_adField[kValueCount] = {}; // exchanged with the fields
    CMySpinButtonCtrl m_spin[kValueCount];
};
