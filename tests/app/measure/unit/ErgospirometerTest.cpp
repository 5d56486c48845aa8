// The measuring-unit driver against the simulated unit on a real pseudo-terminal.
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Sample.h"
#include "measure/unit/UnitCommands.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/application/VamberAppFixture.h"
#include "measure/dialogs/DlgVentilation.h"
#include "measure/dialogs/DlgZeroing.h"
#include "application/InterfaceCall.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/Clock.h"
#include "core/Thread.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"

#include "AmbientSensorDevice.h"
#include "BreathSource.h"
#include "MeasuringUnitDevice.h"
#include "ScriptedDevice.h"
#include "../../../tools/sim/ReplayedRecording.h"
#include "../SimLine.h"

#include <atomic>
#include <cmath>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The kind sits in the last byte of a frame, so a reply is recognised after all 14 bytes have been
// read. The first byte can be chosen, and its default 0x11 is what the split-frame test looks for
// in FrameStart.
Bytes Frame14(std::uint8_t kind, std::uint8_t first = 0x11)
{
    return {first, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, kind};
}

// A unit that answers each of 'kinds' (command -> kind of its reply).
std::unique_ptr<CScriptedDevice> Replying(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> kinds)
{
    // One rule is added per pair. A command that is listed gets a complete 14-byte frame with the
    // given kind, which may deliberately differ from the command, so a test can feed the driver
    // replies that it has to refuse.
    auto device = std::make_unique<CScriptedDevice>();
    for (auto [command, kind] : kinds)
        device->AddRule({{command}, Frame14(kind), 0});
    return device;
}

std::unique_ptr<CMeasuringUnitDevice> Unit(CMeasuringUnitDevice::Options options = {})
{
    return std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(CRecordedBreaths::Sample()),
                                                  options);
}

class ErgospirometerTest : public VamberAppTest {
protected:
    // Open takes no port argument, so the port and the timeout must be in the application's
    // settings before a test opens its unit. Some tests change further settings of App() on top of
    // these.
    void SetUp() override
    {
        VamberAppTest::SetUp();
        App().m_nCom = int(kSimPort);
        App().m_nTimeout = 200;
        App().m_nStillnessLimit = 1000;
    }
    // Everything the line received so far.
    static Bytes ReceivedBytes(SimLine& line) { return line.Sim().Log().Received(); }
    // The first 'n' bytes the line received, once they are there.
    static Bytes Got(SimLine& line, size_t n)
    {
        std::string bytes = line.Received(0, n);
        return Bytes(bytes.begin(), bytes.end());
    }
};

// The low byte of a state is the command that began it; the high byte is 1 for a mode and 2 for a
// sub-mode of mode 6. So 6 gives 0x106 and then 5 gives 0x205, while 5 on its own gives 0. Command
// 2 goes back one level: 0x205 to 0x106, and 0x106 to 0. Modes 11 and 12 keep their state on
// command 2, and a second mode or sub-mode does not replace the running one, as {3, 33} and {6, 5,
// 7} show.
TEST_F(ErgospirometerTest, CommandStateFollowsItsTable)
{
    struct Case {
        Bytes commands;
        WORD state;
    };
    const Case cases[] = {
        {{3}, 0x103},        {{6}, 0x106},          {{11}, 0x10B},        {{12}, 0x10C},      {{33}, 0x121},
        {{34}, 0x122},       {{3, 2}, 0},           {{33, 2}, 0},         {{6, 2}, 0},        {{6, 5}, 0x205},
        {{6, 7}, 0x207},     {{6, 5, 2}, 0x106},    {{6, 7, 2}, 0x106},   {{11, 2}, 0x10B},   {{12, 2}, 0x10C},
        {{3, 33}, 0x103},    {{2}, 0},              {{5}, 0},             {{6, 9}, 0x106},    {{6, 5, 7}, 0x205},
    };
    for (const Case& c : cases) {
        // A new unit for each case starts from state 0, so no state is carried over from the case
        // before.
        CErgospirometer unit;
        for (BYTE command : c.commands)
            unit.UpdateState(command);
        EXPECT_EQ(c.state, unit.GetState()) << testing::PrintToString(c.commands);
    }
}

