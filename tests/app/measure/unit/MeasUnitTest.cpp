/*
 * Tests CMeasUnit in three ways. Phase detection gets flow and volume written straight into the
 * unit's values, one sample per step, with the state carried from step to step. The hex helpers
 * are called on their own. The reads run against a simulated card whose channels, counter and
 * stalls the test controls, so that signs, intervals, repeats and time-outs come out as exact
 * numbers.
 */
#include "measure/unit/MeasUnit.h"

#include "../MeasFixtures.h"

#include "core/Clock.h"

namespace {

// Channels as the measurement system gives them to unit 0.
constexpr int kFlow = 1, kPhaseVolume = 2, kVolume = 3;

// One sample and the state expected after it. Phase is -1 for expiration, 1 for inspiration and 0
// before either is found. Direction is -1 for positive flow, 1 for negative and 0 inside the flow
// band. A row builds on the rows before it, so rows cannot be reordered or removed singly.
struct PhaseStep {
    double flow, volume;
    int phase, direction;
    double flowAfter, phaseVolume, turningPoint, extreme;
};

class DetectPhaseTest : public testing::Test {
protected:
    DetectPhaseTest()
    {
        u.SetFlowChannel(kFlow);
        u.SetVolumeChannel(kVolume);
        u.SetPhaseVolumeChannel(kPhaseVolume);
        u.SetFlowThreshold(0.015);
        u.SetVolumeThreshold(0.05);
    }

    // Only flow and volume are fed in; the phase volume is what DetectPhase writes into its own
    // channel.
    void Run(const std::vector<PhaseStep>& steps)
    {
        int n = 0;
        for (const PhaseStep& s : steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            // Flow has to be set at every step because DetectPhase writes 0 into the channel when
            // it lies within the band.
            u.GetValues()[kFlow] = s.flow;
            u.GetValues()[kVolume] = s.volume;
            u.DetectPhase();
            EXPECT_EQ(u.GetPhase(), s.phase);
            EXPECT_EQ(u.GetFlowDirection(), s.direction);
            EXPECT_DOUBLE_EQ(u.GetValue(kFlow), s.flowAfter);
            EXPECT_NEAR(u.GetValue(kPhaseVolume), s.phaseVolume, 1e-12);
            EXPECT_NEAR(u.GetTurningPointVolume(), s.turningPoint, 1e-12);
            EXPECT_NEAR(u.GetPhaseVolumeExtreme(), s.extreme, 1e-12);
        }
    }

