// The simulated measuring unit, ambient sensor and blood-pressure monitor on real pseudo-terminals,
// in virtual simulator time.
#include "AmbientSensorDevice.h"
#include "BloodPressureDevice.h"
#include "BreathSource.h"
#include "FieldTestRecords.h"
#include "MeasuringUnitDevice.h"
#include "PumpStrokes.h"
#include "SimCatalog.h"
#include "SimClient.h"
#include "SimHost.h"
#include "ReplayedRecording.h"

#include "../../app/measure/unit/UnitCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two recorded breaths: 3 s and 2 s long.
std::vector<Bytes> Recorded()
{
    return {{1, 0x50, 0x01, 70, 30, 40, 0, 0, 0, 0, 0, 3, 0, 33},
            {2, 0x60, 0x00, 71, 31, 41, 0, 0, 3, 0, 0, 5, 0, 33}};
}

class UnitLine {
public:
    explicit UnitLine(CMeasuringUnitDevice::Options options = {})
        : UnitLine(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(Recorded()), options))
    {
    }
    explicit UnitLine(std::unique_ptr<ISimDevice> device) : m_host(std::move(device), SimTime::Virtual) {}
    ~UnitLine() { m_host.Stop(); }

    CMeasuringUnitDevice& Unit() { return static_cast<CMeasuringUnitDevice&>(m_host.Device()); }
    // Sends the bytes, moves time on by 'ms' and returns the frames of 'length' that came.
    std::vector<Bytes> Exchange(const Bytes& bytes, std::int64_t ms, size_t frames, size_t length = 14)
    {
        size_t before = m_host.Log().ReceivedTotal();
        m_client.Send(bytes);
        EXPECT_TRUE(m_host.Log().WaitReceived(before + bytes.size(), kBound));
        m_host.Advance(ms);
        Bytes all = m_client.Receive(frames * length);
        std::vector<Bytes> out;
        for (size_t at = 0; at + length <= all.size(); at += length)
            out.emplace_back(all.begin() + long(at), all.begin() + long(at + length));
        EXPECT_EQ(frames * length, all.size());
        return out;
    }
    Bytes Pending() { return m_client.Pending(); }

private:
    CSimHost m_host;
    bool m_started = (m_host.Start(), true); // the program opens the line of a running simulator
    Client m_client{m_host.SlavePath()};
};

TEST(MeasuringUnitDevice, AnswersEachCommandWithItsKindAfterItsParameterBytes)
{
    UnitLine line;
    struct Case {
        Bytes bytes;
    };
    const Case cases[] = {
        {{UNIT_CMD_STOP}}, {{UNIT_CMD_VENTILATE}}, {{UNIT_CMD_ZERO_GAS}}, {{UNIT_CMD_ZERO_FLOW}},
        {{UNIT_CMD_TEST_START}}, {{UNIT_CMD_OPEN_DIRECTORY}}, {{UNIT_CMD_GAS_COEFFICIENTS, 0, 100, 0, 101}},
        {{UNIT_CMD_AMBIENT, 22, 55, 0x03, 0xDB}}, {{UNIT_CMD_DATE, 24, 5, 17}}, {{UNIT_CMD_GAS_CALIB_TIME, 8, 30, 0}},
        {{UNIT_CMD_VOLUME_CALIB_TIME, 8, 45, 10}}, {{UNIT_CMD_VOLUME_COEFFICIENT, 0, 0, 0, 99}},
        {{UNIT_CMD_TIME, 9, 0, 5}}, {{UNIT_CMD_REATTACH}},
    };
    for (const Case& c : cases) {
        auto frames = line.Exchange(c.bytes, 10, 1);
        ASSERT_EQ(1u, frames.size()) << int(c.bytes[0]);
        EXPECT_EQ(c.bytes[0], frames[0][13]);
    }
    // Command 54: no reply of its own, two frames echoing the stored conditions.
    auto echo = line.Exchange({UNIT_CMD_ECHO_CONDITIONS}, 100, 2);
    ASSERT_EQ(2u, echo.size());
    EXPECT_EQ((Bytes{22, 55, 0x03, 0xDB, 24, 5, 17, 8, 30, 0, 8, 45}), Bytes(echo[0].begin() + 1, echo[0].begin() + 13));
    EXPECT_EQ((Bytes{10, 0, 0, 0, 99}), Bytes(echo[1].begin() + 1, echo[1].begin() + 6));
    EXPECT_EQ(UNIT_CMD_ECHO_CONDITIONS, echo[1][13]);

    // A wrong echo shows the humidity one off, once; the replies to the commands stay as they were.
    line.Unit().InjectFault(CMeasuringUnitDevice::Fault::WrongEcho);
    EXPECT_EQ(UNIT_CMD_STOP, line.Exchange({UNIT_CMD_STOP}, 10, 1)[0][13]);
    EXPECT_EQ(56, line.Exchange({UNIT_CMD_ECHO_CONDITIONS}, 100, 2)[0][2]);
    EXPECT_EQ(55, line.Exchange({UNIT_CMD_ECHO_CONDITIONS}, 100, 2)[0][2]);
}

