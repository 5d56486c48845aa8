// CFullBreathMap: everything measured and derived in one exercise test. It keeps the breaths twice
// (the working map that rows are computed from and that the user edits, and the original map as
// measured), the load of every breath, the result rows built from the working map, the ambient and
// body values the formulas need, the averaging interval, the removed breaths, the threshold rows
// AT, RCP and AeT, and a few values that the test documents keep with it.
//
// The row computation (AddSample .. SetPhaseTimes) lives in FullBreathMapRows.cpp.
//
// Threads: the acquisition thread adds breaths and rows while the interface thread reads rows; the
// map takes no lock of its own, its users hold the application's shared lock.
#pragma once

#include "core/Array.h"
#include "measure/rows/BreathMap.h"
#include "measure/rows/ChartOnLineData.h"
#include "measure/rows/Record.h"
#include "measure/rows/SampleWindow.h"

class CFullBreathMap : public CObArray {
    DECLARE_SERIAL(CFullBreathMap)
public:
    static constexpr int SchemaCurrent = 10;
    // Characters of the ECG-bridge parameter selection: one '0' or '1' per wave and lead.
    static constexpr int EcgSelectionLength = 132;
    // Heart-rate jumps beyond this band around the last row's value count as artefacts...
    static constexpr double HeartRateBand = 30.0;
    // ...while a dropout lies less than this many milliseconds back.
    static constexpr DWORD HeartRateHoldMs = 10000;

    CFullBreathMap();
    CFullBreathMap(const CFullBreathMap&) = delete;
    CFullBreathMap& operator=(const CFullBreathMap&) = delete;
    ~CFullBreathMap() override;

    void Serialize(CArchive& ar) override;

    // ---- Rows ---------------------------------------------------------------------------------
    CRecord* GetRecord(int r) const { return static_cast<CRecord*>(GetAt(r)); }
    double GetParamValue(int r, int index) const { return GetRecord(r)->GetParamValue(index); }
    // The last row whose time is at or before 'seconds'; 0 when the first row is later already.
    // Rows follow their breaths, whose start times only rise.
    int LastRowAtOrBefore(double seconds) const;

    // ---- Conditions, ergometer and manual values ------------------------------------------------
    // Pressure in hPa, kept in mmHg (truncated); temperature in degrees C; weight kg; height cm.
    void SetConditions(SHORT pressureHPa, SHORT temperature, double weight, SHORT height);
    void GetConditions(WORD& pressureMmHg, SHORT& temperature, double& weight, SHORT& height) const;
    // Written into every following breath.
    void SetErgometerState(WORD load, double speedOrPedalRate, double slope);
    void GetErgometerState(WORD& load, double& speedOrPedalRate, double& slope) const
    {
        load = m_wLoad;
        speedOrPedalRate = m_dSpeed;
        slope = m_dSlope;
    }
    // Arguments of 0 or less keep their current values.
    void SetManualValues(double sbp, double dbp, double borg, double lactate, double fatigue);
    void GetManualValues(double& sbp, double& dbp, double& borg, double& lactate, double& fatigue) const;
    void SetCOValues(double bodyTemperature, double bodyPH, double hb);
    void GetCOValues(double& bodyTemperature, double& bodyPH, double& hb) const;
    // A and B of FeO2, FeCO2, FetO2 and FetCO2 in this order; kept for the documents, not applied.
    void SetGasCorrection(const double coefficients[8]);
    const double* GetGasCorrection() const { return m_adGasCorrection; }

    // ---- Breaths --------------------------------------------------------------------------------
    CBreathMap& GetWorkingMap() const { return *m_pWorking; }
    CBreathMap& GetOriginalMap() const { return *m_pOriginal; }
    int GetBreathCount() const { return m_pWorking->GetSize(); }
    // Replaces every breath load and recalculates, when 'loads' has exactly one load per breath.
    void SetLoads(const CWordArray& loads);
    const CWordArray& GetLoads() const { return m_wLoads; }
    // Load of breath i in W; -1 beyond the last breath.
    int GetLoad(int i) const;
    // Heart rate of breath i in both maps, as measured.
    void SetBreathHR(double hr, int i);
    // Replaces working breath i (not the first or last) by the mean of its neighbours, each byte of
    // the volume by itself, with its times spread evenly between them. The stored breath stays.
    void InterpolateBreath(int i);
    // Working breath i takes the measured numbers of original breath i back.
    void RestoreBreath(int i);
    // The hour on the unit's clock at which the breath ended.
    static int GetEndHour(const CSample& sample);
    void CopyWorkingToOriginal();
    void CopyOriginalToWorking();
    // Resets the rows and the breath counter, clears the complete flag, empties both maps and the
    // loads.
    void DeleteAll();

    // ---- Row computation (FullBreathMapRows.cpp) --------------------------------------------------
    // Takes one accepted breath (changed in place: volume, heart rate, ergometer and manual values);
    // TRUE when at least one row was closed by it.
    BOOL AddSample(CSample& sample);
    void FilterHeartRate(CSample& sample);
    // Half of the ambient-to-body (BTPS) factor's excess over 1, applied to a volume in L.
    double CorrectVolume(double litres) const;
    BOOL AccumulateSample(int i);
    void CloseRecord();
    // Continues the rows from the next unprocessed breath.
    void Recompute();
    void ResetRows();
    // Rebuilds every row: each edit of breaths, loads or interval ends with it.
    void Recalculate();
    // Builds the rows and the threshold rows of a map read from a file, which holds neither: its
    // reader calls it once it has given the map the test's phases.
    void RebuildAllRows();
    void SetInterval(int seconds);
    int GetInterval() const { return m_nInterval; }
    // Phase durations in s, cut to the measured time up to the start of the newest breath.
    void SetPhaseTimes(const CDWordArray& durations);
    const CDWordArray& GetPhaseTimes() const { return m_dwPhaseTimes; }
    BOOL IsRowCreated() const { return m_bRowCreated; }
    void SetRowCreated(BOOL created) { m_bRowCreated = created; }
    double GetCumulativeVolume() const { return m_dCumulativeVolume; }
    void SetCumulativeVolume(double litres) { m_dCumulativeVolume = litres; }
    int GetBreathCounter() const { return m_nBreathCounter; }
    CSampleWindow& GetWindow() { return m_window; }
    const CSampleWindow& GetWindow() const { return m_window; }

