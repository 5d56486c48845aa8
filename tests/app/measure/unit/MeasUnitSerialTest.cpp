/*
 * Checks how CMeasUnitSerial reads a sensor at the far end of a simulated serial line. A test sets
 * the app fields that choose layout, divider and packet length, tells the sensor what to answer,
 * opens the unit and calls a read. Stabilisation values come back through pointers, packet words
 * through GetPort. A refused answer has to return false and leave earlier values as they were,
 * which the tests show with marker values set beforehand.
 */
#include "measure/unit/MeasUnitSerial.h"

#include "../MeasFixtures.h"

#include "support/DialogDriver.h"
#include "support/QtApp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

class SerialUnitTest : public SensorLineTest {
protected:
    // A failed ASSERT leaves only this helper, so the calling test still runs on with a closed
    // unit.
    void OpenUnit(BOOL init = FALSE) { ASSERT_TRUE(u.Open(int(kSimPort), init, 57600)); }

    CMeasUnitSerial u{0};
};

TEST_F(SerialUnitTest, StabilisationAnswers)
{
    // The standard answer has 14 bytes, the special one 12. In "0151 37x2C", 0x0151 is 337 tenths,
    // so 33.7 oxygen; 0x37 is 55 humidity; 0x2C is 44 half degrees, so 22.0. The special layout
    // has two oxygen digits: 0xFA is 250, so 25.0. Refused rows leave out the numbers, which are
    // then 0 and not compared.
    struct Case {
        const char* what;
        int special;
        Bytes answer;
        bool ok;
        double oxygen, temperature, humidity;
    } cases[] = {
        {"standard", 0, Text("0151 37x2C \r\nx"), true, 33.7, 22.0, 55.0},
        {"lower case", 0, Text("0a1f 3cx2d \r\nx"), true, 259.1, 22.5, 60.0},
        {"other characters are no digits", 0, Text("0G1: 3Zx-4 \r\nx"), false},
        {"one letter that is no digit", 0, Text("0151 37x2G \r\nx"), false},
        {"special", 1, Text("FA 40x30 \r\nx"), true, 25.0, 24.0, 64.0},
        {"blank out of place", 0, Text("015 137x2C \r\nx"), false},
        {"second blank missing", 0, Text("0151 37x2C_\r\nx"), false},
        {"line end swapped", 0, Text("0151 37x2C \n\rx"), false},
        {"short", 0, Text("0151 37x2C \r"), false},
        {"special answer read as standard", 0, Text("FA 40x30 \r\nx"), false},
        {"standard answer read as special", 1, Text("0151 37x2C \r\nx"), false},
    };
    OpenUnit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout is chosen anew at each read, so one open port serves both kinds of case.
        app.m_nWessantStabilisation = c.special;
        Sensor().SetAnswer(c.answer);
        double oxygen = -1, temperature = -1, humidity = -1;
        ASSERT_EQ(bool(u.ReadStabilValues(&oxygen, &temperature, &humidity)), c.ok);
        if (c.ok) {
            // Tenths have no exact binary form and need a tolerance; halves and whole numbers are
            // exact.
            EXPECT_NEAR(oxygen, c.oxygen, 1e-9);
            EXPECT_DOUBLE_EQ(temperature, c.temperature);
            EXPECT_DOUBLE_EQ(humidity, c.humidity);
        } else {
            EXPECT_EQ(oxygen, -1);
            EXPECT_EQ(temperature, -1);
            EXPECT_EQ(humidity, -1);
        }
    }
}

