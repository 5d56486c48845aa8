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

void CStabilBag::Add(double litres, double o2, double temperature, double humidity)
{
    m_dVolume += litres;
    m_dOxygen += litres * o2 / 100;
    m_dHeat += litres * temperature;
    m_dWater += litres * humidity;
}

void CStabilBag::Update()
{
    const double now = m_now();
    const double seconds = std::max(0.0, now - m_dLast);
    m_dLast = now;
    if (!m_bConnected)
        return;
    // The warmth above the room's fades first; the gas that comes in meanwhile keeps its own.
    if (m_s.coolingSeconds > 0 && m_dVolume > 0) {
        const double room = m_s.temperature * m_dVolume;
        m_dHeat = room + (m_dHeat - room) * std::exp(-seconds / m_s.coolingSeconds);
    }
    const double minutes = seconds / 60.0;
    if (m_bAir8 || m_bAir9) {
        const double warm = m_bHeater && m_s.heatedAir > 0 ? m_s.heatedAir : m_s.temperature;
        const double humid = m_bAir8 && m_s.humidifiedAir > 0 ? m_s.humidifiedAir : m_s.humidity;
        Add(m_s.airFlow * minutes, kAirO2, warm, humid);
    }
    if (m_bOxygen)
        Add(m_s.oxygenFlow * minutes, m_s.supplyO2, m_s.temperature, m_s.humidity);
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
    case 11:
        m_bHeater = on;
        break;
    default:
        break;
    }
}

void CStabilBag::Breathe(double litres)
{
    std::lock_guard guard(m_lock);
    Update();
    if (!m_bConnected || m_dVolume <= 0)
        return;
    const double share = std::min(litres, m_dVolume) / m_dVolume;
    for (double* content : {&m_dOxygen, &m_dHeat, &m_dWater})
        *content -= *content * share;
    m_dVolume -= m_dVolume * share;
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

double CStabilBag::PerLitre(double content, double room) const
{
    return m_dVolume > 1e-9 ? content / m_dVolume : room;
}

double CStabilBag::Temperature()
{
    std::lock_guard guard(m_lock);
    Update();
    return PerLitre(m_dHeat, m_s.temperature);
}

double CStabilBag::Humidity()
{
    std::lock_guard guard(m_lock);
    Update();
    return PerLitre(m_dWater, m_s.humidity);
}

CStabilSensorDevice::Readings CStabilBag::Readings()
{
    bool connected = false;
    {
        std::lock_guard guard(m_lock);
        connected = m_bConnected;
    }
    const double oxygen = (connected ? Oxygen() : kAirO2) + m_s.sensorBias;
    const double temperature = connected ? Temperature() : m_s.temperature;
    const double humidity = connected ? Humidity() : m_s.humidity;
    CStabilSensorDevice::Readings readings;
    readings.oxygen = std::uint16_t(std::lround(std::clamp(oxygen, 0.0, 100.0) * 10));
    readings.temperature = std::uint8_t(std::lround(std::clamp(temperature, 0.0, 127.0) * 2));
    readings.humidity = std::uint8_t(std::lround(std::clamp(humidity, 0.0, 100.0)));
    return readings;
}