TEST_F(ErgospirometerTest, RepliesOfTheCommandOrTheCommandMinusOneAreAccepted)
{
    VirtualClock clock(0, true);
    // The four rules cover both sides of the acceptance rule: 6 answered by 5 is the command minus
    // one, 10 by 10 is the command itself, 9 by 7 is two below, and 17 by 18 is one above.
    SimLine line(Replying({{6, 5}, {10, 10}, {9, 7}, {17, 18}}));
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    CSample reply;
    EXPECT_TRUE(unit.SendCommand(6, &reply));
    EXPECT_EQ(5, reply.GetFrameKind());
    EXPECT_TRUE(unit.SendCommand(10));
    EXPECT_FALSE(unit.SendCommand(9)) << "kind 7 is neither 9 nor 8";
    EXPECT_FALSE(unit.SendCommand(17)) << "kind 18 is the command plus one";
    // Parameter bytes follow the command, and a command without a reply wanted needs none.
    const BYTE params[] = {1, 2, 3};
    EXPECT_TRUE(unit.SendCommand(UNIT_CMD_DATE, nullptr, params, 3, FALSE));
    EXPECT_EQ((Bytes{6, 10, 9, 17, UNIT_CMD_DATE, 1, 2, 3}), Got(line, 8));
    // The log holds four frames although two replies were refused: a complete frame is logged
    // whether or not its kind fits. The date command adds nothing, as no reply was read for it.
    EXPECT_EQ(4 * CErgospirometer::kFrameLength, unit.GetFrameLog().GetSize());
}

// Five retries make six attempts in all. The first part lets the last attempt succeed and expects
// no message; the second lets all six fail and expects a single message, not one per attempt.
TEST_F(ErgospirometerTest, CheckCommunicationRetriesFiveTimesThenShowsItsMessage)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    VirtualClock clock(0, true);
    {
        // Five silent replies, then the sixth attempt is answered.
        SimLine line(Unit());
        line.Sim().InjectFault(SimFault::Silence(5));
        CErgospirometer unit;
        ASSERT_TRUE(unit.Open());
        EXPECT_TRUE(unit.CheckCommunication(UNIT_CMD_ZERO_FLOW));
        // The round brackets matter: this is a vector of six equal bytes, whereas curly brackets
        // would make the two bytes 6 and the command.
        EXPECT_EQ(Bytes(6, UNIT_CMD_ZERO_FLOW), ReceivedBytes(line));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    SimLine line(std::make_unique<CScriptedDevice>()); // a unit that never answers
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    EXPECT_FALSE(unit.CheckCommunication(UNIT_CMD_ZERO_FLOW));
    // No reply has confirmed these commands, so the test waits for the six bytes to reach the
    // simulated unit before it compares them.
    EXPECT_EQ(Bytes(6, UNIT_CMD_ZERO_FLOW), Got(line, 6));
    ASSERT_EQ(1u, boxes.Boxes().size());
    CString expected;
    expected.LoadString(IDS_DEVICE_COMM_FAILED);
    EXPECT_EQ(expected, boxes.LastText());
    // Not a command that starts a mode: refused without a byte on the line.
    EXPECT_FALSE(unit.CheckCommunication(UNIT_CMD_VENTILATE));
    // The total is still the six bytes of the attempts above, which shows that the refusal comes
    // before anything is written.
    EXPECT_EQ(6u, line.ReceivedTotal());
}

TEST_F(ErgospirometerTest, AFrameSplitAcrossWritesIsReadWithTheExtendedTimeout)
{
    SimLine line(Replying({{3, 3}}));
    line.Sim().InjectFault(SimFault::Split(6, 80));
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    // No reply is wanted here, so that SendCommand leaves the frame on the line and the ReadFrame
    // below, with its own timeout, is the call that has to put the two pieces together.
    ASSERT_TRUE(unit.SendCommand(3, nullptr, nullptr, 0, FALSE));
    CSample frame;
    ASSERT_TRUE(unit.ReadFrame(&frame, 100));
    EXPECT_EQ(3, frame.GetFrameKind());
    // The kind comes from the last byte and FrameStart from the first. Checking both ends shows
    // that the pieces were joined in their order and that the beginning was not dropped during the
    // pause.
    EXPECT_EQ(0x11, frame.GetField(CSample::FrameStart));
}