    // Members are built in this order, so the app exists before the unit and outlives it.
    CVamberApp app;
    CMeasUnit u{0};
};

TEST_F(DetectPhaseTest, VolumeSwingsBeyondTheThresholdTurnThePhase)
{
    app.m_nValveSystem = 0;
    // The volume is compared with the last turning point. From 0.5 to 0.47 is 0.03, below the
    // threshold of 0.05, and the phase stays. From 0.5 to 0.44 is 0.06: the phase turns, the phase
    // volume is 0.44 - 0.5 = -0.06, and 0.44 is the new turning point.
    Run({
        // flow   volume  phase dir  flow   phaseV  turn   extreme
        {0.5, 0.03, 0, -1, 0.5, 0.0, 0.0, 0.0},      // rising, not yet the threshold
        {0.5, 0.06, -1, -1, 0.5, 0.06, 0.06, 0.0},   // expiration: phase volume from the turn
        {0.4, 0.5, -1, -1, 0.4, 0.06, 0.5, 0.06},    // turning point and extreme follow
        {0.01, 0.5, -1, 0, 0.0, 0.06, 0.5, 0.06},    // inside the flow band: zeroed, phase kept
        {-0.3, 0.47, -1, 1, -0.3, 0.06, 0.5, 0.06},  // falling less than the threshold
        {-0.3, 0.44, 1, 1, -0.3, -0.06, 0.44, 0.06}, // inspiration
        {-0.3, 0.1, 1, 1, -0.3, -0.06, 0.1, -0.06},  // extreme follows the negative phase volume
        {0.2, 0.2, -1, -1, 0.2, 0.1, 0.2, -0.06},    // expiration again
    });
    EXPECT_DOUBLE_EQ(u.GetMaxFlow(), 0.5);
    EXPECT_DOUBLE_EQ(u.GetMinFlow(), -0.3);
    EXPECT_TRUE(u.IsExpiration());
    EXPECT_FALSE(u.IsInspiration());
}

TEST_F(DetectPhaseTest, WithValvesTheVolumeItselfIsComparedWithTheThreshold)
{
    app.m_nValveSystem = 1;
    // Expiration needs a rising volume above 0.05, so 0.04 does not turn the phase and 0.08 does.
    // Inspiration comes when the volume has dropped below the threshold; its phase volume is 0.0 -
    // 0.3 = -0.3, taken from the last turning point.
    Run({
        {0.5, 0.03, 0, -1, 0.5, 0.0, 0.0, 0.0},
        {0.5, 0.06, -1, -1, 0.5, 0.06, 0.06, 0.0},
        {0.5, 0.3, -1, -1, 0.5, 0.06, 0.3, 0.0},   // the extreme is not tracked
        {-0.5, 0.0, 1, 1, -0.5, -0.3, 0.0, 0.0},   // the valve restarted the volume
        {0.5, 0.04, 1, -1, 0.5, -0.3, 0.0, 0.0},
        {0.5, 0.08, -1, -1, 0.5, 0.08, 0.08, 0.0},
        {0.0, 0.08, -1, 0, 0.0, 0.08, 0.08, 0.0},  // no step counts as falling, above the threshold
    });
}

TEST_F(DetectPhaseTest, ResetVolumeClearsTheVolumesAndUnsetChannelsAreLeftAlone)
{
    // The two steps leave volume, phase volume, turning point and extreme all different from 0, so
    // the zeros below can only come from ResetVolume.
    Run({{0.5, 0.06, -1, -1, 0.5, 0.06, 0.06, 0.0}, {0.5, 0.3, -1, -1, 0.5, 0.06, 0.3, 0.06}});
    u.ResetVolume();
    EXPECT_EQ(u.GetValue(kVolume), 0.0);
    EXPECT_EQ(u.GetValue(kPhaseVolume), 0.0);
    EXPECT_EQ(u.GetTurningPointVolume(), 0.0);
    EXPECT_EQ(u.GetPhaseVolumeExtreme(), 0.0);
    EXPECT_EQ(u.GetValue(kFlow), 0.5);

    CMeasUnit bare(0);
    // 0.001 lies inside the 0.015 band and would be zeroed on the fixture's unit.
    bare.GetValues()[1] = 0.001;
    bare.DetectPhase(); // no channels set: nothing to detect on
    EXPECT_EQ(bare.GetValue(1), 0.001);
    EXPECT_EQ(bare.GetPhase(), 0);
}

// The characters next to the digit ranges are tried, and 0xB9, which is '9' with the top bit set.
// Anything that is no digit gives 0, the same as '0', so this function alone cannot tell a bad
// character.
TEST(MeasUnitTest, HexDigits)
{
    const std::pair<int, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                         {'G', 0}, {'g', 0}, {' ', 0}, {'/', 0}, {':', 0}, {0xB9, 0}};
    for (auto [c, value] : cases)
        EXPECT_EQ(CMeasUnit::HexDigitValue(c), value) << c;
}

TEST(MeasUnitTest, AHexNumberWithAnythingButDigitsIsNone)
{
    // Four digits reach at most 65535, so -1 cannot be mistaken for a number. The literal with
    // \xB9 is split because the escape would otherwise take in the digits after it.
    const std::pair<const char*, int> cases[] = {{"01c0", 0x1C0}, {"FFFF", 0xFFFF}, {"0G10", -1}, {"01 0", -1},
                                                 {"-100", -1}, {"\xB9" "100", -1}};
    for (auto [digits, value] : cases)
        EXPECT_EQ(CMeasUnit::HexNumber(reinterpret_cast<const BYTE*>(digits), 4), value) << digits;
}

using CardUnitTest = MeasCardTest;

