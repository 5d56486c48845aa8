// How the drivers read their devices' answers: good ones, damaged ones, short ones and none.
#include "measure/ergometers/DriverErgosanaP10.h"
#include "measure/ergometers/DriverHPCosmos.h"
#include "measure/ergometers/DriverMonark829.h"
#include "measure/ergometers/DriverQ418C.h"
#include "measure/ergometers/DriverVLT100.h"

#include "core/Clock.h"

#include "HPCosmosDevice.h"
#include "ErgosanaP10Device.h"
#include "ScriptedDevice.h"
#include "../SimLine.h"
#include "VLT100Device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Built from the string's length, so a NUL byte inside a request or reply would be kept.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The lambda copies the pointer, so the vector must outlive every driver made from this setup;
// tests declare it before the driver. With no vector given, showMessage stays unset.
ErgometerSetup DriverSetup(std::vector<UINT>* messages = nullptr)
{
    ErgometerSetup setup;
    setup.port = kSimPort;
    setup.timeout = 100;
    if (messages)
        setup.showMessage = [messages](UINT id) { messages->push_back(id); };
    return setup;
}

size_t Count(const std::string& bytes, char c)
{
    return size_t(std::count(bytes.begin(), bytes.end(), c));
}

class HPCosmosRepliesTest : public testing::Test {
protected:
    // Leaves the device at the 5 % slope the tests read back. The bytes of both exchanges are
    // collected first, so that an offset taken from ReceivedTotal() begins at the test's own
    // command.
    void SetUp() override
    {
        ASSERT_TRUE(m_driver.Open());
        ASSERT_TRUE(m_driver.SetSlope(5.0));
        // Both exchanges: command frame and acknowledgement of the answer, twice.
        m_line.Received(0, 2 * (CDriverHPCosmos::BuildFrame("E03", 0.0).size() + 1));
    }

    // Members are built in this order and destroyed in reverse: the clock and the line exist
    // before the driver and outlast it.
    VirtualClock m_clock{0, true};
    SimLine m_line{std::make_unique<CHPCosmosDevice>()};
    CDriverHPCosmos m_driver{DriverSetup()};
};

// The answer to "E01" at 5 %: ACK, SOH, "E015.0", checksum 13, ETB.
constexpr size_t kChecksumAt = 9;
// Index in the whole answer, counted from the leading ACK: ACK 0, SOH 1, "E015.0" 2 to 7, checksum
// digits 8 and 9, ETB 10. Index 5 is therefore the digit 5 of the value.
constexpr size_t kEtbAt = 10;

TEST_F(HPCosmosRepliesTest, AGoodReplyIsReadWithADecimalPoint)
{
    double grade = 0;
    size_t before = m_line.ReceivedTotal();
    ASSERT_TRUE(m_driver.GetSlope(&grade, TRUE));
    EXPECT_EQ(5.0, grade);
    // The checksum is the sum of the character codes modulo 100: 'E' + '0' + '1' = 69 + 48 + 49 =
    // 166, sent as "66". The literal is split after \x01 because the E would otherwise be read as
    // a further hex digit. The closing ACK answers the device's reply.
    EXPECT_EQ("\x01" "E0166\x17\x06", m_line.Received(before, 8));
}

TEST_F(HPCosmosRepliesTest, DamagedRepliesFailButAreAcknowledged)
{
    const SimFault faults[] = {SimFault::Corrupt(kChecksumAt, 0x01), SimFault::Corrupt(kEtbAt, 0x40),
                               SimFault::Corrupt(5, 0x02)};
    for (const SimFault& fault : faults) {
        SCOPED_TRACE(fault.at);
        m_line.Sim().InjectFault(fault);
        size_t before = m_line.ReceivedTotal();
        double grade = -1;
        EXPECT_FALSE(m_driver.GetSlope(&grade, TRUE));
        // A failed read leaves the caller's variable as it was.
        EXPECT_EQ(-1.0, grade);
        std::string sent = m_line.Received(before, 8);
        EXPECT_EQ('\x06', sent.back()) << "a bad reply is acknowledged too";
        EXPECT_EQ(1u, Count(sent, '\x01')) << "the treadmill acknowledged the command: no repeat";
    }
    // No fault is injected for this read, so it shows that a damaged answer leaves nothing behind
    // that spoils the next exchange.
    double grade = 0;
    EXPECT_TRUE(m_driver.GetSlope(&grade, TRUE));
    EXPECT_EQ(5.0, grade);
}