TEST_F(SerialUnitTest, TheSimulatorsFaultsAreRefusedAndItsDigitsRead)
{
    // Here the simulator composes the answer from its readings, so its own layouts and faults are
    // tested against the reader too.
    struct Case {
        CStabilSensorDevice::Layout layout;
        CStabilSensorDevice::Fault fault;
        bool ok;
    } cases[] = {
        {CStabilSensorDevice::Layout::Standard, CStabilSensorDevice::Fault::None, true},
        {CStabilSensorDevice::Layout::Standard, CStabilSensorDevice::Fault::LowerCase, true},
        {CStabilSensorDevice::Layout::Special, CStabilSensorDevice::Fault::LowerCase, true},
        {CStabilSensorDevice::Layout::Standard, CStabilSensorDevice::Fault::MisplacedBlank, false},
        {CStabilSensorDevice::Layout::Special, CStabilSensorDevice::Fault::MisplacedLineEnd, false},
        {CStabilSensorDevice::Layout::Standard, CStabilSensorDevice::Fault::Short, false},
    };
    app.m_dStabilO2Divider = 2.0;
    // The readings go in as oxygen, humidity, temperature, while the read returns temperature
    // before humidity. With the divider 2, 0x03AB is 939, so 93.9 / 2 = 46.95. The special layout
    // carries only the low byte 0xAB, 171, which gives 8.55.
    Sensor().SetReadings({0x03AB, 0x4F, 0x3D});
    OpenUnit();
    for (const Case& c : cases) {
        const bool special = c.layout == CStabilSensorDevice::Layout::Special;
        app.m_nWessantStabilisation = special;
        Sensor().SetLayout(c.layout);
        Sensor().SetFault(c.fault);
        double v[3] = {-1, -1, -1};
        ASSERT_EQ(bool(u.ReadStabilValues(&v[0], &v[1], &v[2])), c.ok) << int(c.fault);
        if (c.ok) {
            EXPECT_NEAR(v[0], (special ? 0xAB : 0x3AB) * 0.1 / 2.0, 1e-9); // the divider applies
            EXPECT_DOUBLE_EQ(v[1], 0x3D * 0.5);
            EXPECT_DOUBLE_EQ(v[2], 0x4F);
        }
    }
}

TEST_F(SerialUnitTest, TheStandardReadIgnoresTheSpecialVersion)
{
    app.m_nWessantStabilisation = 1;
    Sensor().SetAnswer(Text("0151 37x2C \r\nx"));
    OpenUnit();
    double o = 0, t = 0, h = 0;
    // The same answer is good for the Std read and refused by the plain one, which follows the
    // flag and expects the shorter layout.
    ASSERT_TRUE(u.ReadStabilValuesStd(&o, &t, &h));
    EXPECT_NEAR(o, 33.7, 1e-9);
    EXPECT_FALSE(u.ReadStabilValues(&o, &t, &h));
}

TEST_F(SerialUnitTest, StrayInputIsDrainedBeforeTheRequest)
{
    OpenUnit();
    // The stray bytes form a complete standard answer, so the layout check would not stop them:
    // taken for the reply, they would give 6553.5 instead of 33.7.
    line.Sim().SendRaw(Text("FFFF FFxFF \r\nx"));
    // Without this wait the stray bytes could arrive after the drain and be read as the reply.
    ASSERT_TRUE(line.Sim().Log().WaitSent(14, kSimBound));
    double o = 0, t = 0, h = 0;
    ASSERT_TRUE(u.ReadStabilValues(&o, &t, &h));
    EXPECT_NEAR(o, 33.7, 1e-9);
    EXPECT_EQ(line.Received(0, 1), "1");
}

