// CDlgSetActualValues: dialog "Set actual values", the patient's body temperature, blood pH and
// haemoglobin that the cardiac-output test computes with. It proposes 37.0 degrees C, pH 7.4 and
// the usual haemoglobin of the current patient's sex.
#pragma once

#include "controls/MySpinButtonCtrl.h"
#include "ui/Dialog.h"

class CDlgSetActualValues : public CDialog {
public:
    static constexpr double kHbFemale = 13.8;
    static constexpr double kHbOther = 14.9;

    explicit CDlgSetActualValues(CWnd* parent = nullptr);

    // The values accepted with OK.
    void GetValues(double& temperature, double& pH, double& hb) const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    double m_dTemperature = 37.0;
    double m_dPH = 7.4;
    double m_dHb = kHbOther;
    CMySpinButtonCtrl m_spinTemperature;
    CMySpinButtonCtrl m_spinPH;
    CMySpinButtonCtrl m_spinHb;
};