TEST_F(HPCosmosRepliesTest, UnacknowledgedCommandsAreRepeatedFiveTimesInAll)
{
    // With n commands left unanswered, frame n + 1 gets through: 2 silent give 3 frames, 4 silent
    // give 5. The fifth frame is the last try, so a lasting silence ends in FALSE after 5. That
    // case must stay last, because the device does not recover from it.
    struct {
        int silent;
        size_t frames;
        BOOL result;
    } cases[] = {{2, 3, TRUE}, {4, 5, TRUE}, {-1, 5, FALSE}}; // the last silence lasts
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silent);
        m_line.Sim().InjectFault(SimFault::Silence(c.silent));
        size_t before = m_line.ReceivedTotal();
        EXPECT_EQ(c.result, m_driver.SetSlope(2.0));
        std::string sent = m_line.Received(before, c.frames * 11 + 1); // SOH "E03 2.0" sum ETB, then ACK
        EXPECT_EQ(c.frames, Count(sent, '\x01'));
        // The ACK goes out even when all five commands stayed unanswered, hence the extra byte in
        // each expected length.
        EXPECT_EQ('\x06', sent.back());
    }
}

TEST(HPCosmosHeartRateTest, OnlyWithAPulseSignal)
{
    for (int signal : {1, 0}) {
        VirtualClock clock(0, true);
        auto device = std::make_unique<CHPCosmosDevice>();
        device->m_pulseSignal = signal;
        device->m_heartRate = 131;
        SimLine line(std::move(device));
        CDriverHPCosmos driver(DriverSetup());
        ASSERT_TRUE(driver.Open());
        double rate = -1;
        EXPECT_EQ(signal == 1, bool(driver.GetHeartRate(&rate, TRUE)));
        // Without a pulse signal the call fails but still writes 0 over the -1, unlike GetSlope,
        // which leaves its output alone on a damaged reply.
        EXPECT_EQ(signal == 1 ? 131.0 : 0.0, rate);
    }
}

