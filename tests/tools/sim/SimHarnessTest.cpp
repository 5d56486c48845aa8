/*
 * Drives simulated serial devices through a pseudo-terminal, as a real program would. In most
 * tests a device is handed to a CSimHost, the host is started, and a Client opens its slave path
 * to send commands and read replies, while the host's log shows what crossed the line. With
 * SimTime::Virtual the clock moves by Advance, so a test first waits on the log until the command
 * or first piece has gone through, and only then advances. The last test runs the simulator
 * program as a separate process instead.
 */
#include "EchoChecksumDevice.h"
#include "ScriptedDevice.h"
#include "SimCatalog.h"
#include "SimHost.h"
#include "SimClient.h"
#include "StreamingDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {


// Three kinds of command: a fixed payload, a command with four parameter bytes that is only
// echoed, and one whose payload is computed from its single parameter. The tests below count bytes
// against these lengths, so changing one shifts their expected totals.
std::unique_ptr<CEchoChecksumDevice> MeasuringUnit()
{
    auto device = std::make_unique<CEchoChecksumDevice>();
    device->AddCommand(0x39, {0x01, 0x02, 0xFF});          // 01 02 FF sum 02 echo 39
    device->AddCommand({0x38, 4, nullptr, false, 0});        // relay switch: echo only
    device->AddCommand({0x3A, 1, [](const Bytes& p) { return Bytes{p[0], p[0]}; }, true, 0});
    return device;
}

TEST(EchoChecksumDevice, FramesPayloadChecksumAndEcho)
{
    EXPECT_EQ(CEchoChecksumDevice::Frame(0x39, {0x01, 0x02, 0xFF}, true), (Bytes{0x01, 0x02, 0xFF, 0x02, 0x39}));
    EXPECT_EQ(CEchoChecksumDevice::Frame(0x38, {}, false), Bytes{0x38});
    const Bytes packet{0x38, 0xFF, 0x05};
    // The sum keeps only the low byte: 38 + FF + 05 is 13C, so 3C.
    EXPECT_EQ(CEchoChecksumDevice::Sum(packet.data(), packet.size()), 0x3C);
}

TEST(EchoChecksumDevice, AnswersCommandsAndIgnoresUnknownBytes)
{
    CSimHost sim(MeasuringUnit());
    sim.Start();
    Client program(sim.SlavePath());
    ASSERT_TRUE(program.IsOpen());
    // The host now owns the device, so the test reaches its counters through a reference that is
    // valid only while sim lives.
    auto& device = static_cast<CEchoChecksumDevice&>(sim.Device());

    program.Send({0x39});
    EXPECT_EQ(program.Receive(5), (Bytes{0x01, 0x02, 0xFF, 0x02, 0x39}));
    // A relay switched on over its own port: 38 FF 03 01 3B, acknowledged by 38.
    program.Send({0x38, 0xFF, 0x03, 0x01, 0x3B});
    EXPECT_EQ(program.Receive(1), Bytes{0x38});
    // Parameters split over two writes still make one command.
    program.Send({0x3A});
    program.Send({0x07});
    EXPECT_EQ(program.Receive(4), (Bytes{0x07, 0x07, 0x0E, 0x3A}));

    program.Send({0x77, 0x78});
    // Ten bytes so far: 1 for 39, 5 for the relay, 2 for 3A 07 and these 2. The reply read next
    // starts directly with 01, which shows that the unknown bytes drew no answer.
    ASSERT_TRUE(sim.Log().WaitReceived(10, kBound));
    program.Send({0x39});
    EXPECT_EQ(program.Receive(5), (Bytes{0x01, 0x02, 0xFF, 0x02, 0x39}));
    EXPECT_EQ(device.UnknownBytes(), 2u);
    EXPECT_EQ(sim.Log().Received(), (Bytes{0x39, 0x38, 0xFF, 0x03, 0x01, 0x3B, 0x3A, 0x07, 0x77, 0x78, 0x39}));
}