TEST_F(ErgospirometerTest, AnIncompleteFrameFailsAndLeavesTheSampleAlone)
{
    VirtualClock clock(0, true);
    SimLine line(Unit());
    // This fault belongs to the simulated unit and not to the line, so the device itself is
    // needed. The static_cast holds because Unit() built the device with exactly this type.
    auto& device = static_cast<CMeasuringUnitDevice&>(line.Sim().Device());
    device.InjectFault(CMeasuringUnitDevice::Fault::ShortFrame);
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    CSample sample;
    // The mark 42 is put in beforehand so that a partial overwrite would show: a failed read must
    // not leave a mixture of old and new values in the caller's sample.
    sample.SetMeasured(CSample::O2, 42);
    EXPECT_FALSE(unit.SendCommand(UNIT_CMD_ZERO_FLOW, &sample));
    EXPECT_EQ(42, sample.GetField(CSample::O2));
    // Bytes of an incomplete frame are not logged, unlike those of a complete frame with a wrong
    // kind, which are.
    EXPECT_EQ(0, unit.GetFrameLog().GetSize());
}

TEST_F(ErgospirometerTest, LongFramesMoveTheirBytesAndLiveValuesFillTheRecord)
{
    VirtualClock clock(0, true);
    auto device = std::make_unique<CScriptedDevice>();
    // A long frame has 16 bytes with its kind, 34, at the end. The bytes at positions 8 to 14
    // equal their own position, so a check can tell where each was moved; 77 and 44 mark the heart
    // rate and the end-tidal CO2.
    device->AddRule({{34}, {1, 2, 3, 77, 5, 6, 99, 44, 8, 9, 10, 11, 12, 13, 14, 34}, 0});
    SimLine line(std::move(device));
    App().m_nReadVentraInternal = 0;
    App().SetHeartRate(123);
    App().SetSpO2(97);
    for (int code = ECG_IMPORT_FIRST_CODE; code <= ECG_IMPORT_LAST_CODE; ++code)
        App().SetEcgImport(code - ECG_IMPORT_FIRST_CODE + 1, code * 10.0);
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    // The length has to be switched before the command is sent, because the reply is read within
    // SendCommand.
    unit.SetLongFrame(TRUE);
    CSample frame;
    ASSERT_TRUE(unit.SendCommand(34, &frame));
    EXPECT_EQ(34, frame.GetFrameKind());
    EXPECT_EQ(44, frame.GetField(CSample::EndTidalCO2));
    for (int field = CSample::StartHour; field <= CSample::EndTicks; ++field)
        EXPECT_EQ(field + 2, frame.GetField(field)) << field;
    EXPECT_EQ(0, frame.GetField(CSample::PeakExpiratoryFlow));
    EXPECT_EQ(0, frame.GetField(CSample::PeakInspiratoryFlow));
    EXPECT_EQ(123, frame.GetField(CSample::HeartRate)) << "the application's heart rate";
    EXPECT_EQ(97, frame.GetField(CSample::SpO2));
    // The imported values do not go into the record in code order. The first ECG field takes code
    // 13, so 130, the second takes code 8, so 80, and from code 15 on the order is plain.
    const int order[16] = {13, 8, 9, 10, 14, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(order[i] * 10.0, frame.GetField(CSample::FirstEcg + i)) << i;
    EXPECT_EQ(16, unit.GetFrameLog().GetSize());

    // With the unit's own receiver the frame keeps its heart rate; a stop clears the long frames.
    App().m_nReadVentraInternal = 1;
    // The same frame arrives unasked, as a breath would, and is read without a command. The one
    // thing changed is the setting, so the heart rate of 77 instead of 123 is due to it.
    line.Sim().SendRaw({1, 2, 3, 77, 5, 6, 99, 44, 8, 9, 10, 11, 12, 13, 14, 34});
    ASSERT_TRUE(unit.ReadFrame(&frame, 1000));
    EXPECT_EQ(77, frame.GetField(CSample::HeartRate));
    unit.StopMeasurement(0);
    EXPECT_FALSE(unit.IsLongFrame());
}

// The temperatures checked here fit raw / 100 - 40: 6500 gives 25.0, 4000 gives 0.0, and 7000 in
// the last block gives 30.0. Humidity is kept between 0.1 and 100, so a raw 0 does not come out as
// zero or negative.
TEST_F(ErgospirometerTest, AmbientSensorValuesByBothProtocols)
{
    double t = 0, h = 0;
    CErgospirometer::ConvertTempHumid(6500, 1500, t, h);
    EXPECT_DOUBLE_EQ(25.0, t);
    EXPECT_NEAR(50.45, h, 1e-9);
    CErgospirometer::ConvertTempHumid(4000, 0, t, h);
    EXPECT_DOUBLE_EQ(0.0, t);
    EXPECT_DOUBLE_EQ(0.1, h) << "limited below";
    CErgospirometer::ConvertTempHumid(6500, 4000, t, h);
    EXPECT_DOUBLE_EQ(100.0, h) << "limited above";

    {
        // The unit's own sensor: a second frame after each breath (not after command replies).
        CMeasuringUnitDevice::Options options;
        options.oldAmbientSensor = true;
        options.breathSpeedUp = 50;
        SimLine line(Unit(options));
        CErgospirometer unit;
        ASSERT_TRUE(unit.Open());
        ASSERT_TRUE(unit.SendCommand(UNIT_CMD_START_CABLE));
        // The setting is switched on after the start command. With it on, SendCommand would wait
        // for a sensor frame behind the command's reply, where this unit sends none, and would
        // fail as in the next block.
        App().m_nReadAddTempHumid = 1;
        CSample breath;
        ASSERT_TRUE(unit.ReadFrame(&breath, 10000));
        EXPECT_EQ(UNIT_CMD_START_CABLE, breath.GetFrameKind());
        EXPECT_DOUBLE_EQ(25.0, breath.GetField(CSample::AmbientTemperature));
        EXPECT_NEAR(50.45, breath.GetField(CSample::AmbientHumidity), 1e-9);
        unit.StopMeasurement(0);
    }
    {
        // Without the sensor frame the breath frame itself fails.
        VirtualClock clock(0, true);
        // The sensor setting is still on from the block above. The reply to command 3 is complete
        // and of the right kind, so the failure below comes from the sensor frame that never
        // follows.
        SimLine line(Replying({{3, 3}}));
        CErgospirometer unit;
        ASSERT_TRUE(unit.Open());
        EXPECT_FALSE(unit.SendCommand(3));
    }
    {
        // The sensor on its own port.
        VirtualClock clock(0, true);
        App().m_nCommKindAddTempHumid = AMBIENT_SENSOR_OWN_PORT;
        App().m_nPortNrAddTempHumid = 6;
        SimLine line(Replying({{3, 3}}));
        CSimHost sensor(std::make_unique<CAmbientSensorDevice>(7000, 2000));
        sensor.Start();
        // The sensor's path is entered in the port table after its start and before Open, because
        // Open is the call that looks for both ports.
        line.Table().Set(6, sensor.SlavePath());
        CErgospirometer unit;
        ASSERT_TRUE(unit.Open());
        CSample frame;
        ASSERT_TRUE(unit.SendCommand(3, &frame));
        EXPECT_DOUBLE_EQ(30.0, frame.GetField(CSample::AmbientTemperature));
        unit.Close();
        sensor.Stop();
    }
}

TEST_F(ErgospirometerTest, SensorPortThatDoesNotOpenShowsItsMessage)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    App().m_nReadAddTempHumid = 1;
    App().m_nCommKindAddTempHumid = AMBIENT_SENSOR_OWN_PORT;
    App().m_nPortNrAddTempHumid = 7; // nothing there
    SimLine line(Unit());
    CErgospirometer unit;
    // The unit's own line is in order here; the failing sensor port alone makes Open fail, so a
    // measurement cannot start with its ambient values missing.
    EXPECT_FALSE(unit.Open());
    CString expected;
    expected.LoadString(IDS_SENSOR_PORT_FAILED);
    EXPECT_EQ(expected, boxes.LastText());
}

