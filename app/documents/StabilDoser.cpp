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
    m_bRetry = true;
    if (m_port.GetFailuresInRow() >= CStabilControlPort::kFailureLimit)
        m_bLost = true;
}

void CStabilDoser::SendLines(bool oxygen, bool air)
{
    using P = CStabilControlPort;
    if (oxygen)
        Send(P::LINE_OXYGEN, m_bOxygenOpen);
    if (!air)
        return;
    if (m_bAirOpen) {
        Send(P::LINE_AIR, true);
        Send(P::LINE_AIR_DIVERTED, false);
    } else {
        Send(P::LINE_AIR_DIVERTED, false);
        Send(P::LINE_AIR, false);
        Send(P::LINE_HEATER, false);
    }
}

BOOL CStabilDoser::Pass(double now)
{
    std::lock_guard guard(m_lock);
    if (m_bLost)
        return FALSE;
    const bool oxygen = now - m_dOxygenStart < m_dOxygenDuration;
    const bool air = now - m_dAirStart < m_dAirDuration;
    const bool retry = m_bRetry;
    m_bRetry = false;
    const bool oxygenChange = oxygen != m_bOxygenOpen, airChange = air != m_bAirOpen;
    m_bOxygenOpen = oxygen;
    m_bAirOpen = air;
    SendLines(oxygenChange || retry, airChange || retry);
    if (!m_bLost)
        return TRUE;
    m_dOxygenDuration = m_dAirDuration = 0;
    m_bOxygenOpen = m_bAirOpen = false;
    SendLines(true, true);
    return FALSE;
}

void CStabilDoser::CloseAll()
{
    std::lock_guard guard(m_lock);
    m_dOxygenDuration = m_dAirDuration = 0;
    m_bOxygenOpen = m_bAirOpen = false;
    SendLines(true, true);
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

bool CStabilDoser::IsLost() const
{
    std::lock_guard guard(m_lock);
    return m_bLost;
}
