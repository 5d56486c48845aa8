/*
 * Runs the breath generator directly, with no device or clock in between, and compares its breaths
 * with the protocol and the model behind them. The noise argument is 0.1 where the seed has to
 * matter and 0 where exact model values are expected. Apart from one explicit ambient, the
 * defaults of protocol, subject and ambient are used, so changing those defaults can shift the
 * expected numbers.
 */
#include "BreathGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

TEST(BreathGeneratorTest, DeterministicFromTheSeed)
{
    const auto run = [](std::uint32_t seed) {
        return CBreathGenerator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{}, 0.1, seed).Generate();
    };
    const std::vector<SimBreath> a = run(5), b = run(5), c = run(6);
    ASSERT_EQ(a.size(), b.size());
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].volumeCounts, b[i].volumeCounts);
        EXPECT_EQ(a[i].o2Drop, b[i].o2Drop);
        // Another seed may give another number of breaths, hence the bound on c. One differing
        // volume is enough.
        differs = differs || (i < c.size() && a[i].volumeCounts != c[i].volumeCounts);
    }
    EXPECT_TRUE(differs) << "another seed, other noise";
}

TEST(BreathGeneratorTest, PhasesLoadsAndTimes)
{
    CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, SimAmbient{}, 0.0, 1);
    const std::vector<SimBreath> breaths = generator.Generate();
    EXPECT_EQ(generator.LoadAt(100), 0);
    EXPECT_EQ(generator.LoadAt(200), 25);
    // The ramp begins at 360 s from the warm-up's 25 W and gains 25 W a minute: two minutes in, 25
    // + 2 x 25 = 75. The inverse below agrees: (150 - 25) / 25 = 5 minutes, or 300 s.
    EXPECT_EQ(generator.LoadAt(360 + 120), 75);
    EXPECT_EQ(generator.LoadAt(1000), 0);
    EXPECT_EQ(generator.RampTimeOfLoad(150), 360 + 300);
    EXPECT_EQ(generator.PhaseDurations(), (std::vector<std::uint32_t>{180, 180, 600, 180}));
    ASSERT_GT(breaths.size(), 300u);
    for (size_t i = 1; i < breaths.size(); ++i) {
        EXPECT_GT(breaths[i].start.Seconds(), breaths[i - 1].end.Seconds());
        EXPECT_GT(breaths[i].end.Seconds(), breaths[i].start.Seconds());
    }
    double record[SimBreath::RecordSize];
    breaths[100].ToRecord(record);
    EXPECT_EQ(record[1] + 256 * record[2], breaths[100].volumeCounts);
    // The last field counts 1/255 s. The record holds doubles, so the division keeps the fraction.
    EXPECT_EQ(record[6] * 3600 + record[7] * 60 + record[8] + record[9] / 255, breaths[100].start.Seconds());
}

// The quantised values carry the model: ventilation at rest from the volumes and times, and the
// threshold as the bend of CO2 output against O2 uptake in the model.
TEST(BreathGeneratorTest, QuantisedBreathsKeepTheModel)
{
    SimAmbient ambient{760, 22};
    CBreathGenerator generator(SimExerciseProtocol{}, SimSubject{}, ambient, 0.0, 1);
    const std::vector<SimBreath> breaths = generator.Generate();
    double litres = 0;
    double first = -1, last = 0;
    for (size_t i = 1; i < breaths.size() && breaths[i].end.Seconds() < 170; ++i) {
        if (breaths[i].start.Seconds() < 60)
            continue;
        // Time is counted from the end of the breath before the first one measured, so that the
        // pause before its start belongs to the period. Starting at its own start would make the
        // ventilation too high.
        if (first < 0)
            first = breaths[i - 1].end.Seconds();
        litres += breaths[i].volumeCounts / 102.4;
        last = breaths[i].end.Seconds();
    }
    const double ve = litres * CBreathGenerator::SensorFactor(22, 760) * 60 / (last - first);
    EXPECT_NEAR(ve, generator.SteadyState(0).ve, generator.SteadyState(0).ve * 0.01);

    const SimSubject subject;
    const SimGasExchange below = generator.SteadyState(subject.vtLoad - 50);
    const SimGasExchange at = generator.SteadyState(subject.vtLoad);
    const SimGasExchange above = generator.SteadyState(subject.vtLoad + 50);
    // Steady states 50 W either side of the threshold give one slope each. The model is straight
    // on both sides, so the tolerance only has to cover rounding.
    EXPECT_NEAR((at.vco2 - below.vco2) / (at.vo2 - below.vo2), subject.restingRER, 1e-12);
    EXPECT_NEAR((above.vco2 - at.vco2) / (above.vo2 - at.vo2), subject.restingRER + subject.vSlopeExcess, 1e-12);
    EXPECT_NEAR(CBreathGenerator::StpdFactor(760), 713.0 / 760 * 273.15 / 310.15, 1e-15);
}