TEST_F(ErgospirometerTest, StopSendsCommandTwoOnlyWhenAModeRuns)
{
    VirtualClock clock(0, true);
    SimLine line(Unit());
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    EXPECT_FALSE(unit.StopMeasurement(0));
    EXPECT_EQ(0u, line.ReceivedTotal());
    ASSERT_TRUE(unit.SendCommand(UNIT_CMD_START_RADIO));
    EXPECT_EQ(0x10B, unit.GetState());
    EXPECT_TRUE(unit.StopMeasurement(0));
    // UpdateState leaves 0x10B as it is on command 2, as the state table shows, so a stop in this
    // mode has to clear the state by a further step.
    EXPECT_EQ(0, unit.GetState());
    EXPECT_EQ((Bytes{UNIT_CMD_START_RADIO, UNIT_CMD_STOP}), ReceivedBytes(line));

    // A gas-calibration sub-mode kept: one command 2, back in mode 6.
    ASSERT_TRUE(unit.SendCommand(UNIT_CMD_GAS_CALIBRATION));
    ASSERT_TRUE(unit.SendCommand(UNIT_CMD_ZERO_GAS));
    EXPECT_EQ(0x205, unit.GetState());
    // FALSE is returned although the sub-mode was left, the same answer as when no mode was
    // running. A caller that must tell the two apart has to look at GetState.
    EXPECT_FALSE(unit.StopMeasurement(1));
    EXPECT_EQ(0x106, unit.GetState());
}

