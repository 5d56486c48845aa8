// CRecord: one result row, 67 values averaged or derived from a group of breaths, with the row's
// time. Views, reports and exports read a row by the online parameter index (GetParamValue); the
// row computation of CFullBreathMap writes its values by number (1..67).
#pragma once

#include "core/Archive.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Object.h"

class CRecord : public CObject {
    DECLARE_SERIAL(CRecord)
public:
    static constexpr int ValueCount = 67;
    static constexpr int SchemaCurrent = 1;

    // Row values by number, 1-based as the formulas name them.
    enum Value {
        BF = 1, EQCO2, EQO2, HR, MET, VE, RER, TE, TI, TI_TE, TI_TTOT, TTOT, TV, VO2, VCO2, VO2_HR,
        VO2_KG, VO2_KG_HR, WATT, FEO2, FECO2, PEF, PIF, FETO2, FETCO2, SPO2, VD_VT, PEO2, PECO2, PETO2,
        PETCO2, BR, VET_SUM, TV_TE,
        FirstEcg = 35, // 35..50: the 16 imported ECG values
        O2_IN = 51, TEMP_IN, HMD_IN, SPEED, SLOPE, SPDRPM, SBP, DBP, BORG, LCT, M, HMD_EX_PA, TEMP_EX,
        HMD_EX, PRED_VO2, EE, FTG,
    };

    CRecord();
    CRecord(const CRecord& other);
    CRecord& operator=(const CRecord& other);
    ~CRecord() override = default;

    // A row is rebuilt from its breaths and never stored by itself.
    void Serialize(CArchive&) override {}

    // Every value 0 and both date-times 1899-12-30 00:00:00.
    void Reset();
    void Assign(const CRecord& other) { *this = other; }

    double& operator[](int value) { return m_adValues[Checked(value)]; }
    double operator[](int value) const { return m_adValues[Checked(value)]; }

    // The value that the online parameter 'index' (0..53) shows: 1 the row time in whole seconds,
    // 2 that plus the test's start time of day, 3..53 the row values; 0 for anything else.
    double GetParamValue(int index) const;
    // The row value behind a catalogue index 3..53; 0 for an index without one.
    static int ValueOfParam(int index);

    // The row time: seconds from the start of the measurement as a time of day on 1899-12-30.
    COleDateTime m_time;
    // Reset and copied with the row; nothing in the measurement core sets it otherwise.
    COleDateTime m_time2;

    // The start of the test as whole seconds of the day, which the clock-time parameter adds to the
    // row time. The application's GetTestTime (first open exercise test) is not available yet, so
    // the exercise-test document hands it over when it opens or starts a test.
    static void SetTestTime(double secondsOfDay);
    static double GetTestTime();

private:
    static size_t Checked(int value);

    double m_adValues[ValueCount] = {};
};
