// CBridgeStage: the stage bookkeeping of one bridge (Quenor or Pelvar) that starts, steps and stops
// an exercise test from an outside ECG system. Each stage it closes becomes a real phase of the
// test with the values it ran at and how long it ran.
//
// Durations come from the platform's monotonic tick count, so a stage that runs over midnight or
// over a change of the system clock still has its true length. Load and treadmill speed are kept
// apart: a treadmill stage after a bicycle one (or the other way) never mixes units.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CDocTorviTest;

class CBridgeStage {
public:
    // The bridge's units of treadmill speed and grade in km/h and %.
    CBridgeStage(double speedUnit, double gradeUnit) : m_dSpeedUnit(speedUnit), m_dGradeUnit(gradeUnit) {}

    // Opens a stage now (the running one, if any, is simply restarted).
    void Open();
    // Closes the running stage into 'doc' as a real phase with value1/value2 (bicycle: load in W and
    // -1.0; treadmill: speed in km/h and grade in %). A named stage advances the counter and is
    // called "Phase nr <counter>"; the last stage of a recording goes without a name.
    void Close(CDocTorviTest& doc, double value1, double value2, BOOL named);
    // Start of a recording: counter and text cleared, the stage opened now; the values of a stage
    // that was not open start at 0.
    void StartRecording();
    // Back to the state of a new run (the open flag stays).
    void Reset();
    // A new bicycle stage at 'load' W: the running stage, if any, is closed and the breath map
    // takes the new load.
    void NextLoad(CDocTorviTest& doc, double load);
    // A new treadmill stage at 'speed' and 'grade' (the bridge's units) with the computed load.
    void NextTreadmill(CDocTorviTest& doc, double speed, double grade, int load);
    // End of the recording: the running stage, if any, is closed without a name, recorded as a
    // treadmill or a bicycle stage.
    void Stop(CDocTorviTest& doc, BOOL treadmill);
    // Speed in km/h and grade in %.
    double SpeedKmh(double speed) const { return speed * m_dSpeedUnit; }
    double GradePercent(double grade) const { return grade * m_dGradeUnit; }

    BOOL m_bOpen = FALSE;
    DWORD m_dwStart = 0;        // GetTickCount at the stage's start
    int m_nCounter = 0;         // number of the last named stage
    double m_dLoad = 0.0;       // W, bicycle stage
    double m_dSpeed = 0.0;      // treadmill stage, in the bridge's unit
    double m_dGrade = 0.0;      // treadmill stage, in the bridge's unit
    double m_dPendingSpeed = 0.0; // last speed received, not yet part of a stage
    CString m_strText;          // the recording's text, received character by character

private:
    double m_dSpeedUnit;
    double m_dGradeUnit;
};

// A computed treadmill load as the breath map keeps it: downhill gives no negative load.
WORD ErgometerLoad(int load);