// The whole zeroing before a test, with every question answered Yes and every dialog run out.
TEST_F(ErgospirometerTest, ZeroForTestSendsTheWholeSequence)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    std::vector<std::pair<CString, int>> dialogs;
    // The handler stands in for running the dialogs: it notes text and duration in the order they
    // appear and answers OK at once, so the test does not wait for them. It refers to the local
    // list and must be taken out before that list is gone.
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
        if (auto* zeroing = dynamic_cast<CDlgZeroing*>(&dialog))
            dialogs.emplace_back(zeroing->GetText(), zeroing->GetDuration());
        else if (auto* ventilation = dynamic_cast<CDlgVentilation*>(&dialog))
            dialogs.emplace_back("ventilation", ventilation->GetDuration());
        return IDOK;
    });
    App().m_nZeroSpiroTime = 1500;
    SimLine line(Unit());
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    EXPECT_TRUE(unit.ZeroForTest(TRUE, FALSE, UNIT_CMD_START_CABLE, TRUE, TRUE));
    UiHooks::SetModalDialogHandler(previous);
    // The device's commands are read after this stop, so a command 2 sent here is part of the
    // expected list as well.
    unit.StopMeasurement(0);

    // Retries of command 2 (the stream of zero-check frames may still be on the line) count once.
    Bytes commands;
    for (std::uint8_t c : static_cast<CMeasuringUnitDevice&>(line.Sim().Device()).Commands())
        if (commands.empty() || c != UNIT_CMD_STOP || commands.back() != UNIT_CMD_STOP)
            commands.push_back(c);
    EXPECT_EQ((Bytes{4, 2, 17, 33, 9, 2, 3, 2, 33, 2}), commands);

    ASSERT_EQ(2u, boxes.Boxes().size());
    CString ventilation, prepare, flash, zeroing;
    ventilation.LoadString(IDS_ASK_VENTILATION);
    prepare.LoadString(IDS_PREPARE_ZERO_POINTS);
    flash.LoadString(IDS_ZEROING_FLASH);
    zeroing.LoadString(IDS_ZEROING_SYSTEM);
    EXPECT_EQ(ventilation, boxes.Boxes()[0].text);
    EXPECT_EQ(prepare, boxes.Boxes()[1].text);
    ASSERT_EQ(3u, dialogs.size());
    EXPECT_EQ((std::pair<CString, int>("ventilation", 30000)), dialogs[0]);
    EXPECT_EQ((std::pair<CString, int>(flash, 36000)), dialogs[1]);
    // This duration is the m_nZeroSpiroTime set above, in milliseconds. The other two, 30 and 36
    // seconds, are not set by the test.
    EXPECT_EQ((std::pair<CString, int>(zeroing, 1500)), dialogs[2]);
}

TEST_F(ErgospirometerTest, NoToAQuestionOrACancelledZeroingEndsTheSequence)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    VirtualClock clock(0, true);
    SimLine line(Unit());
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    // The answer No holds for one question. The second call below gets past its question again and
    // reaches the dialog, where the cancel takes effect.
    boxes.Answer(IDNO);
    EXPECT_FALSE(unit.ZeroForTest(TRUE, TRUE, UNIT_CMD_START_CABLE, FALSE, FALSE));
    // Nothing was sent, so the question comes before the first command and a No leaves the unit
    // untouched.
    EXPECT_EQ(0u, line.ReceivedTotal());

    auto previous = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDCANCEL; });
    EXPECT_FALSE(unit.ZeroForTest(TRUE, TRUE, UNIT_CMD_START_CABLE, FALSE, FALSE));
    UiHooks::SetModalDialogHandler(previous);
    // 33 and 5 checked, then the cancelled zeroing stops the unit.
    EXPECT_EQ((Bytes{33, 5, 2}), Got(line, 3));
    EXPECT_EQ(0, unit.GetState());
}

