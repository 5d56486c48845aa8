// The stabilisation's dose arithmetic and its heater and humidity hysteresis.
#include "documents/StabilDosing.h"

#include <gtest/gtest.h>

namespace {

TEST(StabilDosingTest, TheFirstFillingOfHalfOxygen)
{
    CStabilDosing dosing(CStabilDosing::Settings{50, 100, 1, 1, 50});
    EXPECT_NEAR(dosing.FillingAirTime(), 1896.3, 0.05);
    EXPECT_NEAR(dosing.FillingOxygenTime(), 1103.7, 0.05);
    const int seconds = dosing.FillingSeconds();
    EXPECT_EQ(seconds, 1896); // "31 min., 36 sec."
    EXPECT_EQ(seconds / 60, 31);
    EXPECT_EQ(seconds % 60, 36);
}

TEST(StabilDosingTest, DosesOfAVolumeMixToTheSetConcentration)
{
    CStabilDosing dosing(CStabilDosing::Settings{50, 100, 1, 1, 50});
    // 10 L at the set 50 %: air and oxygen together hold 5 L of oxygen.
    const double air = dosing.AirTime(1.0, 10);
    const double oxygen = dosing.OxygenTime(1.0, 10, air);
    EXPECT_NEAR(air / 60 * 0.209 + oxygen / 60 * 1.0, 5.0, 1e-9);
    // A bag measured too lean (a > 1) gets less air.
    EXPECT_LT(dosing.AirTime(1.1, 10), air);
}

TEST(StabilDosingTest, HeaterAndHumidityHysteresis)
{
    using C = CStabilClimate;
    const struct {
        double t, h;
        C::Lines lines;
        int actions;
    } cases[] = {
        {33.9, 50, {true, false, false}, C::HEATER_ON},   // 0.97 x 35 = 33.95
        {34.0, 50, {true, false, false}, C::NONE},
        {33.9, 50, {false, false, false}, C::NONE},       // nothing open
        {33.9, 50, {true, true, false}, C::NONE},         // already on
        {36.1, 50, {true, true, false}, C::HEATER_OFF},   // above 1.03 x 35 = 36.05
        {36.0, 50, {true, true, false}, C::NONE},
        {35, 60, {true, false, false}, C::DIVERT},        // at the set humidity
        {35, 59.9, {true, false, true}, C::NONE},
        {35, 58.1, {true, false, true}, C::RESTORE},      // below 0.97 x 60 = 58.2
        {33, 61, {true, false, false}, C::HEATER_ON | C::DIVERT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::Control(c.t, c.h, 35, 60, c.lines), c.actions) << c.t << " " << c.h;
}

} // namespace