TEST(MeasuringUnitDevice, StreamsOneBreathFrameABreathStampedByItsClock)
{
    UnitLine line;
    auto reply = line.Exchange({UNIT_CMD_START_CABLE}, 10, 1);
    EXPECT_EQ(UNIT_CMD_START_CABLE, reply[0][13]);
    auto breaths = line.Exchange({}, 5000, 2);
    ASSERT_EQ(2u, breaths.size());
    EXPECT_EQ((Bytes{0x50, 0x01, 70, 30, 40}), Bytes(breaths[0].begin() + 1, breaths[0].begin() + 6));
    // First breath 0:00.000 to 0:03.000, the second from there for 2 s.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 3, 0}), Bytes(breaths[0].begin() + 6, breaths[0].begin() + 13));
    EXPECT_EQ((Bytes{0, 0, 3, 0, 0, 5, 0}), Bytes(breaths[1].begin() + 6, breaths[1].begin() + 13));
    EXPECT_EQ(UNIT_CMD_START_CABLE, breaths[1][13]);
    // A stop ends the stream.
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
    line.Exchange({}, 10000, 0);
}

TEST(MeasuringUnitDevice, LongStartCommandsSendSixteenByteFramesUntilTheStop)
{
    UnitLine line;
    auto reply = line.Exchange({UNIT_CMD_START_CABLE_LONG}, 10, 1, 16);
    EXPECT_EQ(UNIT_CMD_START_CABLE_LONG, reply[0][15]);
    auto breath = line.Exchange({}, 3000, 1, 16);
    ASSERT_EQ(1u, breath.size());
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 3, 0}), Bytes(breath[0].begin() + 8, breath[0].begin() + 15));
    auto stop = line.Exchange({UNIT_CMD_STOP}, 10, 1);
    EXPECT_EQ(UNIT_CMD_STOP, stop[0][13]);
}

TEST(MeasuringUnitDevice, ZeroCheckFramesShowTheDriftUntilZeroed)
{
    UnitLine line;
    auto before = line.Exchange({UNIT_CMD_ZERO_CHECK}, 45, 2);
    EXPECT_EQ(UNIT_CMD_ZERO_CHECK, before[1][13]);
    EXPECT_NE(0, before[1][1]);
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
    line.Exchange({UNIT_CMD_ZERO_FLOW}, 10, 1);
    auto after = line.Exchange({UNIT_CMD_ZERO_CHECK}, 45, 2);
    EXPECT_EQ(0, after[1][1]);
}

TEST(MeasuringUnitDevice, GasCalibrationEndsEachPhaseWithTheMarker)
{
    CMeasuringUnitDevice::Options options;
    options.calibrationFrames = 3;
    options.o2Gain = 1.5; // the analyser reads the O2 deficit half again too high
    UnitLine line(options);
    line.Exchange({UNIT_CMD_GAS_CALIBRATION}, 100, 1); // the mode alone reads nothing
    auto air = line.Exchange({UNIT_CMD_ZERO_GAS}, 200, 5);
    EXPECT_EQ(UNIT_CMD_ZERO_GAS, air[0][13]);
    EXPECT_EQ(0, air[3][8]);
    EXPECT_EQ(0, air[3][12]); // ambient air: no O2 deficit
    EXPECT_EQ(UNIT_PHASE_END, air[4][8]);
    auto model = line.Exchange({UNIT_CMD_MODEL_GASES, 0, 100, 0, 118}, 200, 5);
    EXPECT_EQ(UNIT_CMD_MODEL_GASES, model[0][13]);
    EXPECT_EQ(100, model[0][10]); // the echo of the model gases
    EXPECT_EQ(118, model[0][12]);
    EXPECT_EQ(100, model[2][10]);
    EXPECT_EQ(177, model[2][12]); // 118 x 1.5
    EXPECT_EQ(UNIT_PHASE_END, model[4][8]);
}

