// The arithmetic of the O2/air stabilisation: how long the air and oxygen lines stay open to bring
// a volume of the bag's mixture to the set oxygen concentration, how long the first filling of the
// bag takes, and the heater and humidity control with its hysteresis.
#pragma once

class CStabilDosing {
public:
    static constexpr double kAirO2 = 20.9;

    struct Settings {
        double setO2 = 50;        // "Stabil O2 Concentration", %
        double supplyO2 = 100;    // "Stabil O2 Gas Contretation", %
        double airFlow = 1;       // "Stabil Air Flow", L/min
        double oxygenFlow = 1;    // "Stabil O2 Flow", L/min
        double prepareVolume = 50; // "Stabil Prepare Volume", L
    };

    explicit CStabilDosing(const Settings& settings) : m_s(settings) {}

    // Seconds of air, then of oxygen, for 'volume' litres corrected by the ratio 'a'.
    double AirTime(double a, double volume) const;
    double OxygenTime(double a, double volume, double airTime) const;
    // The first filling of the bag (method 0), in seconds: the longer of the air and oxygen times.
    double FillingAirTime() const;
    double FillingOxygenTime() const;
    int FillingSeconds() const;

private:
    Settings m_s;
};

// The heater and the air path of air stabilisation, from the mean temperature and humidity.
struct CStabilClimate {
    struct Lines {
        bool anyOpen;  // air or oxygen open
        bool heaterOn;
        bool diverted; // the air goes by line 9
    };
    enum Action { NONE = 0, HEATER_ON = 1, HEATER_OFF = 2, DIVERT = 4, RESTORE = 8 };

    // The switching due: the heater on at 97 % of the set temperature and off at 103 %; the air
    // diverted from the humidifier at the set humidity and back at 97 % of it.
    static int Control(double temperature, double humidity, double setTemperature, double setHumidity,
                       const Lines& lines);
};
