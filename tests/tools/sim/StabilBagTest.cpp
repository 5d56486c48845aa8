// The stabilisation bag: what its lines give it (oxygen, warm air, humidified air), what the
// patient takes out, and what its sensor reads, on a clock of the test's own.
#include "StabilBag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class StabilBagTest : public testing::Test {
protected:
    StabilBagTest()
    {
        m_settings.airFlow = 60; // 1 L/s
        m_settings.oxygenFlow = 60;
        m_settings.temperature = 20;
        m_settings.humidity = 40;
        m_settings.heatedAir = 40;
        m_settings.humidifiedAir = 90;
    }
    std::unique_ptr<CStabilBag> Bag()
    {
        auto bag = std::make_unique<CStabilBag>(m_settings, [this] { return m_now; });
        bag->SetConnected(true);
        return bag;
    }
    // Line 'line' on for 'seconds'.
    void Flow(CStabilBag& bag, int line, double seconds)
    {
        bag.OnLine(line, true);
        m_now += seconds;
        bag.OnLine(line, false);
    }

    CStabilBag::Settings m_settings;
    double m_now = 100;
};

} // namespace

TEST_F(StabilBagTest, TheLinesGiveTheirGasesAndTheMixtureIsTheirVolumeWeightedMean)
{
    const struct {
        const char* what;
        bool heater;
        std::vector<std::pair<int, double>> flows; // line, seconds
        double volume, oxygen, temperature, humidity;
    } cases[] = {
        {"empty: the room", false, {}, 0, 20.9, 20, 40},
        {"humidified air, cold", false, {{8, 2}}, 2, 20.9, 20, 90},
        {"diverted air, warm", true, {{9, 2}}, 2, 20.9, 40, 40},
        {"humidified and diverted", true, {{8, 1}, {9, 3}}, 4, 20.9, 40, 52.5},
        {"oxygen and air", false, {{10, 1}, {9, 1}}, 2, 60.45, 20, 40},
    };
    for (const auto& c : cases) {
        auto bag = Bag();
        bag->OnLine(11, c.heater);
        for (const auto& [line, seconds] : c.flows)
            Flow(*bag, line, seconds);
        EXPECT_NEAR(bag->Volume(), c.volume, 1e-9) << c.what;
        EXPECT_NEAR(bag->Oxygen(), c.oxygen, 1e-9) << c.what;
        EXPECT_NEAR(bag->Temperature(), c.temperature, 1e-9) << c.what;
        EXPECT_NEAR(bag->Humidity(), c.humidity, 1e-9) << c.what;
    }
}

TEST_F(StabilBagTest, BreathingTakesTheMixtureAndTheBagCoolsTowardsTheRoom)
{
    m_settings.coolingSeconds = 10;
    auto bag = Bag();
    bag->OnLine(11, true);
    Flow(*bag, 8, 4);
    bag->Breathe(1);
    EXPECT_NEAR(bag->Volume(), 3, 1e-9);
    EXPECT_NEAR(bag->Humidity(), 90, 1e-9) << "breathing keeps the mixture as it is";
    m_now += 10;
    EXPECT_NEAR(bag->Temperature(), 20 + 20 * std::exp(-1.0), 1e-9);
    // The sensor: temperature in half degrees, humidity in whole percent.
    const CStabilSensorDevice::Readings readings = bag->Readings();
    EXPECT_EQ(readings.temperature, std::lround((20 + 20 * std::exp(-1.0)) * 2));
    EXPECT_EQ(readings.humidity, 90);
    // Off the device it reads the room.
    bag->SetConnected(false);
    EXPECT_EQ(bag->Readings().temperature, 40);
    EXPECT_EQ(bag->Readings().humidity, 40);
}
