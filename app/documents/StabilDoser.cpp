/*
 * Turns timed doses into line commands. The setters only record a dose or a flag; Pass compares
 * the doses with the time, updates the flags and sends what changed, and Send notes a failure for
 * the next pass. One lock covers this state and is held while commands go out, each waiting at
 * least CStabilControlPort::kSettleMs on an open port, so a setter or a query may block for
 * several such waits. Send and SendLines expect the lock to be held already.
 */
#include "documents/StabilDoser.h"

#include "documents/StabilControlPort.h"

#include "core/Clock.h"

double CStabilDoser::Now()
{
    return double(GetTickCount64()) / 1000.0;
}

void CStabilDoser::SetOxygenDose(double seconds, double now)
{
    std::lock_guard guard(m_lock);
    m_dOxygenDuration = seconds;
    m_dOxygenStart = now;
}

void CStabilDoser::SetAirDose(double seconds, double now)
{
    std::lock_guard guard(m_lock);
    m_dAirDuration = seconds;
    m_dAirStart = now;
}

void CStabilDoser::Send(int line, bool on)
{
    if (m_port.SetValve(line, on))
        return;
    // The port's count returns to 0 with each acknowledged command, on whichever line, so only an
    // unbroken run of failures marks the device as lost.
    m_bRetry = true;
    if (m_port.GetFailuresInRow() >= CStabilControlPort::kFailureLimit)
        m_bLost = true;
}

void CStabilDoser::SendLines(bool oxygen, bool air, bool heater)
{
    using P = CStabilControlPort;
    if (oxygen)
        Send(P::LINE_OXYGEN, m_bOxygenOpen);
    if (air) {
        if (m_bAirOpen) {
            Send(P::LINE_AIR, !m_bDiverted);
            Send(P::LINE_AIR_DIVERTED, m_bDiverted);
        } else {
            Send(P::LINE_AIR_DIVERTED, false);
            Send(P::LINE_AIR, false);
        }
    }
    if (heater)
        Send(P::LINE_HEATER, m_bHeater);
}

BOOL CStabilDoser::Pass(double now)
{
    std::lock_guard guard(m_lock);
    if (m_bLost)
        return FALSE;
    // A dose of 5 s started at 100 s is open at 104.9 s and closed at 105 s; from its start on, a
    // duration of 0 keeps the line closed.
    const bool oxygen = now - m_dOxygenStart < m_dOxygenDuration;
    const bool air = now - m_dAirStart < m_dAirDuration;
    const bool retry = m_bRetry;
    // Cleared before the sending, because Send sets it again when a command fails.
    m_bRetry = false;
    const bool oxygenChange = oxygen != m_bOxygenOpen, airChange = air != m_bAirOpen;
    const bool airCloses = m_bAirOpen && !air;
    if (airCloses) {
        // Closing the air closes its heater and takes the air back from the diverted path.
        m_bHeater = false;
        m_bDiverted = false;
    }
    m_bOxygenOpen = oxygen;
    m_bAirOpen = air;
    // If the air closes in this pass, airChange already sends both paths off, so a pending path
    // change needs no command of its own.
    const bool divertChange = m_bDivertedChanged && m_bAirOpen;
    SendLines(oxygenChange || retry, airChange || divertChange || retry, m_bHeaterChanged || airCloses || retry);
    m_bHeaterChanged = m_bDivertedChanged = false;
    if (!m_bLost)
        return TRUE;
    // The failure limit was reached during this pass: each line is sent off once more, and later
    // passes return at the top.
    m_dOxygenDuration = m_dAirDuration = 0;
    m_bOxygenOpen = m_bAirOpen = m_bHeater = m_bDiverted = false;
    SendLines(true, true, true);
    return FALSE;
}

void CStabilDoser::CloseAll()
{
    std::lock_guard guard(m_lock);
    m_dOxygenDuration = m_dAirDuration = 0;
    m_bOxygenOpen = m_bAirOpen = m_bHeater = m_bDiverted = false;
    m_bHeaterChanged = m_bDivertedChanged = false;
    // No pass may follow to send a missed command again (the thread has ended): it goes again now,
    // until every line is off or the device counts as lost.
    for (int round = 0; round < CStabilControlPort::kFailureLimit; ++round) {
        m_bRetry = false;
        SendLines(true, true, true);
        // A lost device gets no further round; one that answers only now and then is bounded by
        // the round count.
        if (!m_bRetry || m_bLost)
            break;
    }
}

void CStabilDoser::SetHeater(bool on)
{
    std::lock_guard guard(m_lock);
    if (m_bLost || on == m_bHeater)
        return;
    m_bHeater = on;
    // Stays set until the next pass, so switching on and off again between two passes sends just
    // the last state.
    m_bHeaterChanged = true;
}

void CStabilDoser::SetDiverted(bool diverted)
{
    std::lock_guard guard(m_lock);
    // Only the open air has a path to take.
    if (m_bLost || !m_bAirOpen || diverted == m_bDiverted)
        return;
    m_bDiverted = diverted;
    m_bDivertedChanged = true;
}

bool CStabilDoser::IsOxygenOpen() const
{
    std::lock_guard guard(m_lock);
    return m_bOxygenOpen;
}

bool CStabilDoser::IsAirOpen() const
{
    std::lock_guard guard(m_lock);
    return m_bAirOpen;
}

bool CStabilDoser::AnyOpen() const
{
    std::lock_guard guard(m_lock);
    return m_bOxygenOpen || m_bAirOpen;
}

bool CStabilDoser::IsHeaterOn() const
{
    std::lock_guard guard(m_lock);
    return m_bHeater;
}

bool CStabilDoser::IsDiverted() const
{
    std::lock_guard guard(m_lock);
    return m_bDiverted;
}

bool CStabilDoser::IsLost() const
{
    std::lock_guard guard(m_lock);
    return m_bLost;
}
