// The synthetic long test of the benchmarks: rest 5 min, warm-up 5 min, a 40-minute ramp and
// 10 minutes of recovery, at about 50 breaths a minute: some 3,000 breaths.
#pragma once

#include "BreathGenerator.h"

#include <vector>

inline SimExerciseProtocol LongTestProtocol()
{
    SimExerciseProtocol protocol;
    protocol.restSeconds = 300;
    protocol.warmUpSeconds = 300;
    protocol.rampSeconds = 2400;
    protocol.rampWattsPerMinute = 7;
    protocol.recoverySeconds = 600;
    return protocol;
}

inline CBreathGenerator LongTestGenerator()
{
    const SimExerciseProtocol protocol = LongTestProtocol();
    SimSubject subject;
    subject.restingFrequency = 45;
    return CBreathGenerator(protocol, subject, SimAmbient{}, 0.05, 11);
}

inline std::vector<SimBreath> LongTest()
{
    return LongTestGenerator().Generate();
}
