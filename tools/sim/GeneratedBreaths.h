// The breaths of a synthetic incremental exercise test (CBreathGenerator) as the simulated
// measuring unit's breath source, so that a simulated unit breathes like a patient on the
// ergometer: rest, warm-up, ramp and recovery, then the test over again.
#pragma once

#include "BreathGenerator.h"
#include "BreathSource.h"

class CGeneratedBreaths : public IBreathSource {
public:
    // Breath-to-breath noise of the test a person tries the system with.
    static constexpr double kDefaultNoise = 0.05;

    explicit CGeneratedBreaths(CBreathGenerator generator, bool repeat = true);
    // The default protocol and subject at room conditions, with the default noise drawn from 'seed'.
    static CBreathGenerator DefaultTest(std::uint32_t seed);

    bool Next(UnitBreath& breath) override;

    // The generated test, breath by breath.
    const std::vector<SimBreath>& Breaths() const { return m_breaths; }

    // What the unit reports of 'breath': its frame fields as the breath's record holds them, its
    // expiration from the start to the end stamp, and the time to 'next' breath's start (without a
    // next breath, its expiration).
    static UnitBreath FromBreath(const SimBreath& breath, const SimBreath* next);

private:
    std::vector<SimBreath> m_breaths;
    bool m_repeat;
    size_t m_next = 0;
};