TEST(HPCosmosFrameTest, AReplyIsTakenOnlyWithItsStartEndAndChecksum)
{
    // "E015.0" sums to 69 + 48 + 49 + 53 + 46 + 48 = 313, so its checksum is 13 and 14 is refused.
    // An empty payload sums to 0, which makes "00" a valid frame; a single digit cannot hold a
    // checksum.
    const struct {
        const char* name;
        Bytes reply;
        BOOL taken;
    } cases[] = {
        {"good", Text("\x01" "E015.013\x17"), TRUE},
        {"no SOH", Text("\x02" "E015.013\x17"), FALSE},
        {"checksum off by one", Text("\x01" "E015.014\x17"), FALSE},
        {"no ETB", Text("\x01" "E015.013"), FALSE},
        {"checksum digits only", Text("\x01" "00\x17"), TRUE},
        {"too short for a checksum", Text("\x01" "0\x17"), FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString text;
        EXPECT_EQ(c.taken, CDriverHPCosmos::DecodeReply(c.reply.data(), int(c.reply.size()), text));
        // The decoded text drops SOH and ETB but keeps the two checksum digits: "E015.013" is 8 of
        // the 10 bytes.
        if (c.taken)
            EXPECT_EQ(CString(reinterpret_cast<const char*>(c.reply.data() + 1), int(c.reply.size()) - 2), text);
    }
    double value = 0;
    // The value lies between the three-character command and the two checksum digits: "E01",
    // "5.0", "13". "00" passes as a frame but has nothing between them, so reading a value from it
    // must fail separately.
    EXPECT_TRUE(CDriverHPCosmos::ReplyValue("E015.013", &value));
    EXPECT_EQ(5.0, value);
    EXPECT_FALSE(CDriverHPCosmos::ReplyValue("00", &value)) << "a reply without a value is no reading";
}

TEST(HPCosmosFrameTest, ValuesGoWithAPointAndTwoChecksumDigits)
{
    // The value is rounded to one decimal and padded to four characters: 2.777... becomes " 2.8".
    // The sum 83 + 48 + 50 + 32 + 50 + 46 + 56 = 365 gives "65", so the padding blank counts too.
    // A value of -1 leaves the field out altogether, and 100.0 widens it to five characters; its
    // sum of 407 shows that the leading zero of "07" is kept.
    auto frame = CDriverHPCosmos::BuildFrame("S02", 10 * 0.2777777777777778);
    EXPECT_EQ(Text("\x01S02 2.865\x17"), frame);
    EXPECT_EQ(Text("\x01V0082\x17"), CDriverHPCosmos::BuildFrame("V00", -1.0));
    EXPECT_EQ(Text("\x01" "E03100.007\x17"), CDriverHPCosmos::BuildFrame("E03", 100.0));
}

// A device with set answers to one request.
std::unique_ptr<CScriptedDevice> Answering(const std::string& request, Bytes reply)
{
    auto device = std::make_unique<CScriptedDevice>();
    device->AddRule({Text(request), std::move(reply), 0});
    return device;
}

// One request with its canned reply and the expected outcome. The value counts only where result
// is TRUE; in failing rows the 0 is never compared.
struct ParseCase {
    const char* name;
    int type;
    std::string request;
    Bytes reply;
    BOOL result;
    double value;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// a dump of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ReplyParseTest, ReadsTheValueOrFails)
{
    const ParseCase& c = GetParam();
    VirtualClock clock(0, true);
    SimLine line(Answering(c.request, c.reply));
    // The driver is made by type number, as in the rows of kParses, so each row runs through the
    // factory as well as the parser.
    auto driver = CreateErgometerDriver(c.type, DriverSetup());
    // The port without the start-up exchange, which these devices do not answer.
    ASSERT_TRUE(driver->Open() || driver->Port()->IsOpen());
    double value = -1;
    BOOL result = FALSE;
    // ReadLoad is called on the concrete class, so the cast holds only because the type number has
    // just been checked. The other types go through the common interface: speed for the Q418C,
    // heart rate for the rest.
    if (c.type == ERGO_ERGOSANA_P10)
        result = static_cast<CDriverErgosanaP10&>(*driver).ReadLoad(&value);
    else if (c.type == ERGO_Q418C)
        result = driver->GetSpeed(&value, TRUE);
    else
        result = driver->GetHeartRate(&value, TRUE);
    EXPECT_EQ(c.result, result);
    if (c.result) {
        // Compared with a tolerance of a few units in the last place, since the Q418C speed is a
        // product: byte 100 times 0.1609344 gives 16.09344.
        EXPECT_DOUBLE_EQ(c.value, value);
    }
    driver->Close();
}

// A reply cut short, cut off, empty or holding more than one number is no reading: taken as 0 or
// as its first digits it would enter the test as the device's value.
const ParseCase kParses[] = {
    {"P10Good", 53, "B\r", Text("B150\r"), TRUE, 150},
    {"P10NoFinalCR", 53, "B\r", Text("B1500"), FALSE, 0},
    {"P10Short", 53, "B\r", Text("B15"), FALSE, 0},
    {"P10NotANumber", 53, "B\r", Text("B1a0\r"), FALSE, 0},
    {"P10TwoNumbers", 53, "B\r", Text("B1-5\r"), FALSE, 0},
    {"P10NoDigits", 53, "B\r", Text("B+..\r"), FALSE, 0},
    {"Q418COneByte", 3, "\x1bs", Bytes{'s'}, FALSE, 0},
    {"Q418CTwoBytes", 3, "\x1bs", Bytes{'s', 100}, TRUE, 100 * 0.1609344},
    {"Monark839Good", 51, "pulse\r\n", Text("pulse: 72.0 P\n"), TRUE, 72},
    {"Monark839Short", 51, "pulse\r\n", Text("puls\n"), FALSE, 0},
    {"Monark839NoValue", 51, "pulse\r\n", Text("pulse: \n"), FALSE, 0},
    {"Monark839NineChars", 51, "pulse\r\n", Text("pulse: 7P\n"), FALSE, 0},
    {"Monark839CutOff", 51, "pulse\r\n", Text("pulse: 72.0 P"), FALSE, 0},
    {"Monark839TwoPoints", 51, "pulse\r\n", Text("pulse: 7.2.0 P\n"), FALSE, 0},
    {"Monark829Good", 52, "?0H\r", Text("118\r"), TRUE, 118},
    {"Monark829Empty", 52, "?0H\r", Text("\r"), FALSE, 0},
    {"Monark829NotANumber", 52, "?0H\r", Text("1a8\r"), FALSE, 0},
    {"Monark829CutOff", 52, "?0H\r", Text("118"), FALSE, 0},
    {"Monark829SignInside", 52, "?0H\r", Text("11-8\r"), FALSE, 0},
};

// The case name becomes part of the test name, so names in kParses must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, ReplyParseTest, testing::ValuesIn(kParses),
                         [](const auto& info) { return std::string(info.param.name); });

// GetLastLoad falls back on the last load read successfully when the device is silent or its reply
// is damaged. The final step to 175 shows that a good reply replaces the kept value again.
TEST(ErgosanaP10Test, ALostReplyKeepsThePreviousLoad)
{
    VirtualClock clock(0, true);
    SimLine line(std::make_unique<CErgosanaP10Device>());
    CDriverErgosanaP10 driver(DriverSetup());
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.SetLoad(150));
    EXPECT_EQ(150.0, driver.GetLastLoad());
    line.Sim().InjectFault(SimFault::Silence());
    EXPECT_EQ(150.0, driver.GetLastLoad());
    line.Sim().InjectFault(SimFault::Corrupt(4, 0xFF)); // no CR at the end
    EXPECT_EQ(150.0, driver.GetLastLoad());
    ASSERT_TRUE(driver.SetLoad(175));
    EXPECT_EQ(175.0, driver.GetLastLoad());
    driver.Close();
}

