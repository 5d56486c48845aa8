// The bag of a stabilised test, between the stabilisation device and the patient. Air flows in
// while line 8 or 9 of the device's relay box is on, oxygen while line 10 is; the patient breathes
// the mixture out of it; its sensor reads the bag's oxygen, or room air while the bag is off the
// device, too high by the sensor's bias. The air of line 8 passes the humidifier, that of line 9
// does not; while the heater (line 11) is on the air comes in warm; the bag cools towards the room.
// Its sensor reads the mixture's temperature and humidity, the room's while it is off the device or
// empty. Flows count on the platform clock, the one the program's doses count on (a test's virtual
// clock).
#pragma once

#include "StabilSensorDevice.h"

#include <functional>
#include <mutex>

class CStabilBag {
public:
    static constexpr double kAirO2 = 20.9;

    struct Settings {
        double airFlow = 1;       // L/min
        double oxygenFlow = 1;    // L/min
        double supplyO2 = 100;    // % of the oxygen supply
        double sensorBias = 0;    // percentage points the sensor reads too high
        double temperature = 22;  // degrees C, of the room and of the unheated gases
        double humidity = 50;     // %, of the room and of the gases that skip the humidifier
        double heatedAir = 0;     // degrees C of the air while the heater is on; 0: not warmed
        double humidifiedAir = 0; // % of the air through the humidifier (line 8); 0: not humidified
        double coolingSeconds = 0; // time constant of the bag's cooling; 0: it keeps its heat
    };

    // 'now': seconds on a clock; the platform clock by default.
    explicit CStabilBag(const Settings& settings, std::function<double()> now = {});

    // A line of the relay box switched (from its simulator's thread).
    void OnLine(int line, bool on);
    // The patient takes 'litres' (all there is when the bag holds less).
    void Breathe(double litres);
    // On the device, the bag gets what the lines give and the sensor reads it; off it, the lines
    // blow into the room and the sensor reads room air.
    void SetConnected(bool connected);

    double Oxygen();  // % in the bag; room air while it is empty
    double Volume();  // L
    double Temperature(); // degrees C of the mixture; the room's while the bag is empty
    double Humidity();    // % of the mixture; the room's while the bag is empty
    // What the sensor reports now.
    CStabilSensorDevice::Readings Readings();

private:
    // Adds what the open lines gave since the last update.
    void Update();
    // Adds 'litres' of a gas of 'o2' %, 'temperature' and 'humidity'.
    void Add(double litres, double o2, double temperature, double humidity);
    // The mixture's temperature or humidity from its content, the room's when the bag is empty.
    double PerLitre(double content, double room) const;

    Settings m_s;
    std::function<double()> m_now;
    std::mutex m_lock;
    double m_dLast = 0;
    double m_dVolume = 0; // L of mixture
    double m_dOxygen = 0; // L of oxygen in it
    double m_dHeat = 0;   // L x degrees C: the temperature weighted by volume
    double m_dWater = 0;  // L x %: the humidity weighted by volume
    bool m_bAir8 = false, m_bAir9 = false, m_bOxygen = false, m_bHeater = false;
    bool m_bConnected = false;
};
