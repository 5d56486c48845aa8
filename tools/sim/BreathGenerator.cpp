/*
 * Steps through the test one breath at a time, keeping the subject's current gas exchange and
 * moving it towards the steady state of the load at that moment. Each breath is written from the
 * current values first, and only then do the kinetics advance, so a load change shows from the
 * following breath on. Time is counted in whole clock ticks. The noise state lives in the object,
 * so a second Generate() with noise continues the sequence instead of repeating it.
 */
#include "BreathGenerator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TicksPerSecond = 255.0;
constexpr double KelvinZero = 273.15;
constexpr double BodyTemperature = 37.0;
constexpr double BodyVapourPressure = 47.0; // mmHg at 37 degrees C
constexpr double StandardPressure = 760.0;
constexpr double InspiratoryShare = 0.4;    // TI / TTOT

// Carries the rounding remainder on, so that the mean of many rounded values stays exact.
int Quantise(double value, double& carry)
{
    // A steady 10.4 gives 10, 11, 10: the carry goes 0.4, -0.2, 0.2. Each measured quantity needs
    // its own carry.
    const double wanted = value + carry;
    const double rounded = std::round(wanted);
    carry = wanted - rounded;
    return int(rounded);
}

} // namespace

SimClockTime SimClockTime::FromTicks(std::int64_t ticks)
{
    // 933565 ticks are 3661 s and 10 ticks, so 1:01:01 and 10. Hours don't wrap at 24.
    SimClockTime t;
    const std::int64_t perSecond = 255;
    std::int64_t seconds = ticks / perSecond;
    t.ticks = int(ticks % perSecond);
    t.hour = int(seconds / 3600);
    seconds %= 3600;
    t.minute = int(seconds / 60);
    t.second = int(seconds % 60);
    return t;
}

void SimBreath::ToRecord(double record[RecordSize]) const
{
    std::fill(record, record + RecordSize, 0.0);
    // Low byte first: 500 counts become 244 and 1. Bits above the sixteenth are lost.
    record[1] = volumeCounts & 0xFF;
    record[2] = (volumeCounts >> 8) & 0xFF;
    record[3] = heartRate;
    record[4] = o2Drop;
    record[5] = co2;
    record[6] = start.hour;
    record[7] = start.minute;
    record[8] = start.second;
    record[9] = start.ticks;
    // The end has no hour slot, so a breath that crosses the hour shows an end minute below its
    // start minute.
    record[10] = end.minute;
    record[11] = end.second;
    record[12] = end.ticks;
    record[17] = endTidalCO2;
}

CBreathGenerator::CBreathGenerator(const SimExerciseProtocol& protocol, const SimSubject& subject,
                                   const SimAmbient& ambient, double relativeNoise, std::uint32_t seed)
    : m_protocol(protocol), m_subject(subject), m_ambient(ambient), m_noise(relativeNoise),
      m_state(0x9E3779B97F4A7C15ull ^ seed)
{
}

double CBreathGenerator::Duration() const
{
    return m_protocol.restSeconds + m_protocol.warmUpSeconds + m_protocol.rampSeconds + m_protocol.recoverySeconds;
}

SimExercisePhase CBreathGenerator::PhaseAt(double t) const
{
    // A boundary belongs to the later phase: with the default protocol 180 s is already warm-up
    // and 360 s ramp. Times past the end count as recovery.
    if (t < m_protocol.restSeconds)
        return SimExercisePhase::Rest;
    t -= m_protocol.restSeconds;
    if (t < m_protocol.warmUpSeconds)
        return SimExercisePhase::WarmUp;
    t -= m_protocol.warmUpSeconds;
    return t < m_protocol.rampSeconds ? SimExercisePhase::Ramp : SimExercisePhase::Recovery;
}

