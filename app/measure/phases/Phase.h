// CPhase: one phase of an exercise test, planned (projected) or as it was really run: its length,
// and load, grade and speed at its start and its end; equal start and end values make a step,
// different ones a linear ramp over the length.
#pragma once

#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

// Bits of CPhase::m_nParamFlags: what the phase was defined with (the editor restores its boxes).
enum : int {
    PHASE_BY_TIME = 1,
    PHASE_BY_DISTANCE = 2,
    PHASE_LOAD = 4,
    PHASE_HR = 8,
    PHASE_GRADE = 16,
    PHASE_SPEED = 32,
};

class CPhase : public CObject {
    DECLARE_SERIAL(CPhase)
public:
    static constexpr int SchemaCurrent = 4;

    CPhase() = default;
    CPhase(const CPhase&) = default;
    CPhase& operator=(const CPhase&) = default;
    ~CPhase() override = default;

    // Writes schema 4; reads 1 to 4 (older ones carry constant values); any other schema throws
    // CArchiveException::badSchema.
    void Serialize(CArchive& ar) override;

    // The length in whole seconds (the time of day of m_duration).
    int GetSeconds() const;
    void SetSeconds(int seconds);
    // Some start value differs from its end value.
    bool IsRamp() const;
    // The patient works in the phase: a load, or a belt that moves, at its start or its end. A
    // treadmill programme run without a driver gives speed and grade and no load.
    bool MovesThePatient() const;

    COleDateTime m_duration; // the length as a time of day on the zero day
    int m_nStartLoad = 0;    // W
    int m_nEndLoad = 0;      // W
    int m_nHR = 0;           // target heart rate 1/min; carried only
    int m_nDistance = 0;     // m; carried only
    int m_nReserved = 0;
    int m_nParamFlags = 0;   // PHASE_*
    CString m_strName;
    double m_dStartGrade = 0; // %
    double m_dStartSpeed = 0; // km/h
    double m_dEndGrade = 0;
    double m_dEndSpeed = 0;
};
