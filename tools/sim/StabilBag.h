// The bag of a stabilised test, between the stabilisation device and the patient. Air flows in
// while line 8 or 9 of the device's relay box is on, oxygen while line 10 is; the patient breathes
// the mixture out of it; its sensor reads the bag's oxygen, or room air while the bag is off the
// device, too high by the sensor's bias. Flows count on the platform clock, the one the program's
// doses count on (a test's virtual clock).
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
        double temperature = 22;  // degrees C
        double humidity = 50;     // %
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
    // What the sensor reports now.
    CStabilSensorDevice::Readings Readings();

private:
    // Adds what the open lines gave since the last update.
    void Update();

    Settings m_s;
    std::function<double()> m_now;
    std::mutex m_lock;
    double m_dLast = 0;
    double m_dVolume = 0; // L of mixture
    double m_dOxygen = 0; // L of oxygen in it
    bool m_bAir8 = false, m_bAir9 = false, m_bOxygen = false;
    bool m_bConnected = false;
};