TEST(MeasuringUnitDevice, GasCalibrationFaults)
{
    CMeasuringUnitDevice::Options options;
    options.calibrationFrames = 3;
    options.wrongModelGasEcho = true;
    options.endPhases = false;
    UnitLine line(options);
    line.Exchange({UNIT_CMD_GAS_CALIBRATION}, 100, 1);
    auto air = line.Exchange({UNIT_CMD_ZERO_GAS}, 300, 8); // its reply and readings every 40 ms
    for (const auto& frame : air)
        EXPECT_NE(UNIT_PHASE_END, frame[8]);
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
    line.Exchange({UNIT_CMD_GAS_CALIBRATION}, 10, 1);
    line.Exchange({UNIT_CMD_ZERO_GAS}, 10, 1);
    auto model = line.Exchange({UNIT_CMD_MODEL_GASES, 0, 100, 0, 118}, 10, 1);
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(101, model[0][10]); // the unit names other gases
}

// A unit whose first calibrations read off: the first gas calibration reads the cylinder and the
// first run on a calibration pump its strokes offGain times too high, the ones after true; with
// the pump taken off, a start breathes the patient's breaths again.
TEST(MeasuringUnitDevice, TheFirstCalibrationsReadOffAndTheNextTrue)
{
    CMeasuringUnitDevice::Options options;
    options.calibrationFrames = 3;
    options.offCalibrations = 1;
    options.offGain = 1.5;
    UnitLine line(options);
    for (std::uint8_t expected : {177, 118}) {
        line.Exchange({UNIT_CMD_GAS_CALIBRATION}, 10, 1);
        line.Exchange({UNIT_CMD_ZERO_GAS}, 200, 5);
        auto model = line.Exchange({UNIT_CMD_MODEL_GASES, 0, 100, 0, 118}, 200, 5);
        EXPECT_EQ(expected, model[2][12]);
        EXPECT_EQ(std::uint8_t(expected == 118 ? 100 : 150), model[2][10]);
        line.Exchange({UNIT_CMD_STOP}, 10, 1);
    }
    CPumpStrokes::Options pump;
    pump.unevenness.clear();
    pump.strokeMs = 1000;
    line.Unit().ConnectPump(std::make_shared<CPumpStrokes>(pump));
    const int stroke = CPumpStrokes(pump).Counts(0);
    for (int expected : {int(std::lround(stroke * 1.5)), stroke}) {
        line.Exchange({UNIT_CMD_START_CABLE}, 10, 1);
        auto strokes = line.Exchange({}, 1000, 1);
        EXPECT_EQ(expected, strokes[0][1] | strokes[0][2] << 8);
        line.Exchange({UNIT_CMD_STOP}, 10, 1);
    }
    line.Unit().ConnectPump(nullptr);
    line.Exchange({UNIT_CMD_START_CABLE}, 10, 1);
    auto breath = line.Exchange({}, 3000, 1);
    EXPECT_EQ((Bytes{0x50, 0x01}), Bytes(breath[0].begin() + 1, breath[0].begin() + 3));
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
}

// The big-ergometer set-up: a cable start alone sends no breaths; with 6 it streams the analyser's
// readings every period, of air until a cylinder is connected; a gas richer than air reads a
// negative O2 deficit (two's complement in fields 11 and 12). A stop ends the stream.
TEST(MeasuringUnitDevice, BigSetUpStreamsTheGasItIsConnectedTo)
{
    CMeasuringUnitDevice::Options options;
    options.bigSetupPeriodMs = 10;
    options.o2Gain = 1.0;
    options.co2Gain = 0.5;
    options.o2Offset = 6;
    options.co2Offset = 3;
    UnitLine line(options);
    ASSERT_EQ(1u, line.Exchange({UNIT_CMD_START_CABLE}, 100, 1).size());
    auto air = line.Exchange({UNIT_CMD_GAS_CALIBRATION}, 30, 4); // the reply and three readings
    ASSERT_EQ(4u, air.size());
    EXPECT_EQ(UNIT_CMD_GAS_CALIBRATION, air[0][13]);
    EXPECT_EQ((Bytes{0, 3, 0, 6, UNIT_CMD_START_CABLE}), Bytes(air[3].begin() + 9, air[3].end()));
    line.Unit().ConnectGas(50.0, 4.0);
    auto rich = line.Exchange({}, 10, 1);
    ASSERT_EQ(1u, rich.size());
    // CO2 4 % x 0.5 = 40 counts + 3; O2 deficit -582 + 6 = -576 = 0xFDC0.
    EXPECT_EQ((Bytes{0, 43, 0xFD, 0xC0}), Bytes(rich[0].begin() + 9, rich[0].begin() + 13));
    ASSERT_EQ(1u, line.Exchange({UNIT_CMD_STOP}, 10, 1).size());
    EXPECT_EQ(0u, line.Exchange({}, 100, 0).size());
}

