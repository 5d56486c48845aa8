/*
 * Solves the oxygen balance of the mixture for opening times, with flows divided by 60 to get
 * litres per second. A flow of 0 or a supply at kAirO2 would make a divisor zero.
 */
#include "documents/StabilDosing.h"

#include <algorithm>

double CStabilDosing::AirTime(double a, double volume) const
{
    // For 10 L at 50 % from a 100 % supply, with a = 1 and an air flow of 60 L/min: 500 / 79.1 =
    // 6.32 s.
    return (m_s.supplyO2 - m_s.setO2 * a) * volume / ((m_s.supplyO2 - kAirO2) * m_s.airFlow / 60);
}

double CStabilDosing::OxygenTime(double a, double volume, double airTime) const
{
    // The oxygen still needed after the air's share: in the same case, with 60 L/min of oxygen,
    // (500 - 132) / 100 = 3.68 s.
    return (m_s.setO2 * a * volume - kAirO2 * m_s.airFlow * airTime / 60) / (m_s.oxygenFlow * m_s.supplyO2 / 60);
}

double CStabilDosing::FillingAirTime() const
{
    return (100 - m_s.setO2) * m_s.prepareVolume / ((100 - kAirO2) * m_s.airFlow / 60);
}

double CStabilDosing::FillingOxygenTime() const
{
    return (m_s.prepareVolume - m_s.airFlow / 60 * FillingAirTime()) / (m_s.oxygenFlow / 60);
}

int CStabilDosing::FillingSeconds() const
{
    // The default settings give 1896.3 s of air and 1103.7 s of oxygen, so 1896 after truncation.
    return int(std::max(FillingAirTime(), FillingOxygenTime()));
}

int CStabilClimate::Control(double temperature, double humidity, double setTemperature, double setHumidity,
                            const Lines& lines)
{
    // Between the two limits nothing switches: for a set 30 degrees the heater goes on at 29.1 and
    // off at 30.9. Heater and path are judged separately, so the result may combine two actions.
    int actions = NONE;
    if (temperature <= 0.97 * setTemperature && lines.anyOpen && !lines.heaterOn)
        actions |= HEATER_ON;
    else if (temperature >= 1.03 * setTemperature && lines.anyOpen && lines.heaterOn)
        actions |= HEATER_OFF;
    if (humidity >= setHumidity && lines.anyOpen && !lines.diverted)
        actions |= DIVERT;
    else if (humidity <= 0.97 * setHumidity && lines.anyOpen && lines.diverted)
        actions |= RESTORE;
    return actions;
}
