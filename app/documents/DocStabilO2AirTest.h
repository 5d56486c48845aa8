// CDocStabilO2AirTest: the exercise test in which the patient breathes from a bag of a prepared
// inhalation mixture: oxygen stabilised to a set concentration (method 0) or air heated and
// humidified to set values (method 1). The document checks the stabilisation calibrations before
// the test, records the method, calibrations and set values when it stops, and prints how steady
// the mixture was.
//
// The device: a control port of four lines (two air paths, the oxygen valve, the heater) and a
// sensor module read for the mixture's oxygen, temperature and humidity. The first start prepares
// the bag (a zero reading of the sensor and two half-volume doses for oxygen; a heater warm-up and
// one air dose for air); during the test every accepted breath adds its expired volume to what the
// bag has given, and when 40 % of the bag is gone the lines dose it again.
//
// Threads: the stabilisation thread opens and closes the lines for the doses about every 100 ms
// under the "THREAD_PROGRESS" turn and runs the steps of the preparation; the acquisition thread
// reads the sensor and runs the steps of the test per packet; the interface thread runs the
// preparation's dialogs and the zero reading. The doses and line flags are under the doser's lock,
// the running lists under m_listLock, the sensor's line under m_sensorLock; the current values are
// atomic. A lost device is told by the interface thread (a command posted to this document).
#pragma once

#include "documents/DocBigTorviTest.h"
#include "documents/StabilStatistics.h"
#include "measure/unit/AuxiliaryThread.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class CRect;
class CStabilControlPort;
class CStabilDoser;
class CStabilDosing;
class CStabilMeasSystem;

class CDocStabilO2AirTest : public CDocBigTorviTest {
    DECLARE_DYNCREATE(CDocStabilO2AirTest)
    DECLARE_MESSAGE_MAP()
public:
    enum Method { METHOD_OXYGEN = 0, METHOD_AIR = 1 };
    enum State { ST_IDLE = 0, ST_OXYGEN_FILLING = 1, ST_OXYGEN_PREPARED = 2, ST_AIR_FILLING = 3, ST_AIR_PREPARED = 4 };
    // Calibrations older than this many whole hours are refused.
    static constexpr int kCalibrationHours = 24;
    static constexpr DWORD kPassMs = 100;
    static constexpr int kZeroReadingSeconds = 20;
    // The air preparation reads the sensor at most this often.
    static constexpr DWORD kClimateReadMs = 1000;
    // Values that the running means of the ratios, temperatures and humidities keep.
    static constexpr size_t kRunningValues = 8;
    // The bag is dosed again once this share of it has been breathed.
    static constexpr double kRedoseShare = 0.4;

    CDocStabilO2AirTest();
    ~CDocStabilO2AirTest() override;

    // Opens the devices, starts the stabilisation thread, prepares the mixture on the first start,
    // then the big-ergometer start. Nothing starts when any of it fails or the user declines.
    void StartMeasurement() override;
    void PrepareAcquisition() override;
    // The packet, then the sensor's values and the dosing of the test.
    BOOL ReadDevicePacket() override;
    // The unit's status block; with oxygen stabilisation its O2 deficit counts from the bag's oxygen
    // instead of from room air.
    void ReadDeviceStatus() override;
    // The packet carries the current oxygen, temperature and humidity (fields 35-37), so that its
    // breath and row show what the patient breathed in.
    void RebuildSampleArrays() override;
    // An accepted breath's expired volume counts for the dosing.
    void OnPacket() override;
    // Method 0: the breathing head's O2 coefficient; method 1: the gas calibration's.
    double GetGasO2Coef() override;

    // Method 1: the base check. Method 0: the base check, both stabilisation coefficients within
    // 0.8..1.2 (36149) and, except for service work, both calibrations at most a day old (36147,
    // 36148). A failed check closes the document.
    BOOL CheckCalibrations() override;
    // Records the method, the calibrations and the set values, then the big-ergometer stop.
    BOOL StopAcquisition() override;
    // The stabilisation calibration recorded in the test.
    BOOL GetGasCalibration(double& o2Coef, double& co2Coef, COleDateTime& date) override;

    // The inspired O2, temperature and humidity over every result row.
    CStabilStatistics ComputeStabilStatistics() const;
    // The report page in 'page' (report units, 100 to the inch).
    void PrintStabilReport(CDC* pDC, const CRect& page);
    // The report's page of this kind of test, in the body of the page.
    void PrintStabilisationPage(CDC* pDC, CPrintInfo* pInfo) override;
    // What the stop records (the test data keeps the calibrations).
    void RecordStabilisation();