TEST_F(SerialUnitTest, PacketsOfFourteenBytesAreCheckedBySumAndEcho)
{
    app.m_nPacketLength = 14;
    // The five values after the length land in words 1, 3, 5, 6 and 7. Words 2 and 4 stay 0.
    Sensor().SetPacket(14, -300, 0x1234, 0x0567, 0x0FED, 0x0042);
    OpenUnit();
    ASSERT_TRUE(u.ReadPort());
    const tagKelmPort& p = u.GetPort();
    EXPECT_EQ(p.value[0], 1);
    EXPECT_EQ(p.value[1], -300);
    EXPECT_EQ(p.value[3], 0x1234);
    EXPECT_EQ(p.value[5], 0x0567);
    EXPECT_EQ(p.value[6], 0x0FED);
    EXPECT_EQ(p.value[7], 0x0042);
    EXPECT_EQ(p.value[2], 0);
    EXPECT_EQ(p.value[4], 0);

    // Each fault flips the lowest bit of one byte: one inside the data, then each of the last two.
    for (SimFault fault : {SimFault::Corrupt(3, 0x01), SimFault::Corrupt(12, 0x01), SimFault::Corrupt(13, 0x01)}) {
        line.Sim().InjectFault(fault);
        // All words become 1, so a packet accepted by mistake would show 1 where -300 is expected.
        Sensor().SetPacket(14, 1, 1, 1, 1, 1);
        EXPECT_FALSE(u.ReadPort()) << "byte " << fault.at;
        EXPECT_EQ(u.GetPort().value[1], -300) << "a refused packet leaves the words";
        // Bytes left over from the refused packet would otherwise shift the next one.
        u.Drain();
    }
}

TEST_F(SerialUnitTest, PacketsOfSevenBytesCarryNoSum)
{
    app.m_nPacketLength = 7;
    Sensor().SetPacket(7, 250, 0x0777);
    OpenUnit();
    line.Sim().InjectFault(SimFault::Corrupt(3, 0x02)); // no sum to notice it
    ASSERT_TRUE(u.ReadPort());
    // 250 is 0xFA; with bit 1 flipped it is 0xF8, so 248 is delivered as if it were measured.
    EXPECT_EQ(u.GetPort().value[1], 250 ^ 0x02);
    EXPECT_EQ(u.GetPort().value[3], 0x0777);
    line.Sim().InjectFault(SimFault::Corrupt(6, 0x01)); // but the echo is checked
    EXPECT_FALSE(u.ReadPort());
    u.Drain();

    app.m_nPacketLength = 9; // no such packet
    EXPECT_FALSE(u.ReadPort());
}

TEST_F(SerialUnitTest, ReadTimedCountsOnTheDevicesCounter)
{
    app.m_nPacketLength = 14;
    OpenUnit();
    ASSERT_TRUE(u.ReadTimed());
    // ReadTimed reads again while the device's counter stands still, but gives up after a limited
    // number of tries: one repeat is bridged, four are not.
    Sensor().HoldCounter(1);
    ASSERT_TRUE(u.ReadTimed()) << "one repeated sample is read again";
    // Real time passes here, so only the sign of the interval can be checked.
    EXPECT_GE(u.GetLastInterval(), 0);
    Sensor().HoldCounter(4);
    EXPECT_FALSE(u.ReadTimed());
}

TEST_F(SerialUnitTest, InitialisationWantsTheEcho)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    // This stays a reference to the recorder's list, so the box of the failed open further down
    // shows up in it.
    const auto& shown = boxes.Boxes();
    EXPECT_TRUE(u.Open(int(kSimPort), TRUE, 57600));
    EXPECT_EQ(line.Received(0, 1), "3");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(u.SendRequestByte('3'));
    u.Close();

    // The echo '3', 0x33, comes back as 0x32, and the open fails although the port itself is
    // there.
    line.Sim().InjectFault(SimFault::Corrupt(0, 0x01));
    EXPECT_FALSE(u.Open(int(kSimPort), TRUE, 57600));
    EXPECT_EQ(shown.size(), 1u) << "the transport's message tells why";
}

TEST_F(SerialUnitTest, AClosedOrMissingPortReadsNothing)
{
    // None of the three calls below follows an Open, and the 7 must survive them as well as the
    // two failed opens.
    double o = 7, t = 7, h = 7;
    EXPECT_FALSE(u.ReadStabilValues(&o, &t, &h));
    EXPECT_FALSE(u.ReadPort());
    EXPECT_FALSE(u.SendRequestByte('3'));
    line.Table().Set(7, "/nonexistent/tty");
    EXPECT_FALSE(u.Open(7, FALSE, 57600));                  // no device there
    EXPECT_FALSE(u.Open(int(kSimPort), FALSE, 12345));     // no such rate
    EXPECT_EQ(o, 7);
}

} // namespace