// A unit that falls silent once the zeroing has run out ends the sequence with the communication
// message: the technician who waited is told why no test starts.
TEST_F(ErgospirometerTest, AUnitSilentAfterTheZeroingIsReported)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    SimLine line(Unit());
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog&) -> INT_PTR {
        // The silence begins inside the dialog handler, so the commands before the zeroing are
        // still answered and the failure can come only from what follows it.
        line.Sim().InjectFault(SimFault::Silence(-1));
        return IDOK;
    });
    App().m_nZeroSpiroTime = 10;
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    EXPECT_FALSE(unit.ZeroForTest(TRUE, FALSE, UNIT_CMD_START_CABLE, FALSE, FALSE));
    UiHooks::SetModalDialogHandler(previous);
    CString failed;
    failed.LoadString(IDS_DEVICE_COMM_FAILED);
    // This must be an assertion that ends the test, because back() on an empty list below is
    // undefined.
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(failed, boxes.Boxes().back().text);
}

// A worker that needs the user asks the interface thread and waits.
TEST_F(ErgospirometerTest, AWorkersMessageIsShownOnTheInterfaceThread)
{
    EnsureQtApplication();
    CMessageLoop::Instance();
    MessageBoxRecorder boxes;
    DWORD boxThread = 0;
    auto previous = UiHooks::SetMessageBoxHandler([&](const CString&, const CString&, UINT) {
        boxThread = GetCurrentThreadId();
        return IDOK;
    });
    VirtualClock clock(0, true);
    SimLine line(std::make_unique<CScriptedDevice>());
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    std::atomic<bool> done{false};
    // It starts as TRUE so that the FALSE expected at the end can only have been written by the
    // worker.
    std::atomic<BOOL> result{TRUE};
    std::thread worker([&] {
        result = unit.CheckCommunication(UNIT_CMD_START_CABLE);
        done = true;
    });
    // The test's own thread is the interface thread and has to keep handling its events here. If
    // it went straight to join, the worker would wait for its message to be shown while this
    // thread waited for the worker.
    EXPECT_TRUE(UiPump::RunUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    worker.join();
    UiHooks::SetMessageBoxHandler(previous);
    EXPECT_FALSE(result);
    EXPECT_EQ(GetCurrentThreadId(), boxThread);
}

} // namespace

// A recording replayed by the simulated unit, 40 times faster than breathed, reaches the program as
// it was breathed: the breath-by-breath rows of a test (a window of one breath) have the recorded
// breaths' heart rates, inspiration, expiration and breath times, and so their frequency.
TEST_F(ErgospirometerTest, ARecordingReplayedGivesTheRowsTheRecordedBreathTimes)
{
    std::unique_ptr<ISimDevice> device = ReplayedRecording(40);
    ASSERT_TRUE(device);
    SimLine line(std::move(device));
    CErgospirometer unit;
    ASSERT_TRUE(unit.Open());
    ASSERT_TRUE(unit.SendCommand(UNIT_CMD_START_CABLE));
    CFullBreathMap map;
    map.SetConditions(1013, 22, 75, 178);
    // A window of one breath keeps averaging out of the rows, so that a row can be compared with a
    // single recorded breath.
    map.GetWindow().SetLength(1);
    // The five recorded breaths and the first again: a row for each breath but the first (which only
    // marks where the next inspiration begins) and the newest (which waits for its successor).
    for (int i = 0; i < 6; ++i) {
        CSample breath;
        ASSERT_TRUE(unit.ReadFrame(&breath, 5000, FALSE, TRUE)) << i;
        map.AddSample(breath);
    }
    unit.StopMeasurement(0);

    struct Row {
        double heartRate, ti, te;
    };
    // As the recording's stamps give them (its comment lists them).
    const Row recorded[] = {{72, 1.2, 2.4}, {74, 0.8, 1.6}, {76, 1.0, 3.0}, {78, 0.6, 2.0}};
    // The size is asserted before the loop because it also limits the index into the four expected
    // rows.
    ASSERT_EQ(4, map.GetSize());
    for (int r = 0; r < map.GetSize(); ++r) {
        SCOPED_TRACE(r);
        const CRecord& row = *map.GetRecord(r);
        const Row& expected = recorded[r];
        EXPECT_EQ(expected.heartRate, row[CRecord::HR]);
        EXPECT_NEAR(expected.ti, row[CRecord::TI], 1e-9);
        EXPECT_NEAR(expected.te, row[CRecord::TE], 1e-9);
        EXPECT_NEAR(expected.ti + expected.te, row[CRecord::TTOT], 1e-9);
        // For the first row 1.2 + 2.4 = 3.6 s, which gives 60 / 3.6, about 16.7 breaths a minute.
        EXPECT_NEAR(60 / (expected.ti + expected.te), row[CRecord::BF], 1e-9);
    }
}