double CBreathGenerator::LoadAt(double t) const
{
    switch (PhaseAt(t)) {
    case SimExercisePhase::WarmUp:
        return m_protocol.warmUpLoad;
    case SimExercisePhase::Ramp:
        // By default 420 s is one minute into the ramp, giving 25 + 25 = 50 W.
        return m_protocol.warmUpLoad + m_protocol.rampWattsPerMinute *
                                           (t - m_protocol.restSeconds - m_protocol.warmUpSeconds) / 60.0;
    default:
        return 0;
    }
}

std::vector<std::uint32_t> CBreathGenerator::PhaseDurations() const
{
    return {std::uint32_t(m_protocol.restSeconds), std::uint32_t(m_protocol.warmUpSeconds),
            std::uint32_t(m_protocol.rampSeconds), std::uint32_t(m_protocol.recoverySeconds)};
}

double CBreathGenerator::RampTimeOfLoad(double load) const
{
    // Also keeps a flat ramp from dividing by zero below.
    if (m_protocol.rampWattsPerMinute <= 0 || load < m_protocol.warmUpLoad)
        return -1;
    // By default 150 W is reached 300 s into the ramp, at 660 s; 300 W would need 660 s of a 600 s
    // ramp, so the result is -1.
    const double into = (load - m_protocol.warmUpLoad) * 60.0 / m_protocol.rampWattsPerMinute;
    return into <= m_protocol.rampSeconds ? m_protocol.restSeconds + m_protocol.warmUpSeconds + into : -1;
}

SimGasExchange CBreathGenerator::SteadyState(double load) const
{
    const SimSubject& s = m_subject;
    SimGasExchange g;
    g.vo2 = s.vo2Rest + s.vo2PerWatt * load;
    const double vo2AtVT = s.vo2Rest + s.vo2PerWatt * s.vtLoad;
    // The excess term is zero up to the threshold, so the curve bends without a jump. By default
    // 200 W gives an uptake of 2.3 against 1.8 at VT, hence 0.82 * 2.3 + 0.6 * 0.5 = 2.186 L/min.
    g.vco2 = s.restingRER * g.vo2 + s.vSlopeExcess * std::max(0.0, g.vo2 - vo2AtVT);
    const double vo2AtRCP = s.vo2Rest + s.vo2PerWatt * s.rcpLoad;
    // Must use the same formula as g.vco2, or the ventilation would bend at a load other than
    // rcpLoad.
    const double vco2AtRCP = s.restingRER * vo2AtRCP + s.vSlopeExcess * std::max(0.0, vo2AtRCP - vo2AtVT);
    g.ve = s.ventilatoryEquivalent * g.vco2 + s.rcpVentilationExcess * std::max(0.0, g.vco2 - vco2AtRCP);
    g.hr = std::min(s.hrMax, s.hrRest + s.hrPerWatt * load);
    return g;
}

double CBreathGenerator::VapourPressureMmHg(double t)
{
    return 6.112 * std::exp(17.67 * t / (t + 243.5)) * 0.750061683;
}

double CBreathGenerator::BtpsFactor(double t, double p)
{
    // The dry gas keeps its amount, so volume goes with temperature over dry pressure; 22 degrees
    // and 760 mmHg give about 1.09. The pressure must exceed 47 mmHg.
    return (p - VapourPressureMmHg(t)) / (p - BodyVapourPressure) * (KelvinZero + BodyTemperature) / (KelvinZero + t);
}

double CBreathGenerator::StpdFactor(double p)
{
    return (p - BodyVapourPressure) / StandardPressure * KelvinZero / (KelvinZero + BodyTemperature);
}

double CBreathGenerator::Noise()
{
    if (m_noise == 0)
        return 0;
    // splitmix64: the same numbers on every platform and library.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double uniform = double(z >> 11) / double(1ull << 53); // [0, 1)
    // Maps [0, 1) to [-m_noise, m_noise); a draw of 0.75 with noise 0.05 gives 0.025.
    return m_noise * (2 * uniform - 1);
}

