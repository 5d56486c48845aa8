// CDlgCalibrationO2Sensor: dialog 198 "Calibration O2 sensor", the calibration of the stabilisation
// device's O2 sensor. It runs without a document: it opens the sensor's serial link itself, reads
// it on a worker thread, leads the user through two timed steps (the sensor in ambient air for
// 20 s, then on a bag of model gas for 30 s) and computes one coefficient; the calling command
// stores it after OK.
//
// Threads: the worker reads the sensor and works on the state, the sums and the remaining time
// (written by the timer on the interface thread), all atomic; every change of a text, the chart or
// a button it posts to the interface thread. The dialog ends only after its worker has been joined.
#pragma once

#include "documents/dialogs/DlgStripChart.h"

#include "controls/MySpinButtonCtrl.h"
#include "ui/Dialog.h"
#include "ui/Gdi.h"

#include <atomic>
#include <memory>
#include <thread>

class CRS232;

class CDlgCalibrationO2Sensor : public CDialog {
public:
    enum State { READY = 1, AIR = 2, WAIT_GAS = 3, GAS = 4 };
    static constexpr int kAirMs = 20000;
    static constexpr int kGasMs = 30000;
    static constexpr int kReplyLength = 14;

    explicit CDlgCalibrationO2Sensor(CWnd* parent = nullptr);
    ~CDlgCalibrationO2Sensor() override;

    double GetCoefficient() const { return m_dCoef; }
    double GetModelGas() const { return m_dModelGas; }
    int GetState() const { return m_nState; }
    // Samples summed in the running step.
    unsigned GetSampleCount() const { return m_nSamples; }

    // The raw O2 value of a 14-byte reply; FALSE when its blanks and line end are not in place.
    static BOOL ParseReply(const BYTE* reply, int length, int& raw);
    // (model gas - 20.9) / ((gas - air) / 12): the sensor gives 12 units per % O2.
    static double Coefficient(double modelGas, double airMean, double gasMean);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnStart();
    void OnStop();
    void OnModelKillFocus();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnWorkerStatus(WPARAM id, LPARAM);
    LRESULT OnWorkerConcentration(WPARAM, LPARAM);
    LRESULT OnWorkerResult(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void Reset();
    void StartStep(int duration);
    void EndWorker();
    BOOL OpenLink();
    void CloseLink();
    BOOL ReadSample(double& sample);
    void Work();
    void Post(UINT message, WPARAM wParam = 0);

    double m_dModelGas = 0.0;
    std::unique_ptr<CRS232> m_pLink;
    std::thread m_worker;
    std::atomic<bool> m_bRun{false};
    std::atomic<int> m_nState{READY};
    std::atomic<int> m_nRemaining{0};
    std::atomic<int> m_nDuration{0};
    DWORD m_dwStepStart = 0;
    // Worker only, until the result is posted.
    double m_dAirSum = 0.0;
    double m_dGasSum = 0.0;
    std::atomic<unsigned> m_nSamples{0};
    DWORD m_dwLastDisplay = 0;
    std::atomic<double> m_dAirMean{0.0};
    std::atomic<double> m_dShown{0.0};
    std::atomic<double> m_dCoef{0.0};
    std::atomic<double> m_dModelForResult{0.0}; // the model gas of the gas step, for the worker
    HWND m_hSelf = nullptr;
    CDlgStripChart m_chart;
    CMySpinButtonCtrl m_spin;
    CFont m_boldFont;
};