    // ---- Devices ----------------------------------------------------------------------------
    // The sensor's measurement system ("Stabil Read Port Nr") and the control port ("Stabil Ctrl
    // Port Nr"; 36002 when it fails); FALSE when either cannot be opened. 0 means no such device.
    BOOL OpenDevices();
    void CloseDevices();
    // The sensor's oxygen offset from 20 s of readings in room air (message window 36165).
    BOOL ZeroOxygenSensor();
    // Reads the sensor; the current values change only on a good reading.
    BOOL ReadCurrentValues();
    // Dose durations (s) from now on the monotonic clock; the thread switches the lines.
    void SetOxygenDose(double seconds);
    void SetAirDose(double seconds);
    // Every line off, the doses dropped.
    void CloseAllValves();
    BOOL AnyValveOpen() const;

    // ---- Preparation and the steps ----------------------------------------------------------------
    BOOL PrepareOxygenMixture();
    BOOL PrepareAirMixture();
    // One pass of the stabilisation thread: the lines for the doses, then the preparation's step.
    void StabilStep();
    void FillStep();
    void AirPrepareStep();
    // Per packet during the test.
    void OxygenStep();
    void AirStep();
    // Heater and diverted air from the running means of temperature and humidity (method 1).
    void ClimateControl();

    int IsControlOn() const { return m_bControl; }
    int GetState() const { return m_nState; }
    int IsPrepared() const { return m_bPrepared; }
    double GetOxygen() const { return m_dOxygen; }
    double GetTemperature() const { return m_dTemperature; }
    double GetHumidity() const { return m_dHumidity; }
    double GetOxygenOffset() const { return m_dOxygenOffset; }
    double GetAccumulatedVolume() const { return m_dAccumulatedVolume; }
    // Doses set during the test (after the preparation).
    int GetTestDoses() const { return m_nTestDoses; }
    const CStabilDoser* GetDoser() const { return m_pDoser.get(); }

protected:
    explicit CDocStabilO2AirTest(const char* testKindKey);
    void OnFillingSystem();
    void OnUpdateFillingSystem(CCmdUI* pCmdUI);
    void OnDeviceLost();

private:
    BOOL ReadSensor(double& oxygen, double& temperature, double& humidity);
    bool IsRedoseDue() const;
    // The dose of 'volume' litres with the correction ratio 'a'.
    void Dose(double a, double volume);
    CStabilDosing Dosing() const;
    // Appends to a running list and returns its mean.
    double AddToList(std::deque<double>& list, double value);
    // A timed progress dialog (197) over 'seconds' with the text; FALSE when cancelled.
    BOOL RunTimedProgress(const CString& text, int seconds);

    int m_bControl = 1;       // automatic dosing during the test ("Filling system")
    int m_nMethod = -1;       // recorded at the stop; -1 before
    double m_dSetO2 = 0;      // %
    double m_dSetTemperature = 0; // degrees C
    double m_dSetHumidity = 0;    // %

    std::unique_ptr<CStabilMeasSystem> m_pMeasSystem;
    std::unique_ptr<CStabilControlPort> m_pControlPort;
    std::unique_ptr<CStabilDoser> m_pDoser;
    CAuxiliaryThread m_stabilThread; // StabilStep
    std::atomic<bool> m_bLostTold{false};
    bool m_bAcquisitionPrepared = false; // the base start reached the acquisition's preparation

    std::atomic<int> m_nState{ST_IDLE};
    std::atomic<int> m_bPrepared{0};
    int m_nFillStep = 0;                       // stabilisation thread
    ULONGLONG m_ullLastClimateRead = 0;        // stabilisation thread
    std::atomic<double> m_dAccumulatedVolume{0}; // L since the last dose
    std::atomic<int> m_nTestDoses{0};
    std::atomic<double> m_dOxygen{0};          // %
    std::atomic<double> m_dTemperature{0};     // degrees C
    std::atomic<double> m_dHumidity{0};        // %
    std::atomic<double> m_dOxygenOffset{0};    // percentage points
    double m_dBreathVolume = 0;                // L, the newest accepted breath (acquisition thread)

    std::mutex m_listLock;
    std::deque<double> m_ratios, m_temperatures, m_humidities;
    std::mutex m_sensorLock; // one exchange at a time on the sensor's line
};
