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
    // The values of the running stage as the document records them, by the kind of load.
    double Value1(BOOL treadmill) const { return treadmill ? m_dSpeed : m_dLoad; }
    double Value2(BOOL treadmill) const { return treadmill ? m_dGrade : -1.0; }

    BOOL m_bOpen = FALSE;
    DWORD m_dwStart = 0;        // GetTickCount at the stage's start
    int m_nCounter = 0;         // number of the last named stage
    double m_dLoad = 0.0;       // W, bicycle stage
    double m_dSpeed = 0.0;      // treadmill stage, in the bridge's unit
    double m_dGrade = 0.0;      // treadmill stage, in the bridge's unit
    double m_dPendingSpeed = 0.0; // last speed received, not yet part of a stage
    CString m_strText;          // the recording's text, received character by character
};