    // ---- Thresholds -----------------------------------------------------------------------------
    // Each set threshold row becomes a copy of the per-breath row at its index (recomputing the rows
    // at interval 0 and back, with the main window's drawing locked).
    void RefreshThresholdRows();
    CRecord& GetATRecord() const { return *m_pAT; }
    CRecord& GetRCPRecord() const { return *m_pRCP; }
    CRecord& GetAeTRecord() const { return *m_pAeT; }

    // ---- ECG-bridge selection -------------------------------------------------------------------
    // The selection that goes with this test: the application's at construction, the file's after a
    // load. Loading a test never changes the application's setting.
    const CString& GetEcgSelection() const { return m_strEcgSelection; }
    void SetEcgSelection(const CString& selection) { m_strEcgSelection = selection; }
    // Positions 0..131 whose character is '1', ascending.
    static void EcgSelectionPositions(const CString& selection, CByteArray& positions);

    CChartOnLineData& GetChartOnLineData() const { return *m_pChartOnLineData; }

    // ---- Values the documents set and read directly -----------------------------------------------
    CDWordArray m_dwRemovedBreaths;   // 1-based numbers of removed working breaths
    DWORD m_dwAT = 0;                 // AT set
    LONG m_nATIndex = -1;             // per-breath row of the AT
    DWORD m_dwRCP = 0;
    DWORD m_dwAeT = 0;
    LONG m_nRCPIndex = -1;
    LONG m_nAeTIndex = -1;
    CArray<COnLineRange, const COnLineRange&> m_rebreathingPhases; // first and last sample index
    LONG m_nRebreathingPhase = -1;    // selected phase, -1 none
    DWORD m_dwValveSystem = 0;        // copied from "Valve System" by the big-ergometer test
    double m_dStabilVolume;           // breath volume of the O2/air stabilisation test, NO_VALUE
    DWORD m_dwConsiderPhases = 1;     // rows are cut at phase ends
    DWORD m_dwComplete = 0;           // the map holds a finished test

private:
    void Load(CArchive& ar, UINT schema);
    void AfterLoad();
    // Each set threshold row becomes a copy of the row at its index; the rows must be per-breath.
    void TakeThresholdRows();
    bool HasThresholds() const { return m_dwAT || m_dwRCP || m_dwAeT; }
    void DeleteRows();
    // Whole seconds from the start of the measurement as the row's time of day.
    static void SetRowTime(CRecord& row, LONG seconds);
    static void CopyBreaths(const CBreathMap& from, CBreathMap& to);

    CRecord* m_pAT;
    CRecord* m_pRCP;
    CRecord* m_pAeT;
    CChartOnLineData* m_pChartOnLineData;
    CSampleWindow m_window;
    CBreathMap* m_pWorking;
    CBreathMap* m_pOriginal;
    CDWordArray m_dwPhaseTimes;
    CWordArray m_wLoads;
    CRecord* m_pAccumulating;

    // Row bookkeeping.
    BOOL m_bRowCreated = FALSE;
    LONG m_nInterval = 0;       // s: 0 every breath, 15..180, AVERAGE_EVERY_PHASE
    LONG m_nNextBreath = 0;     // next unprocessed working breath
    LONG m_nWindowStart = 0;    // s
    LONG m_nRowBreaths = 0;     // n
    LONG m_nGasBreaths = 0;     // g
    LONG m_nEndTidalO2Breaths = 0;  // breaths of the row that carry an end-tidal O2
    LONG m_nEndTidalCO2Breaths = 0; // ... and an end-tidal CO2
    LONG m_nBorgBreaths = 0;    // b

    // Current ergometer and manual values.
    WORD m_wLoad = 0;
    double m_dSpeed = 0.0;      // speed or pedal rate
    double m_dSlope = 0.0;
    double m_dSBP = 0.0;
    double m_dDBP = 0.0;
    double m_dBorg = 0.0;
    double m_dLactate = 0.0;
    double m_dFatigue = 0.0;

    // Blood values of the cardiac-output test.
    double m_dBodyTemperature = 0.0;
    double m_dBodyPH = 0.0;
    double m_dHb = 0.0;

    // Conditions.
    WORD m_wPressure = 0;       // mmHg
    SHORT m_nTemperature = 0;   // degrees C
    double m_dWeight = 0.0;     // kg
    SHORT m_nHeight = 0;        // cm

    // Totals.
    double m_dCumulativeVolume = 0.0;
    LONG m_nBreathCounter = 0;  // AddSample calls since the map was made or emptied (not the breathing reserve's k)
    double m_dRefVentilation = 0.0; // breathing-reserve reference: a sum, then its mean
    LONG m_nRefRows = 0;
    bool m_bRefFormed = false;

    double m_adGasCorrection[8] = {0, 1, 0, 1, 0, 1, 0, 1};

    // Heart-rate filter.
    DWORD m_dwDropoutTick = 0;
    bool m_bDropout = false;    // a dropout has been seen (its tick may be 0)
    double m_dPreviousHR = 0.0;

    CString m_strEcgSelection;
};
