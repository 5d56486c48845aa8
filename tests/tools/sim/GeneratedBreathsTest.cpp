// The simulated measuring unit breathing a generated exercise test, on real pseudo-terminals: in
// virtual time through the harness, and as the program a person starts.
#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"
#include "SimCatalog.h"
#include "SimClient.h"
#include "SimHost.h"

#include "../../app/measure/unit/UnitCommands.h"
#include "core/Registry.h"
#include "devices/CommPortTable.h"

#include <gtest/gtest.h>

namespace {

// Predicts the unit's frames by running a second generator with the same seed, then compares them
// byte by byte with what arrives on the line. GeneratedLine starts the unit and cuts the received
// bytes into frames, and ExpectFrameOf checks one frame against one breath, with its times shifted
// to the unit's own clock. The last test launches the real program instead, so it uses short
// frames and real time, and checks the port mapping in the registry as well.
constexpr size_t kLong = 16;

// Clock time as a single count of 1/255 s, so that times can be subtracted. 0:01:02 and 51 ticks
// is 62 x 255 + 51 = 15861.
std::int64_t Ticks(const SimClockTime& t)
{
    return ((std::int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 255 + t.ticks;
}

// A whole test in about a minute: a few breaths in each phase.
CBreathGenerator ShortTest(std::uint32_t seed)
{
    // The phases add up to 10 + 10 + 25 + 10 = 55 s. The steep ramp adds 250 W in its 25 s, so the
    // values change visibly even over few breaths.
    SimExerciseProtocol protocol;
    protocol.restSeconds = 10;
    protocol.warmUpSeconds = 10;
    protocol.warmUpLoad = 50;
    protocol.rampWattsPerMinute = 600;
    protocol.rampSeconds = 25;
    protocol.recoverySeconds = 10;
    return CBreathGenerator(protocol, SimSubject{}, SimAmbient{}, 0.05, seed);
}

// A program's side of a unit in virtual time: starts the unit with 16-byte frames and collects
// the breath frames that the next 'ms' bring.
class GeneratedLine {
public:
    explicit GeneratedLine(std::unique_ptr<ISimDevice> unit) : m_host(std::move(unit), SimTime::Virtual)
    {
        // The host has to run before the client opens its line.
        m_host.Start();
        m_client = std::make_unique<Client>(m_host.SlavePath());
        m_client->Send({UNIT_CMD_START_CABLE_LONG});
        // Bytes cross the pseudo-terminal in real time while the unit lives in virtual time.
        // Without this wait the clock could move on before the command has arrived, and the reply
        // would be missing.
        EXPECT_TRUE(m_host.Log().WaitReceived(1, kBound));
        m_host.Advance(10);
        Bytes reply = m_client->Receive(kLong);
        EXPECT_EQ(kLong, reply.size());
        EXPECT_EQ(UNIT_CMD_START_CABLE_LONG, reply.back());
    }
    ~GeneratedLine() { m_host.Stop(); }

    std::vector<Bytes> Breaths(std::int64_t ms, size_t count)
    {
        m_host.Advance(ms);
        Bytes all = m_client->Receive(count * kLong);
        EXPECT_EQ(count * kLong, all.size());
        // Receive takes only the bytes asked for, so a surplus frame would show up here.
        EXPECT_TRUE(m_client->Pending().empty()) << "more frames than breaths";
        std::vector<Bytes> frames;
        // An incomplete frame at the end is dropped. Callers therefore check the number of frames
        // before they index them.
        for (size_t at = 0; at + kLong <= all.size(); at += kLong)
            frames.emplace_back(all.begin() + long(at), all.begin() + long(at + kLong));
        return frames;
    }

private:
    CSimHost m_host;
    std::unique_ptr<Client> m_client;
};

// The frame fields of 'frame' against 'breath', stamps relative to the unit's start at 'origin'.
void ExpectFrameOf(const SimBreath& breath, std::int64_t origin, const Bytes& frame, size_t index)
{
    SCOPED_TRACE("breath " + std::to_string(index));
    ASSERT_EQ(kLong, frame.size());
    // The volume comes low byte first: 0x50, 0x01 is 0x150 = 336.
    EXPECT_EQ(breath.volumeCounts, frame[1] | frame[2] << 8);
    EXPECT_EQ(breath.heartRate, frame[3]);
    EXPECT_EQ(breath.o2Drop, frame[4]);
    EXPECT_EQ(breath.co2, frame[5]);
    EXPECT_EQ(breath.endTidalCO2, frame[7]);
    // The unit's clock starts at zero with its first breath, while the generator's times run from
    // the start of the test. Subtracting the origin brings both onto one scale.
    const SimClockTime start = SimClockTime::FromTicks(Ticks(breath.start) - origin);
    const SimClockTime end = SimClockTime::FromTicks(Ticks(breath.end) - origin);
    // Bytes 8 to 14 hold the start with its hour, then the end without one.
    EXPECT_EQ((Bytes{std::uint8_t(start.hour), std::uint8_t(start.minute), std::uint8_t(start.second),
                     std::uint8_t(start.ticks), std::uint8_t(end.minute), std::uint8_t(end.second),
                     std::uint8_t(end.ticks)}),
              Bytes(frame.begin() + 8, frame.begin() + 15));
    EXPECT_EQ(UNIT_CMD_START_CABLE_LONG, frame[15]);
}

TEST(GeneratedBreaths, UnitStreamsEveryBreathOfTheTestWithItsTimingThenStartsOver)
{
    const std::vector<SimBreath> expected = ShortTest(5).Generate();
    ASSERT_GT(expected.size(), 8u);
    ASSERT_EQ(SimExercisePhase::Recovery, expected.back().phase);
    // With the same values throughout, frames sent in the wrong order could pass unnoticed.
    ASSERT_NE(expected.front().heartRate, expected[expected.size() / 2].heartRate) << "a test that changes";

    GeneratedLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortTest(5))));
    // Each frame goes at the start of the next breath; the last one's at its end.
    const std::int64_t origin = Ticks(expected.front().start);
    const std::int64_t lastEnd = Ticks(expected.back().end) - origin;
    // Ticks become milliseconds, 510 ticks being 2000 ms. The extra 500 ms make up for the
    // rounding down and let the last frame out, but must end before the repeated test sends its
    // first frame, which Breaths would report as a surplus.
    std::vector<Bytes> frames = line.Breaths(lastEnd * 1000 / 255 + 500, expected.size());
    ASSERT_EQ(expected.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        ExpectFrameOf(expected[i], origin, frames[i], i);

    // Over again from rest, on the unit's running clock.
    const std::int64_t firstAgain = Ticks(expected[1].start) - origin;
    // The first breath's frame goes out when the second breath starts, so waiting for that offset
    // is enough. The slack of the previous wait is already on the clock.
    std::vector<Bytes> again = line.Breaths(firstAgain * 1000 / 255, 1);
    ASSERT_EQ(1u, again.size());
    // The second round begins where the first one ended. Taking lastEnd off the origin adds it to
    // both expected stamps, so this breath must start at lastEnd and not at zero.
    ExpectFrameOf(expected.front(), origin - lastEnd, again[0], 0);
}

TEST(GeneratedBreaths, OneSeedGivesOneTestAndAnotherSeedAnother)
{
    auto run = [](const std::string& breaths) {
        SimOptions options;
        EXPECT_TRUE(SimCatalog::ParseBreaths(breaths, options));
        std::string error;
        auto unit = SimCatalog::Make("measuring-unit", options, error);
        EXPECT_TRUE(unit) << error;
        GeneratedLine line(std::move(unit));
        // The 30 s must bring exactly five breaths for each seed used here, as Breaths fails on a
        // sixth.
        return line.Breaths(30000, 5);
    };
    const std::vector<Bytes> first = run("generated:7");
    ASSERT_EQ(5u, first.size());
    EXPECT_EQ(first, run("generated:7"));
    EXPECT_NE(first, run("generated:8"));
    // The catalog's test is the default one of that seed.
    const std::vector<SimBreath> expected = CGeneratedBreaths::DefaultTest(7).Generate();
    // Comparing with the generator also rules out a catalog that is repeatable but ignores the
    // rest of the default test.
    for (size_t i = 0; i < first.size(); ++i)
        ExpectFrameOf(expected[i], Ticks(expected.front().start), first[i], i);
}

TEST(GeneratedBreaths, BreathsOption)
{
    struct Case {
        const char* text;
        bool valid;
        SimOptions::Breaths breaths;
        std::uint32_t seed;
    };
    // The seeds go up to the edge of 32 bits: 4294967295 is the largest that fits, and one more
    // must be refused rather than wrap to 0.
    const Case cases[] = {
        {"recorded", true, SimOptions::Breaths::Recorded, 1},
        {"generated", true, SimOptions::Breaths::Generated, 1},
        {"generated:42", true, SimOptions::Breaths::Generated, 42},
        {"generated:0", true, SimOptions::Breaths::Generated, 0},
        {"generated:4294967295", true, SimOptions::Breaths::Generated, 4294967295u},
        {"generated:4294967296", false, {}, 0},
        {"generated:99999999999", false, {}, 0},
        {"generated:", false, {}, 0},
        {"generated:-1", false, {}, 0},
        {"generated:1x", false, {}, 0},
        {"generated7", false, {}, 0},
        {"generate", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        SimOptions options;
        // A value that no case expects shows that plain "generated" really sets seed 1 and does
        // not just leave the old one.
        options.seed = 99;
        EXPECT_EQ(c.valid, SimCatalog::ParseBreaths(c.text, options)) << c.text;
        if (c.valid) {
            EXPECT_EQ(c.breaths, options.breaths) << c.text;
            // For recorded breaths the seed is not compared.
            if (c.breaths == SimOptions::Breaths::Generated)
                EXPECT_EQ(c.seed, options.seed) << c.text;
        }
    }
    // Recorded frames do not go with generated breaths.
    SimOptions options;
    // Parsing accepts the option by itself. The conflict with the frames is found only when the
    // unit is made.
    ASSERT_TRUE(SimCatalog::ParseBreaths("generated", options));
    options.frames = "01 50 01 46 1E 28 00 00 00 00 00 03 00 21\n";
    std::string error;
    EXPECT_FALSE(SimCatalog::Make("measuring-unit", options, error));
    EXPECT_FALSE(error.empty());
}

std::optional<std::string> PortMapping(const char* port)
{
    return StoredString(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, port);
}

// The program a person starts: maps the port to its unit, breathes the default generated test
// there, and puts the mapping back when terminated.
TEST(UnitSimProgram, MapsThePortBreathesTheGeneratedTestAndRestoresTheMapping)
{
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &key, nullptr));
        const std::string before = "/dev/ttyS6";
        // The size of a REG_SZ value includes the closing zero, here 10 + 1 bytes. A mapping has
        // to exist beforehand, or the end of the test could not tell restoring from deleting.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "COM7", 0, REG_SZ, reinterpret_cast<const BYTE*>(before.c_str()),
                                               DWORD(before.size() + 1)));
        RegCloseKey(key);
        // Closed before the program starts, as it is a separate process working on the same
        // settings.
        Registry::Close();
    }

    RunnerProcess program({VAMBER_UNIT_SIM, "--com", "7", "--breaths", "generated:3"});
    ASSERT_TRUE(program.IsRunning());
    const std::string line = program.ReadLine();
    const size_t open = line.find("(/dev/pts/");
    // If the opening text is missing, this search starts at npos and finds nothing either, so the
    // one check on close covers both.
    const size_t close = line.find(')', open);
    ASSERT_EQ(0u, line.rfind("measuring unit on COM7 ", 0)) << line;
    ASSERT_NE(std::string::npos, close) << line;
    // Leaves out both brackets: in "(/dev/pts/4)" they are 11 characters apart, and 11 - 1 = 10
    // are taken.
    const std::string path = line.substr(open + 1, close - open - 1);
    EXPECT_EQ(path, PortMapping("COM7"));

    {
        Client vamber(path);
        ASSERT_TRUE(vamber.IsOpen());
        // The plain cable start gives 14-byte frames with the kind in byte 13, unlike the 16-byte
        // ones used above.
        vamber.Send({UNIT_CMD_START_CABLE});
        Bytes reply = vamber.Receive(14);
        ASSERT_EQ(14u, reply.size());
        EXPECT_EQ(UNIT_CMD_START_CABLE, reply[13]);
        // The first breath of the default test of seed 3 (the unit's clock is real here).
        const SimBreath first = CGeneratedBreaths::DefaultTest(3).Generate().front();
        Bytes breath = vamber.Receive(14);
        ASSERT_EQ(14u, breath.size());
        // Compares only bytes 1 to 5, with the volume split by the casts into low and high byte.
        // The stamps are left out.
        EXPECT_EQ((Bytes{std::uint8_t(first.volumeCounts), std::uint8_t(first.volumeCounts >> 8),
                         std::uint8_t(first.heartRate), std::uint8_t(first.o2Drop), std::uint8_t(first.co2)}),
                  Bytes(breath.begin() + 1, breath.begin() + 6));
    }

    // Status 0 means the program handled the request to end and exited by itself, which it must do
    // to put the mapping back.
    EXPECT_EQ(0, program.Terminate());
    EXPECT_EQ(std::optional<std::string>("/dev/ttyS6"), PortMapping("COM7"));
}

} // namespace