TEST(VLT100Test, ALoadTheBicycleCannotKeepFails)
{
    VirtualClock clock(0, true);
    auto device = std::make_unique<CVLT100Device>();
    // Set before the device is moved into the line, after which the local pointer is empty.
    device->m_keepPower = false;
    SimLine line(std::move(device));
    std::vector<UINT> messages;
    CDriverVLT100 driver(DriverSetup(&messages));
    ASSERT_TRUE(driver.Open());
    EXPECT_FALSE(driver.SetLoad(200));
    // Comparing the whole vector also proves that the message is shown exactly once.
    EXPECT_EQ(std::vector<UINT>{IDS_VLT100_POWER_NOT_KEPT}, messages);
    driver.Close();
}

TEST(VLT100Test, AnAcknowledgementWithoutBellIsNotASynchronisation)
{
    VirtualClock clock(0, true);
    // The device answers the synchronisation request with ACK (0x06) alone, without BEL (0x07), so
    // Open must fail and report it.
    SimLine line(Answering("1,0,0,1", Bytes{0x06}));
    std::vector<UINT> messages;
    CDriverVLT100 driver(DriverSetup(&messages));
    EXPECT_FALSE(driver.Open());
    EXPECT_EQ(std::vector<UINT>{IDS_VLT100_SYNC_FAILED}, messages);
    driver.Close();
}

} // namespace