TEST_F(CardUnitTest, ReadTimedPrimesThenGivesTheIntervalOfEachNewSample)
{
    // Time moves only through Advance, which makes the intervals exact.
    VirtualClock clock;
    unit.SetFlows({1.0, -2.5});
    CMeasUnit u(0);
    ASSERT_TRUE(u.ReadTimed());
    EXPECT_EQ(u.GetPort().value[0], 0) << "the first sample only primes the timing";
    EXPECT_EQ(u.GetPort().value[1], 102); // 1.0 L/s
    clock.Advance(20);
    ASSERT_TRUE(u.ReadTimed());
    EXPECT_EQ(u.GetPort().value[0], 20);
    // Both flows fit 102.4 counts per L/s: 1.0 gives 102 and 2.5 gives 256.
    EXPECT_EQ(u.GetPort().value[1], -256); // sign and magnitude made signed
    EXPECT_EQ(u.GetLastInterval(), 20);

    // The unit repeats its sample twice: the third read brings the new one.
    unit.HoldCounter(2);
    clock.Advance(7);
    ASSERT_TRUE(u.ReadTimed());
    EXPECT_EQ(u.GetPort().value[0], 7);

    // A sample that never moves on is a failed read.
    unit.HoldCounter(4);
    EXPECT_FALSE(u.ReadTimed());

    u.Reset();
    EXPECT_EQ(u.GetPort().value[1], 0);
    EXPECT_TRUE(u.ReadTimed());
    EXPECT_EQ(u.GetPort().value[0], 0) << "after Reset the timing is primed again";
}

TEST_F(CardUnitTest, ReadPortFailsWhenTheCardDoesNotAnswer)
{
    // The card stalls at the very first piece, so neither read gets any data.
    card.StallAt(0, false);
    CMeasUnit u(0);
    EXPECT_FALSE(u.ReadPort());
    EXPECT_FALSE(u.ReadTimed());
}

TEST_F(CardUnitTest, ReadFrameTakesNineWordsFromTheRegisters)
{
    card.OnReadingStart(nullptr);
    card.SetChannels({0x1234, 0x8005, 0x0005, 0x7FFF, 0x0FFF, 0x0800, 0x07FF, 0x0123, 0xABCD});
    CMeasUnit u(0);
    SHORT words[CMeasUnit::kFrameWords];
    ASSERT_EQ(u.ReadFrame(words), 0);
    // Word 1 is sign and magnitude: 0x8005 is -5. Words 4 to 6 are 12-bit two's complement: 0x0FFF
    // is -1, 0x0800 is -2048 and 0x07FF stays 2047. The last two pass through unchanged, so 0xABCD
    // is negative as a SHORT.
    const SHORT expected[] = {0x1234, -5, 5, 0x7FFF, -1, -2048, 0x07FF, 0x0123, SHORT(0xABCD)};
    for (int i = 0; i < CMeasUnit::kFrameWords; ++i)
        EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

TEST_F(CardUnitTest, ReadFrameGivesTheStepThatTimedOutAndZeroes)
{
    struct Case {
        size_t piece;
        bool afterAcknowledge;
        // A word travels in two pieces. Codes 1 and 2 belong to its first piece, before and after
        // the acknowledge, 3 and 4 to its second. The code does not name the word: piece 11 is the
        // second half of word 5 and gives 4.
        int error;
    } cases[] = {{0, false, 1}, {0, true, 2}, {1, false, 3}, {5 * 2 + 1, true, 4}};
    card.OnReadingStart(nullptr);
    for (const Case& c : cases) {
        card.SetChannels({1, 2, 3, 4, 5, 6, 7, 8, 9});
        card.StallAt(c.piece, c.afterAcknowledge);
        CMeasUnit u(0);
        SHORT words[CMeasUnit::kFrameWords];
        // The pattern proves that ReadFrame itself writes the zeros, including over the five words
        // already complete when piece 11 stalls.
        for (SHORT& w : words)
            w = 0x5A5A;
        EXPECT_EQ(u.ReadFrame(words), c.error) << "piece " << c.piece;
        for (SHORT w : words)
            EXPECT_EQ(w, 0);
    }
}

} // namespace
