// A synthetic incremental exercise test, breath by breath: rest, warm-up at a constant load, a ramp
// and recovery. The subject follows a simple physiological model:
//  - O2 uptake rises linearly with the load above its resting value, with first-order kinetics;
//  - CO2 output follows at a resting RER and bends upward above the ventilatory threshold (VT) as
//    lactate is buffered (the V-slope);
//  - ventilation follows CO2 output and bends upward again above the respiratory compensation point
//    (RCP); breathing frequency rises with ventilation, tidal volume makes up the rest;
//  - heart rate rises linearly with the load towards its maximum, with its own kinetics.
// Each breath then becomes what the measuring unit reports: the expired volume at the sensor, the
// drop of the O2 fraction and the CO2 fraction in 0.05 % steps, the heart rate and the breath's
// start and end on the unit's clock (1/255 s). Optional breath-to-breath noise is deterministic
// from the seed. Quantisation carries its remainder to the next breath, so the means of many
// breaths keep the model's values.
#pragma once

#include <cstdint>
#include <vector>

enum class SimExercisePhase { Rest, WarmUp, Ramp, Recovery };

struct SimExerciseProtocol {
    double restSeconds = 180;
    double warmUpSeconds = 180;
    double warmUpLoad = 25;        // W
    double rampWattsPerMinute = 25;
    double rampSeconds = 600;
    double recoverySeconds = 180;
};

struct SimSubject {
    double weight = 75;            // kg
    double height = 178;           // cm
    double vo2Rest = 0.30;         // L/min STPD
    double vo2PerWatt = 0.010;     // L/min per W
    double vo2TimeConstant = 40;   // s
    double restingRER = 0.82;
    double vtLoad = 150;           // W
    double vSlopeExcess = 0.6;     // extra CO2 per O2 above VT
    double rcpLoad = 225;          // W
    double ventilatoryEquivalent = 24;  // VE (BTPS) per VCO2 (STPD) below RCP
    double rcpVentilationExcess = 30;   // extra VE per VCO2 above the RCP
    double restingFrequency = 10;      // breaths/min, plus...
    double frequencyPerVentilation = 0.3; // ...breaths/min per L/min of VE
    double hrRest = 70;
    double hrPerWatt = 0.4;
    double hrMax = 190;
    double hrTimeConstant = 30;    // s
};

struct SimAmbient {
    double pressureMmHg = 760;
    double temperature = 22;       // degrees C at the sensor side
};

// The model's values at one moment (VE at body conditions, VO2 and VCO2 at standard conditions).
struct SimGasExchange {
    double vo2 = 0;                // L/min
    double vco2 = 0;               // L/min
    double ve = 0;                 // L/min
    double hr = 0;                 // 1/min
};

// A time on the measuring unit's clock.
struct SimClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ticks = 0;                 // 1/255 s
    double Seconds() const { return hour * 3600.0 + minute * 60.0 + second + ticks / 255.0; }
    static SimClockTime FromTicks(std::int64_t ticks);
};

struct SimBreath {
    SimClockTime start;
    SimClockTime end;
    int volumeCounts = 0;          // expired volume at the sensor, 1/102.4 L
    int o2Drop = 0;                // inspired minus expired O2 fraction, 0.05 % steps
    int co2 = 0;                   // expired CO2 fraction, 0.05 % steps
    int endTidalCO2 = 0;           // whole percent
    int heartRate = 0;             // 1/min
    int load = 0;                  // W
    SimExercisePhase phase = SimExercisePhase::Rest;
    SimGasExchange truth;          // the model at the breath (after its kinetics)

    // The breath as the measuring unit's record holds it, 48 numbers in record order (volume bytes,
    // heart rate, O2 drop, CO2, start and end on the unit's clock, frame kind 0, end-tidal CO2).
    static constexpr int RecordSize = 48;
    void ToRecord(double record[RecordSize]) const;
};

class CBreathGenerator {
public:
    // Inspired O2 fraction of room air.
    static constexpr double InspiredO2 = 0.2093;
    static constexpr double LitresPerCount = 1 / 102.4;
    static constexpr double GasStepPercent = 0.05;

    CBreathGenerator(const SimExerciseProtocol& protocol, const SimSubject& subject, const SimAmbient& ambient,
                     double relativeNoise = 0.0, std::uint32_t seed = 1);

    // Every breath of the whole test, in order.
    std::vector<SimBreath> Generate();

    double Duration() const;
    SimExercisePhase PhaseAt(double t) const;
    double LoadAt(double t) const;
    // Phase durations in whole seconds: rest, warm-up, ramp, recovery.
    std::vector<std::uint32_t> PhaseDurations() const;
    // The steady state that a constant load leads to.
    SimGasExchange SteadyState(double load) const;
    // The first moment of the ramp at which the load reaches 'load'; -1 when it never does.
    double RampTimeOfLoad(double load) const;

    // Water vapour pressure over water at t degrees C, mmHg (Magnus).
    static double VapourPressureMmHg(double t);
    // Ambient (t, saturated, pressure p) to body (37 degrees C, saturated) volume factor.
    static double BtpsFactor(double t, double p);
    // Body conditions to standard (0 degrees C, 760 mmHg, dry) volume factor.
    static double StpdFactor(double p);
    // The sensor sees the expired gas half-way cooled from body to ambient conditions.
    static double SensorFactor(double t, double p) { return 1 + 0.5 * (BtpsFactor(t, p) - 1); }

private:
    double Noise();

    SimExerciseProtocol m_protocol;
    SimSubject m_subject;
    SimAmbient m_ambient;
    double m_noise;
    std::uint64_t m_state;
};