// Each fault is injected before the first command, and a second command must then get the plain
// frame. Corrupt XORs one byte of the finished frame: FF with 01 gives FE while the sum stays 02,
// so the checksum no longer matches.
TEST(EchoChecksumDevice, FaultsActOnTheNextReplyOnly)
{
    const Bytes frame{0x01, 0x02, 0xFF, 0x02, 0x39};
    struct Case {
        const char* what;
        SimFault fault;
        Bytes expect;
    } cases[] = {
        {"silence", SimFault::Silence(), {}},
        {"corrupt byte 2", SimFault::Corrupt(2, 0x01), {0x01, 0x02, 0xFE, 0x02, 0x39}},
        {"corrupt past the end hits the last byte", SimFault::Corrupt(99, 0xFF), {0x01, 0x02, 0xFF, 0x02, 0xC6}},
        {"stray bytes", SimFault::Stray({0xAA, 0x55}), {0xAA, 0x55, 0x01, 0x02, 0xFF, 0x02, 0x39}},
        {"split", SimFault::Split(3, 100), frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSimHost sim(MeasuringUnit(), SimTime::Virtual);
        sim.Start();
        Client program(sim.SlavePath());
        sim.InjectFault(c.fault);
        program.Send({0x39});
        // The delay of a split starts with the command. If the clock moved before 39 arrived, the
        // last two bytes would still be waiting after the advance.
        ASSERT_TRUE(sim.Log().WaitReceived(1, kBound));
        sim.Advance(100);
        // For silence this is the real check, because Receive(0) below returns at once without
        // looking at the line.
        EXPECT_EQ(sim.Log().Sent(), c.expect);
        EXPECT_EQ(program.Receive(c.expect.size()), c.expect);

        program.Send({0x39});
        ASSERT_TRUE(sim.Log().WaitReceived(2, kBound));
        sim.Advance(0);
        EXPECT_EQ(program.Receive(5), frame);
        EXPECT_EQ(sim.Log().SentTotal(), c.expect.size() + frame.size());
    }
}

TEST(EchoChecksumDevice, SplitFaultSendsTheFrameInTwoWrites)
{
    CSimHost sim(MeasuringUnit(), SimTime::Virtual);
    sim.Start();
    Client program(sim.SlavePath());
    sim.InjectFault(SimFault::Split(2, 40));
    program.Send({0x39});
    // The first piece must be out before the clock moves; then 39 ms is one short of the gap and
    // the next millisecond releases the other three bytes.
    ASSERT_TRUE(sim.Log().WaitSent(2, kBound));
    sim.Advance(39);
    EXPECT_EQ(sim.Log().SentTotal(), 2u);
    sim.Advance(1);
    EXPECT_EQ(sim.Log().SentTotal(), 5u);
    auto entries = sim.Log().Entries();
    // One entry for the received 39, then one for each piece written.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].bytes, (Bytes{0x01, 0x02}));
    EXPECT_EQ(entries[2].bytes, (Bytes{0xFF, 0x02, 0x39}));
    EXPECT_EQ(entries[2].ms - entries[1].ms, 40);
    EXPECT_EQ(program.Receive(5), (Bytes{0x01, 0x02, 0xFF, 0x02, 0x39}));
}

// In real time the test may move the device on: the rest of a frame split by a minute's gap goes at
// once, and the device's clock shows the minute.
TEST(EchoChecksumDevice, RealTimeMovedOnSendsWhatWasDueAtOnce)
{
    CSimHost sim(MeasuringUnit());
    sim.Start();
    Client program(sim.SlavePath());
    // The gap is longer than kBound, so without the advance Receive would give up before the rest
    // of the frame came.
    sim.InjectFault(SimFault::Split(2, 60000));
    program.Send({0x39});
    ASSERT_TRUE(sim.Log().WaitSent(2, kBound));
    const std::int64_t before = sim.NowMs();
    sim.Advance(60000);
    EXPECT_EQ(sim.Log().SentTotal(), 5u);
    // At least, not exactly: the real clock also runs between the two readings.
    EXPECT_GE(sim.NowMs() - before, 60000);
    EXPECT_EQ(program.Receive(5), (Bytes{0x01, 0x02, 0xFF, 0x02, 0x39}));
}

TEST(EchoChecksumDevice, LastingSilenceUntilCountRunsOut)
{
    CSimHost sim(MeasuringUnit(), SimTime::Virtual);
    sim.Start();
    Client program(sim.SlavePath());
    sim.InjectFault(SimFault::Silence(2));
    for (size_t i = 1; i <= 3; ++i) {
        program.Send({0x39});
        // Waiting for each command in turn lets every one use up its own silence: the first two
        // get nothing, the third gets all five bytes.
        ASSERT_TRUE(sim.Log().WaitReceived(i, kBound));
        sim.Advance(0);
        EXPECT_EQ(sim.Log().SentTotal(), i < 3 ? 0u : 5u) << i;
    }
    EXPECT_EQ(program.Receive(5).size(), 5u);
}

TEST(ScriptedDevice, AnswersKnownRequestsAfterTheirDelayInVirtualTime)
{
    auto device = std::make_unique<CScriptedDevice>();
    std::string error;
    ASSERT_TRUE(device->LoadScript("# measuring unit\n"
                                   "39 -> 10 20 30 @ 20\n"
                                   "41 42 -> 0A\n",
                                   error))
        << error;
    CSimHost sim(std::move(device), SimTime::Virtual);
    sim.Start();
    Client program(sim.SlavePath());
    auto& scripted = static_cast<CScriptedDevice&>(sim.Device());

    program.Send({0x41});
    program.Send({0x42}); // a request in two pieces
    EXPECT_EQ(program.Receive(1), Bytes{0x0A});

    program.Send({0x39});
    // The third byte received is 39, after 41 and 42. The one byte already sent is 0A, so the
    // totals go from 1 at 19 ms to 4 at 20 ms.
    ASSERT_TRUE(sim.Log().WaitReceived(3, kBound));
    sim.Advance(19);
    EXPECT_EQ(sim.Log().SentTotal(), 1u);
    sim.Advance(1);
    EXPECT_EQ(sim.Log().SentTotal(), 4u);
    EXPECT_EQ(program.Receive(3), (Bytes{0x10, 0x20, 0x30}));

    program.Send({0x41, 0x43, 0x41, 0x42}); // 41 43 begins no request: both dropped
    EXPECT_EQ(program.Receive(1), Bytes{0x0A});
    EXPECT_EQ(scripted.UnmatchedBytes(), 2u);
}

TEST(ScriptedDevice, RejectsBadScriptsNamingTheLine)
{
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"39 10 20", "line 1: expected 'request -> reply'"},
        {"# ok\n3 -> 10", "line 2: bytes must be two-digit hex numbers"},
        {"39 -> 1G", "line 1: bytes must be two-digit hex numbers"},
        {" -> 10", "line 1: empty request"},
        {"39 -> 10 @ x", "line 1: bad delay"},
        {"39 -> 10 @ -5", "line 1: bad delay"},
        {"39 -> 10 @ 99999999", "line 1: bad delay"},
    };
    for (const auto& c : cases) {
        CScriptedDevice device;
        std::string error;
        EXPECT_FALSE(device.LoadScript(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    CScriptedDevice device;
    std::string error;
    // Two MiB of '#' would otherwise read as a single comment line, so here it is the size that is
    // refused. The message is left unchecked.
    EXPECT_FALSE(device.LoadScript(std::string(2 << 20, '#'), error));
}

TEST(StreamingDevice, SendsFramesAtItsRateBetweenStartAndStop)
{
    auto frames = [](std::uint64_t i) { return Bytes{0x03, std::uint8_t(i), std::uint8_t(0x03 + i)}; };
    auto device = std::make_unique<CStreamingDevice>(100, frames);
    device->SetStartStop('S', 'E');
    CSimHost sim(std::move(device), SimTime::Virtual);
    sim.Start();
    Client program(sim.SlavePath());

    // Time before the start byte neither sends frames nor uses up frame numbers: the first frame
    // after 'S' still carries 0, and it goes without any advance.
    sim.Advance(500);
    EXPECT_EQ(sim.Log().SentTotal(), 0u);
    program.Send({'S'});
    ASSERT_TRUE(sim.Log().WaitSent(3, kBound));
    sim.Advance(100);
    sim.Advance(100);
    EXPECT_EQ(program.Receive(9), (Bytes{0x03, 0, 0x03, 0x03, 1, 0x04, 0x03, 2, 0x05}));
    program.Send({'E'});
    // The stop must have arrived before time moves on, or some of the ten periods in the next
    // second would still send frames.
    ASSERT_TRUE(sim.Log().WaitReceived(2, kBound));
    sim.Advance(1000);
    EXPECT_EQ(sim.Log().SentTotal(), 9u);
}

TEST(SimCatalog, MakesTheNamedSimulators)
{
    std::string error;
    for (const auto& [name, text] : SimCatalog::Names()) {
        SimOptions options;
        options.script = "39 -> 01";
        EXPECT_NE(SimCatalog::Make(name, options, error), nullptr) << name << ": " << error;
    }
    EXPECT_EQ(SimCatalog::Make("treadmill-x", {}, error), nullptr);
    EXPECT_EQ(error, "unknown simulator 'treadmill-x'");
    SimOptions tooShort;
    // A frame needs room for its checksum and echo besides the payload, so a length of 1 cannot be
    // built.
    tooShort.frameLength = 1;
    EXPECT_EQ(SimCatalog::Make("echo-checksum", tooShort, error), nullptr);
}

TEST(SimCatalog, StreamSendsErgometerLoadFrames)
{
    std::string error;
    SimOptions options;
    options.periodMs = 10;
    CSimHost sim(SimCatalog::Make("stream", options, error), SimTime::Virtual);
    sim.Start();
    Client program(sim.SlavePath());
    // One period yields two frames, since the first is due at the start and this stream waits for
    // no start byte.
    sim.Advance(10);
    // 0 W then 5 W: 03 lo hi sum
    EXPECT_EQ(program.Receive(8), (Bytes{0x03, 0x00, 0x00, 0x03, 0x03, 0x05, 0x00, 0x08}));
}

// The runner as a person uses it: start it, read the path it prints, talk to the device there.
TEST(SimRunner, PrintsTheSlavePathAndServesTheDeviceUntilTerminated)
{
    RunnerProcess runner({VAMBER_SIM_RUNNER, "echo-checksum", "--length", "6"});
    ASSERT_TRUE(runner.IsRunning());
    const std::string path = runner.ReadLine();
    // ReadLine gives an empty string on a timeout, which fails here before a client tries to open
    // it.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    {
        Client program(path);
        ASSERT_TRUE(program.IsOpen());
        program.Send({0x10});
        // payload 10 11 12 13, sum 0x46, echo 10
        EXPECT_EQ(program.Receive(6), (Bytes{0x10, 0x11, 0x12, 0x13, 0x46, 0x10}));
    }
    // Terminate returns -1 for a process killed by the signal, so 0 means the runner caught
    // SIGTERM and exited normally.
    EXPECT_EQ(0, runner.Terminate());
}

} // namespace
