// CDlgGasCalibration: dialog 135 "Gas calibration". The user enters the model gas of the cylinder,
// starts, watches the O2 and CO2 readings and their strip charts while the unit reads ambient air
// and then the cylinder, sees the coefficients the owner computed and saves them when both lie in
// 0.8..1.2. In O2-only mode (the high-O2 calibration) every CO2 control is disabled.
//
// Threads: SetReadings and AddChartPoints may be called by the owner's acquisition worker; they
// only keep the values, which the dialog shows on the interface thread when the posted command 225
// arrives.
#pragma once

#include "documents/dialogs/DlgCalibrationBase.h"
#include "documents/dialogs/DlgStripChart.h"

#include "controls/MySpinButtonCtrl.h"

#include <mutex>
#include <vector>

class CDlgGasCalibration : public CDlgCalibrationBase {
public:
    // The accepted range of both coefficients.
    static constexpr double kMinCoef = 0.8;
    static constexpr double kMaxCoef = 1.2;
    static constexpr int kBars = 36;

    CDlgGasCalibration(CCmdTarget* owner, CWnd* parent);

    void SetO2Only(BOOL o2Only) { m_bO2Only = o2Only; }
    BOOL IsO2Only() const { return m_bO2Only; }
    void SetCalibration(double o2Coef, double co2Coef, double o2Model, double co2Model);
    void GetCalibration(double& o2Coef, double& co2Coef, double& o2Model, double& co2Model) const;
    void SetO2ModelRange(double minimum, double maximum);
    void SetCO2ModelRange(double minimum, double maximum);
    void GetModelGases(double& o2, double& co2) const;
    // Any thread.
    void SetReadings(double o2, double co2);
    void AddChartPoints(int index, double o2, double co2);
    void SetCoefficients(double o2, double co2);
    // The start button is disabled for 'ms' while the unit settles; the interface goes on.
    void HoldStart(UINT ms);
    // Step 2: the model gas is read.
    void OnStep(int step);
    // Both coefficients in range; in O2-only mode the O2 one.
    static bool Accepted(double o2Coef, double co2Coef, BOOL o2Only);

    CDlgStripChart& O2Chart() { return m_o2Chart; }
    CDlgStripChart& CO2Chart() { return m_co2Chart; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void EnableInputs(BOOL enable) override;
    void OnRunning() override;
    void OnResult() override;
    void OnReadings();
    void OnTimer(UINT_PTR id);
    void OnO2KillFocus();
    void OnCO2KillFocus();

    DECLARE_MESSAGE_MAP()

private:
    void ShowCoefficients();
    void ClampField(int edit, CMySpinButtonCtrl& spin, double minimum, double maximum);

    double m_dO2Model = 0.0;
    double m_dCO2Model = 0.0;
    double m_dO2Min = 0.0, m_dO2Max = 0.0;
    double m_dCO2Min = 0.0, m_dCO2Max = 0.0;
    double m_dO2Coef = 0.0;
    double m_dCO2Coef = 0.0;
    BOOL m_bO2Only = FALSE;
    BOOL m_bStarted = FALSE;
    double m_dO2Top = 22.0;
    double m_dO2Bottom = 12.0;
    CDlgStripChart m_o2Chart;
    CDlgStripChart m_co2Chart;
    CMySpinButtonCtrl m_o2Spin;
    CMySpinButtonCtrl m_co2Spin;
    CString m_strO2Shown, m_strCO2Shown;

    // Handed over by the worker.
    mutable std::mutex m_pendingLock;
    double m_dO2Reading = 0.0;
    double m_dCO2Reading = 0.0;
    std::vector<std::pair<double, double>> m_pendingPoints;
};
