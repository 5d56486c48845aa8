// CDlgVolumeCalibration: dialog 407 "Volume Calibration". The user sets how many steady pump strokes
// are needed and how uneven they may be, enters the pump volume, starts and pumps calmly; each
// stroke is a bar against a line at the pump volume, the steady strokes are counted, and at the end
// the coefficient pump volume / measured volume is shown and may be saved when it lies in 0.8..1.2.
//
// Threads: ShowManoeuvreCount and PlotFlow may be called by the owner's acquisition worker; they
// keep a copy of what to show and post 225, on which the interface thread shows it.
#pragma once

#include "documents/dialogs/DlgCalibrationBase.h"
#include "documents/dialogs/DlgStripChart.h"

#include "ui/SpinButtonCtrl.h"

#include <mutex>
#include <vector>

class CBreathMap;

class CDlgVolumeCalibration : public CDlgCalibrationBase {
public:
    static constexpr double kMinCoef = 0.8;
    static constexpr double kMaxCoef = 1.2;

    CDlgVolumeCalibration(CCmdTarget* owner, CWnd* parent);

    void SetParameters(int count, int unevenness, double pumpVolume, double coef);
    void GetParameters(int& count, int& unevenness, double& pumpVolume, double& coef) const;
    // Taken only when 0 < minimum <= maximum.
    void SetPumpVolumeRange(double minimum, double maximum);
    // The mean volume measured; the coefficient follows when 203 arrives.
    void SetMeasuredVolume(double volume);
    // Any thread.
    void ShowManoeuvreCount(int count);
    void PlotFlow(const CBreathMap& breaths);

    double GetCoefficient() const { return m_dCoef; }
    CDlgStripChart& Chart() { return m_chart; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void EnableInputs(BOOL enable) override;
    void OnRunning() override;
    void OnResult() override;
    void OnProgress();

    DECLARE_MESSAGE_MAP()

private:
    int m_nCount = 0;
    int m_nUnevenness = 0;
    double m_dPumpVolume = 0.0;
    double m_dPumpMin = 0.0, m_dPumpMax = 0.0;
    double m_dCoef = 0.0;
    double m_dMeasured = 0.0;
    CDlgStripChart m_chart;
    CSpinButtonCtrl m_countSpin, m_unevennessSpin, m_pumpSpin;
    CString m_strCountShown;

    // Handed over by the worker.
    std::mutex m_pendingLock;
    int m_nPendingCount = 0;
    std::vector<int> m_pendingBars; // every stroke in ml, oldest first
};