TEST(MeasuringUnitDevice, MemoryDirectoryReadBackAndErase)
{
    UnitLine line;
    UnitBreath breath;
    breath.volume = 77;
    line.Unit().StoreRecord(3, {breath, breath});
    EXPECT_EQ(CMeasuringUnitDevice::Frame(0, UNIT_CMD_RECORD_HEADER, {}, false).size(), 14u);
    auto used = line.Exchange({UNIT_CMD_RECORD_HEADER, 3}, 10, 1);
    EXPECT_EQ(UNIT_RECORD_USED, used[0][8]);
    auto free = line.Exchange({UNIT_CMD_RECORD_HEADER, 0}, 10, 1);
    EXPECT_EQ(0, free[0][8]);
    auto record = line.Exchange({UNIT_CMD_READ_RECORD, 3}, 100, 5);
    ASSERT_EQ(5u, record.size());
    EXPECT_EQ(77, record[4][1]);
    EXPECT_EQ(UNIT_CMD_READ_RECORD, record[4][13]);
    auto erase = line.Exchange({UNIT_CMD_ERASE_FLASH}, 400, 2);
    EXPECT_EQ(UNIT_CMD_ERASE_FLASH, erase[1][13]);
    EXPECT_FALSE(line.Unit().RecordUsed(3));
}

TEST(MeasuringUnitDevice, DetachedBreathsGoIntoTheFirstFreeRecord)
{
    UnitLine line;
    line.Exchange({UNIT_CMD_START_RADIO}, 10, 1);
    line.Exchange({UNIT_CMD_DETACH}, 10, 1);
    line.Exchange({}, 6000, 0); // nothing reaches the PC while detached
    line.Exchange({UNIT_CMD_REATTACH}, 10, 1);
    EXPECT_TRUE(line.Unit().RecordUsed(0));
    auto record = line.Exchange({UNIT_CMD_READ_RECORD, 0}, 100, 4);
    EXPECT_EQ(4u, record.size());
}

TEST(MeasuringUnitDevice, AMemoryStartRecordsFromTheStartAndAStartWithoutBreathsLeavesTheRecordFree)
{
    UnitLine line;
    line.Exchange({UNIT_CMD_AMBIENT, 22, 55, 0x03, 0xDB}, 10, 1);
    line.Exchange({UNIT_CMD_START_RADIO}, 10, 1);
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
    EXPECT_FALSE(line.Unit().RecordUsed(0));
    line.Exchange({UNIT_CMD_START_RADIO}, 10, 1);
    EXPECT_EQ(1u, line.Exchange({}, 3000, 1).size()) << "the PC gets the breath too";
    line.Exchange({UNIT_CMD_STOP}, 10, 1);
    EXPECT_EQ(1u, line.Unit().RecordBreaths(0).size());
    auto record = line.Exchange({UNIT_CMD_READ_RECORD, 0}, 100, 4);
    ASSERT_EQ(4u, record.size());
    EXPECT_EQ((Bytes{22, 55, 0x03, 0xDB}), Bytes(record[1].begin() + 1, record[1].begin() + 5)) << "its conditions";
}

