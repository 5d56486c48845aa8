#include "StabilBag.h"

#include "core/Clock.h"

#include <algorithm>
#include <cmath>

CStabilBag::CStabilBag(const Settings& settings, std::function<double()> now) : m_s(settings), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return double(GetTickCount64()) / 1000.0; };
    m_dLast = m_now();
}

void CStabilBag::Update()
{
    const double now = m_now();
    const double minutes = std::max(0.0, now - m_dLast) / 60.0;
    m_dLast = now;
    if (!m_bConnected)
        return;
    if (m_bAir8 || m_bAir9) {
        const double air = m_s.airFlow * minutes;
        m_dVolume += air;
        m_dOxygen += air * kAirO2 / 100;
    }
    if (m_bOxygen) {
        const double oxygen = m_s.oxygenFlow * minutes;
        m_dVolume += oxygen;
        m_dOxygen += oxygen * m_s.supplyO2 / 100;
    }
}

void CStabilBag::OnLine(int line, bool on)
{
    std::lock_guard guard(m_lock);
    Update();
    switch (line) {
    case 8:
        m_bAir8 = on;
        break;
    case 9:
        m_bAir9 = on;
        break;
    case 10:
        m_bOxygen = on;
        break;
    default:
        break; // the heater moves no gas
    }
}

void CStabilBag::Breathe(double litres)
{
    std::lock_guard guard(m_lock);
    Update();
    if (!m_bConnected || m_dVolume <= 0)
        return;
    const double taken = std::min(litres, m_dVolume);
    m_dOxygen -= m_dOxygen / m_dVolume * taken;
    m_dVolume -= taken;
}

void CStabilBag::SetConnected(bool connected)
{
    std::lock_guard guard(m_lock);
    Update();
    m_bConnected = connected;
}

double CStabilBag::Oxygen()
{
    std::lock_guard guard(m_lock);
    Update();
    return m_dVolume > 1e-9 ? 100 * m_dOxygen / m_dVolume : kAirO2;
}

double CStabilBag::Volume()
{
    std::lock_guard guard(m_lock);
    Update();
    return m_dVolume;
}

CStabilSensorDevice::Readings CStabilBag::Readings()
{
    bool connected = false;
    {
        std::lock_guard guard(m_lock);
        connected = m_bConnected;
    }
    const double oxygen = (connected ? Oxygen() : kAirO2) + m_s.sensorBias;
    CStabilSensorDevice::Readings readings;
    readings.oxygen = std::uint16_t(std::lround(std::clamp(oxygen, 0.0, 100.0) * 10));
    readings.temperature = std::uint8_t(std::lround(std::clamp(m_s.temperature, 0.0, 127.0) * 2));
    readings.humidity = std::uint8_t(std::lround(std::clamp(m_s.humidity, 0.0, 100.0)));
    return readings;
}
