// CDocCalibGas: the gas analyser calibration. The unit reads ambient air, then the model gas of a
// cylinder whose O2 and CO2 concentrations the user entered; it marks the end of each reading
// phase with 0xAA in frame field 8. The coefficients are model / reading, for O2 of the deficit
// below 20.9 %.
//
// States: 0 idle, 1 unit in calibration mode, 2 reading ambient air, 3 reading the model gas,
// 4 done. The acquisition worker runs the per-packet step; it shows its messages through the
// interface thread and hands the dialog readings through its thread-safe setters.
#pragma once

#include "documents/DocCalib.h"

class CDlgGasCalibration;

class CDocCalibGas : public CDocCalib {
    DECLARE_DYNCREATE(CDocCalibGas)
    DECLARE_MESSAGE_MAP()
public:
    enum State { GAS_IDLE = 0, GAS_MODE = 1, GAS_AMBIENT = 2, GAS_MODEL = 3, GAS_DONE = 4 };
    // Packets of the model gas before the means start, and the accepted coefficient range.
    static constexpr int kSettlingPackets = 15;
    static constexpr double kMinCoef = 0.8;
    static constexpr double kMaxCoef = 1.2;
    static constexpr int kModelGasTries = 3;

    CDocCalibGas();

    CDlgCalibrationBase* CreateCalibDialog() override;
    void StartMeasurement() override;
    BOOL ReadDevicePacket() override;
    void OnPacket() override;
    void SaveTestResult() override;
    void TakeCalibrationResults() override;
    BOOL StoreCalibration() override;

    int GetGasState() const { return m_nGasState; }
    BOOL IsFinished() const { return m_bFinished; }
    double GetO2Coef() const { return m_dO2Coef; }
    double GetCO2Coef() const { return m_dCO2Coef; }

    // The four bytes of command 7: CO2 model x 20 and (20.9 - O2 model) x 20 rounded, high first.
    static void ModelGasBytes(double o2Model, double co2Model, BYTE bytes[4]);
    // The four bytes of command 8: each coefficient x 100 truncated, high byte first.
    static void CoefficientBytes(double o2Coef, double co2Coef, BYTE bytes[4]);

protected:
    explicit CDocCalibGas(const char* testKindKey);
    CDlgGasCalibration* GasDialog() const;
    void OnTestStop() override;
    // The readings of the current packet in %.
    double PacketO2() const;
    double PacketCO2() const;
    // Clears the flags, coefficients, counters and sums of the last run.
    void ResetRun();
    // The coefficients and models the dialog holds; FALSE without a dialog.
    BOOL GetDialogCalibration(double& o2Coef, double& co2Coef, double& o2Model, double& co2Model) const;
    // Shows the readings in the dialog (posted).
    void ShowReadings(double o2, double co2);
    // Computes and checks the coefficients from the means; 'o2Only' leaves CO2 untested.
    void Conclude(double meanO2, double meanCO2, bool o2Only);
    // A message on the interface thread; the worker waits for it without holding a lock.
    static void Tell(UINT id);

    std::atomic<int> m_nGasState{GAS_IDLE};
    std::atomic<BYTE> m_bFinished{0};
    double m_dO2Model = 0.0;
    double m_dCO2Model = 0.0;
    double m_dO2Coef = 0.0;
    double m_dCO2Coef = 0.0;
    int m_nPackets = 0;
    int m_nSummed = 0;
    double m_dO2Sum = 0.0;
    double m_dCO2Sum = 0.0;

private:
    // Command 7 with its echo check; FALSE (message 36300, the run finished) when three tries gave
    // no answer or an echo of other gases.
    BOOL SendModelGases();
};