TEST(MeasuringUnitDevice, FieldTestsInMemoryAndTheFaultsOfTheirRead)
{
    SimOptions options;
    options.fieldTests = true;
    std::string error;
    UnitLine line(SimCatalog::Make("measuring-unit", options, error));
    const std::uint8_t states[] = {85, 170, 85, 170, 85, 170, FieldTestRecords::kGarbledState, 170, 85, 0};
    for (std::uint8_t i = 0; i < 10; ++i) {
        auto header = line.Exchange({UNIT_CMD_RECORD_HEADER, i}, 10, 1);
        EXPECT_EQ(states[i], header[0][8]) << int(i);
    }
    // Record 4: 20 deg C, 55 %, 1006 hPa on May 11th; its conditions frames as the unit keeps them.
    const size_t breaths = line.Unit().RecordBreaths(4).size();
    ASSERT_GT(breaths, 50u);
    auto record = line.Exchange({UNIT_CMD_READ_RECORD, 4}, 20000, breaths + 3);
    ASSERT_EQ(breaths + 3, record.size());
    EXPECT_EQ((Bytes{20, 55, 0x03, 0xEE, 26, 5, 11}), Bytes(record[1].begin() + 1, record[1].begin() + 8));
    EXPECT_EQ((Bytes{28, 0, 0, 0, 100, 0, 98, 0, 99, 13, 12}),
              Bytes(record[2].begin() + 1, record[2].begin() + 12));

    // A refused directory command, once; a read falling silent halfway, once.
    line.Unit().InjectFault(CMeasuringUnitDevice::Fault::RefuseDirectory);
    line.Exchange({UNIT_CMD_OPEN_DIRECTORY}, 100, 0);
    line.Exchange({UNIT_CMD_OPEN_DIRECTORY}, 10, 1);
    line.Unit().InjectFault(CMeasuringUnitDevice::Fault::SilenceMidRecord);
    EXPECT_EQ(breaths / 2 + 3, line.Exchange({UNIT_CMD_READ_RECORD, 4}, 20000, breaths / 2 + 3).size());
}

TEST(MeasuringUnitDevice, OldAmbientSensorFrameFollowsEachBreathAndFaultsHitTheNextReply)
{
    CMeasuringUnitDevice::Options options;
    options.oldAmbientSensor = true;
    UnitLine line(options);
    line.Exchange({UNIT_CMD_START_CABLE}, 10, 1);
    auto frames = line.Exchange({}, 3000, 2);
    EXPECT_EQ((Bytes{0x19, 0x64, 0x05, 0xDC}), Bytes(frames[1].begin() + 1, frames[1].begin() + 5));
    line.Exchange({UNIT_CMD_STOP}, 10, 1);

    line.Unit().InjectFault(CMeasuringUnitDevice::Fault::WrongKind);
    auto wrong = line.Exchange({UNIT_CMD_ZERO_FLOW}, 10, 1);
    EXPECT_NE(UNIT_CMD_ZERO_FLOW, wrong[0][13]);
    line.Unit().InjectFault(CMeasuringUnitDevice::Fault::ShortFrame);
    line.Exchange({UNIT_CMD_ZERO_FLOW}, 10, 0);
    EXPECT_EQ(11u, line.Pending().size());
}

TEST(RecordedBreaths, ParsesFrameListsAndRefusesBadLines)
{
    std::vector<Bytes> frames;
    std::string error;
    ASSERT_TRUE(CRecordedBreaths::Parse("# breaths\n01 50 01 46 1E 28 00 00 00 00 00 03 00 21\r\n\n", frames, error));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(0x21, frames[0][13]);
    for (const char* bad : {"01 02 03\n", "01 50 01 46 1E 28 00 00 00 00 00 03 00 XY\n",
                            "01 50 01 46 1E 28 00 00 00 00 00 03 00 100\n"}) {
        EXPECT_FALSE(CRecordedBreaths::Parse(bad, frames, error)) << bad;
        EXPECT_NE(std::string::npos, error.find("line 1"));
    }
    UnitBreath breath = CRecordedBreaths::FromFrame({0, 0, 0, 0, 0, 0, 0, 59, 50, 0, 0, 2, 0, 33});
    EXPECT_EQ(12000, breath.expirationMs) << "an end in the next hour wraps";
}