std::vector<SimBreath> CBreathGenerator::Generate()
{
    std::vector<SimBreath> breaths;
    const double sensor = SensorFactor(m_ambient.temperature, m_ambient.pressureMmHg);
    const double stpd = StpdFactor(m_ambient.pressureMmHg);
    SimGasExchange now = SteadyState(0);
    double carryVolume = 0, carryO2 = 0, carryCO2 = 0, carryEndTidal = 0;
    std::int64_t endTicks = std::int64_t(TicksPerSecond); // the first breath ends its inspiration after 1 s
    double t = 1;
    // Tested at a breath's beginning, so the last breath may end after Duration().
    while (t < Duration()) {
        const SimGasExchange target = SteadyState(LoadAt(t));
        const double ve = now.ve;
        const double frequency = m_subject.restingFrequency + m_subject.frequencyPerVentilation * ve;
        const double ttot = 60 / frequency;
        const std::int64_t tiTicks = std::llround(ttot * InspiratoryShare * TicksPerSecond);
        const std::int64_t teTicks = std::llround(ttot * (1 - InspiratoryShare) * TicksPerSecond);

        SimBreath b;
        // endTicks is the end of the previous breath, so start to end covers the expiration alone.
        // The first default breath has 520 and 780 ticks: it starts at tick 775 and ends at 1555.
        b.start = SimClockTime::FromTicks(endTicks + tiTicks);
        b.end = SimClockTime::FromTicks(endTicks + tiTicks + teTicks);
        b.phase = PhaseAt(t);
        b.load = int(std::lround(LoadAt(t)));
        b.truth = now;
        // The order of the Noise() calls for volume, O2 and CO2 decides which draw each gets;
        // changing it changes the test a seed produces.
        const double tidalBtps = ve / frequency * (1 + Noise());
        b.volumeCounts = Quantise(tidalBtps / sensor / LitresPerCount, carryVolume);
        const double veStpd = ve * stpd;
        const double feco2 = now.vco2 / veStpd;
        // Haldane: VO2 = VE (FI - FE - FI FECO2) / (1 - FI), solved for the drop FI - FE.
        const double drop = now.vo2 * (1 - InspiredO2) / veStpd + InspiredO2 * feco2;
        // At rest by default the drop is about 5.92 %, or 118.4 steps: 118 is stored and 0.4
        // carried.
        b.o2Drop = Quantise(drop * 100 * (1 + Noise()) / GasStepPercent, carryO2);
        b.co2 = Quantise(feco2 * 100 * (1 + Noise()) / GasStepPercent, carryCO2);
        // The unit's end-tidal byte is what the rows average into FETCO2 as it comes: whole
        // percent, the rounding carried on so that a window of breaths averages to the true value.
        b.endTidalCO2 = Quantise(feco2 * 125, carryEndTidal);
        b.heartRate = int(std::lround(now.hr));
        breaths.push_back(b);

        // Kinetics over the breath just taken.
        const double dt = double(tiTicks + teTicks) / TicksPerSecond;
        // The exponential step suits any breath length and never overshoots: 5.1 s with a time
        // constant of 40 s closes about 12 % of the gap.
        const auto follow = [dt](double& value, double goal, double tau) { value += (goal - value) * (1 - std::exp(-dt / tau)); };
        follow(now.vo2, target.vo2, m_subject.vo2TimeConstant);
        follow(now.hr, target.hr, m_subject.hrTimeConstant);
        // CO2 and ventilation follow the O2 uptake as the steady state relates them.
        const double vo2Load = (now.vo2 - m_subject.vo2Rest) / m_subject.vo2PerWatt;
        const SimGasExchange tracked = SteadyState(vo2Load);
        now.vco2 = tracked.vco2;
        now.ve = tracked.ve;
        endTicks += tiTicks + teTicks;
        // Derived from the rounded ticks rather than from ttot, so the model's time can't drift
        // from the recorded clock.
        t = double(endTicks) / TicksPerSecond;
    }
    return breaths;
}
