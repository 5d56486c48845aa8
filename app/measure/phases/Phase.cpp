/*
 * Holds one test phase and its archive record. Serialize writes the current layout and reads all
 * four; for layouts before 4 the end values are copied from the start values, so such a phase is a
 * step to IsRamp. The length is kept as a time of day, which GetSeconds and SetSeconds convert,
 * and a record whose length is not a valid time is refused.
 */
#include "measure/phases/Phase.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "measure/rows/TimeBase.h"

#include <cmath>

IMPLEMENT_SERIAL(CPhase, CObject, VERSIONABLE_SCHEMA | CPhase::SchemaCurrent)

int CPhase::GetSeconds() const
{
    return GetSecondsOfDay(m_duration);
}

// The length is split into clock parts: 3725 s is 1 h 2 min 5 s.
void CPhase::SetSeconds(int seconds)
{
    m_duration.SetTime(SecondsToHours(seconds), SecondsToMinutes(seconds), SecondsToSecond(seconds));
}

// Exact comparison of the doubles is enough, since a step read from an older record has its end
// values copied from the start.
bool CPhase::IsRamp() const
{
    return m_nStartLoad != m_nEndLoad || m_dStartGrade != m_dEndGrade || m_dStartSpeed != m_dEndSpeed;
}

// Grade alone does not count: a slope with no speed and no load asks no work. A ramp from 0 to 5
// km/h does count, through its end speed.
bool CPhase::MovesThePatient() const
{
    return m_nStartLoad > 0 || m_nEndLoad > 0 || m_dStartSpeed > 0 || m_dEndSpeed > 0;
}

void CPhase::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This order is the stored format and must match the reading below; a changed field needs
        // a new schema number and its own branch there.
        ar << LONG(m_nParamFlags) << m_duration << LONG(m_nStartLoad) << LONG(m_nHR) << LONG(m_nDistance);
        ar.WriteString(m_strName);
        ar << LONG(m_nReserved) << m_dStartGrade << m_dStartSpeed << LONG(m_nEndLoad) << m_dEndGrade
           << m_dEndSpeed;
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    if (schema < 1 || schema > UINT(SchemaCurrent))
        AfxThrowArchiveException(CArchiveException::badSchema);
    LONG flags = 0, load = 0, hr = 0, distance = 0, reserved = 0;
    ar >> flags >> m_duration >> load >> hr >> distance;
    m_strName = ar.ReadArchivedString();
    ar >> reserved;
    m_nParamFlags = flags;
    // Layouts before 4 hold a single load, used for both ends; the schema 4 branch overwrites the
    // end load.
    m_nStartLoad = m_nEndLoad = load;
    m_nHR = hr;
    m_nDistance = distance;
    m_nReserved = reserved;
    // Schema 1 has neither grade nor speed, and the object may hold values from before, so they
    // are cleared here.
    m_dStartGrade = m_dStartSpeed = m_dEndGrade = m_dEndSpeed = 0;
    // Schema 2 stored grade and speed as whole numbers, schema 3 as doubles; reading the wrong
    // width would shift everything after them in the archive.
    if (schema == 2) {
        LONG grade = 0, speed = 0;
        ar >> grade >> speed;
        m_dStartGrade = m_dEndGrade = grade;
        m_dStartSpeed = m_dEndSpeed = speed;
    } else if (schema == 3) {
        ar >> m_dStartGrade >> m_dStartSpeed;
        m_dEndGrade = m_dStartGrade;
        m_dEndSpeed = m_dStartSpeed;
    } else if (schema == 4) {
        LONG endLoad = 0;
        ar >> m_dStartGrade >> m_dStartSpeed >> endLoad >> m_dEndGrade >> m_dEndSpeed;
        m_nEndLoad = endLoad;
    }
    // A phase goes to the ergometer or treadmill as it is: a length that is no time (GetSeconds
    // would be negative), or a grade or speed that is no number, is a damaged record, never a value
    // to drive a device with.
    if (m_duration.GetStatus() != COleDateTime::valid || !std::isfinite(m_dStartGrade) || !std::isfinite(m_dStartSpeed) || !std::isfinite(m_dEndGrade) ||
        !std::isfinite(m_dEndSpeed))
        AfxThrowArchiveException(CArchiveException::genericException);
}