// A recording replayed as the unit gave it: each frame's stamps span the expiration and the
// inspiration lies between one frame's end and the next one's start. At 40 times the speed the five
// breaths of 15.2 s come within 380 ms, stamped as they were breathed (on a clock that starts with
// the first breath).
TEST(RecordedBreaths, ReplayInspirationsAndExpirationsAsRecordedFasterByTheSpeed)
{
    std::unique_ptr<ISimDevice> unit = ReplayedRecording(40);
    ASSERT_TRUE(unit);
    UnitLine line(std::move(unit));
    line.Exchange({UNIT_CMD_START_CABLE}, 10, 1);
    // Each frame goes as the next breath starts: 3.2, 6.4, 9.0, 12.6 and 15.2 s into the recording.
    std::vector<Bytes> frames = line.Exchange({}, 369, 4);
    EXPECT_TRUE(line.Pending().empty()) << "the last breath came before it ended";
    const std::vector<Bytes> last = line.Exchange({}, 1, 1);
    frames.insert(frames.end(), last.begin(), last.end());
    const std::vector<Bytes> again = line.Exchange({}, 80, 1); // the recording over again
    frames.insert(frames.end(), again.begin(), again.end());
    ASSERT_EQ(6u, frames.size());

    // Ticks of 1/255 s: a frame's start and end on the unit's clock.
    auto start = [](const Bytes& f) { return ((f[6] * 60 + f[7]) * 60 + f[8]) * 255 + f[9]; };
    auto end = [](const Bytes& f) { return ((f[6] * 60 + f[10]) * 60 + f[11]) * 255 + f[12]; };
    struct Recorded {
        int heartRate;
        int inspiration; // ticks, from the end of the breath before
        int expiration;
    };
    const Recorded recorded[] = {
        {70, 0, 510}, {72, 306, 612}, {74, 204, 408}, {76, 255, 765}, {78, 153, 510},
        {70, 153, 510}, // the first breath again after the last one's inspiration
    };
    EXPECT_EQ(0, start(frames[0])) << "the unit's clock starts with the first breath";
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded[i].heartRate, frames[i][3]);
        EXPECT_EQ(recorded[i].expiration, end(frames[i]) - start(frames[i]));
        if (i > 0)
            EXPECT_EQ(recorded[i].inspiration, start(frames[i]) - end(frames[i - 1]));
    }
}

TEST(AmbientSensorDevice, AnswersTheRequestWithRawValues)
{
    CSimHost host(std::make_unique<CAmbientSensorDevice>(6500, 1500), SimTime::Virtual);
    host.Start();
    Client client(host.SlavePath());
    client.Send({'2'});
    ASSERT_TRUE(host.Log().WaitReceived(1, kBound));
    host.Advance(1);
    EXPECT_EQ((Bytes{0x19, 0x64, 0x05, 0xDC, '2'}), client.Receive(5));
    host.Stop();
}

TEST(BloodPressureDevice, AnnouncesItselfUntilInitialisedThenMeasures)
{
    CSimHost host(std::make_unique<CBloodPressureDevice>(), SimTime::Virtual);
    host.Start();
    Client client(host.SlavePath());
    host.Advance(1500);
    Bytes reports = client.Receive(2 * CBloodPressureDevice::kReportLength);
    ASSERT_EQ(2 * CBloodPressureDevice::kReportLength, reports.size());
    EXPECT_EQ("INITR", std::string(reports.begin(), reports.begin() + 5));
    client.Send({'I', 'N', 'I', 'T', '\n', '\r', 'S', 'T', 'R', 'T', '\n', '\r'});
    ASSERT_TRUE(host.Log().WaitReceived(12, kBound));
    host.Advance(600);
    Bytes result = client.Receive(CBloodPressureDevice::kReportLength);
    EXPECT_EQ("120", std::string(result.begin() + 9, result.begin() + 12));
    EXPECT_EQ(" 80", std::string(result.begin() + 16, result.begin() + 19));
    EXPECT_EQ(" 72", std::string(result.begin() + 23, result.begin() + 26));
    host.Advance(3000);
    EXPECT_TRUE(client.Pending().empty()) << "no more start-up reports once initialised";
    host.Stop();
}

// Given results in turn, each measurement reads the next one, the last one over and over.
TEST(BloodPressureDevice, MeasurementsReadTheGivenResultsInTurn)
{
    auto device = std::make_unique<CBloodPressureDevice>();
    device->SetResults({{130, 85, 90}, {150, 88, 110}});
    CSimHost host(std::move(device), SimTime::Virtual);
    host.Start();
    Client client(host.SlavePath());
    Bytes announced = client.Receive(CBloodPressureDevice::kReportLength);
    EXPECT_EQ("INITR", std::string(announced.begin(), announced.begin() + 5));
    client.Send({'I', 'N', 'I', 'T', '\n', '\r'});
    ASSERT_TRUE(host.Log().WaitReceived(6, kBound));
    for (const char* systolic : {"130", "150", "150"}) {
        const size_t before = host.Log().ReceivedTotal();
        client.Send({'S', 'T', 'R', 'T', '\n', '\r'});
        ASSERT_TRUE(host.Log().WaitReceived(before + 6, kBound));
        host.Advance(600);
        Bytes result = client.Receive(CBloodPressureDevice::kReportLength);
        ASSERT_EQ(CBloodPressureDevice::kReportLength, result.size());
        EXPECT_EQ(systolic, std::string(result.begin() + 9, result.begin() + 12));
    }
    host.Stop();
}

} // namespace
