/*
 * Checks the ergometer drivers by the bytes they put on a serial line, the results they return and
 * the time they wait. DriverBench ties the parts together: it starts a virtual clock, puts a
 * simulated or scripted device on the line and creates the driver through the factory. A test
 * opens the driver, notes how many bytes the device has received so far, makes a call and compares
 * what arrived after that point. Because the clock is virtual, the drivers' pauses take no real
 * time and can be compared exactly.
 */
#include "measure/ergometers/DriverHPCosmos.h"
#include "measure/ergometers/DriverKTR90.h"
#include "measure/ergometers/DriverMonark829.h"
#include "measure/ergometers/DriverQ418A.h"
#include "measure/ergometers/DriverQ418C.h"
#include "measure/ergometers/ErgometerDriver.h"

#include "core/Clock.h"

#include "ScriptedDevice.h"
#include "../SimLine.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

using Call = std::function<BOOL(CErgometerDriver&)>;

const char* SimName(int type)
{
    // Two type codes share one simulator, just as they share start-up bytes below. An unknown code
    // gives an empty name.
    switch (type) {
    case ERGO_HPCOSMOS: return "hp-cosmos";
    case ERGO_T2000: return "t2000";
    case ERGO_Q418C: return "q418c";
    case ERGO_Q418A:
    case ERGO_TRACKMASTER: return "q418a";
    case ERGO_MONARK839: return "monark839";
    case ERGO_MONARK829: return "monark829";
    case ERGO_ERGOSANA_P10: return "ergosana-p10";
    case ERGO_VLT100: return "vlt100";
    case ERGO_KTR90: return "ktr90";
    }
    return "";
}

// The bytes each model's start-up exchange sends.
std::string StartBytes(int type)
{
    switch (type) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01E03"
    // would be read as one oversized escape. The same holds for the digits after \xa3 and \xa4.
    case ERGO_HPCOSMOS: return "\x01" "E03 0.042\x17\x06";
    case ERGO_T2000: return "B\r";
    case ERGO_Q418C: return "\x1bs";
    case ERGO_Q418A:
    case ERGO_TRACKMASTER: return "\xa1\xa3" "0000\xa4" "0000";
    case ERGO_MONARK839: return "power 0.0\r\npower\r\n";
    case ERGO_MONARK829: return "U0\r";
    case ERGO_ERGOSANA_P10: return "S\rB\r";
    case ERGO_VLT100: return "1,0,0,1";
    case ERGO_KTR90: return "\x1bmS\r";
    }
    return "";
}

// A driver of one model on its simulator, in virtual time so that the drivers' pauses cost nothing.
class DriverBench {
public:
    // A given device replaces the model's simulator, which is how a test puts a silent device
    // behind a real driver.
    explicit DriverBench(int type, std::unique_ptr<ISimDevice> device = nullptr)
        : m_clock(0, true), m_line(device ? std::move(device) : Make(type))
    {
        ErgometerSetup setup;
        setup.port = kSimPort;
        // In milliseconds. The expected waits in the timing tests include read time-outs of this
        // length, so changing it changes them too.
        setup.timeout = 100;
        // Capturing this is sound because the bench cannot be copied or moved: it has a unique_ptr
        // member and its own destructor.
        setup.showMessage = [this](UINT id) { messages.push_back(id); };
        setup.showStatus = [this](UINT id) { status.push_back(id); };
        m_driver = CreateErgometerDriver(type, setup);
    }
    ~DriverBench()
    {
        // Closing can still send bytes, so it is done here, before the members and with them the
        // line are destroyed. The driver is null when the factory does not know the type.
        if (m_driver)
            m_driver->Close();
    }

    CErgometerDriver& Driver() { return *m_driver; }
    // Opens the driver and waits until the device has had the whole start-up exchange.
    BOOL Open()
    {
        BOOL opened = m_driver->Open();
        // Counts from the very first byte, so this suits only the first opening of a bench.
        // Waiting here keeps late start-up bytes from being taken for those of the next call.
        m_line.Received(0, StartBytes(m_driver->Type()).size());
        return opened;
    }
    SimLine& Line() { return m_line; }
    // What the device received while 'call' ran, and the call's result.
    std::pair<std::string, BOOL> Exchange(const Call& call, size_t expected)
    {
        // Taken before the call, so that only bytes caused by it are returned. 'expected' is the
        // number of bytes to wait for.
        size_t before = m_line.ReceivedTotal();
        BOOL result = call(*m_driver);
        return {m_line.Received(before, expected), result};
    }

    // Resource ids in the order raised, recorded in place of message boxes.
    std::vector<UINT> messages;
    std::vector<UINT> status;

private:
    static std::unique_ptr<ISimDevice> Make(int type)
    {
        std::string error;
        return SimCatalog::Make(SimName(type), SimOptions{}, error);
    }

    // The order of these members matters: the clock is built first and destroyed last, so the line
    // and the driver exist only while virtual time is in force.
    VirtualClock m_clock;
    SimLine m_line;
    std::unique_ptr<CErgometerDriver> m_driver;
};

std::unique_ptr<ISimDevice> Silent()
{
    // Given no script, the device takes bytes and never replies.
    return std::make_unique<CScriptedDevice>();
}

TEST(ErgometerDriverTest, TheFactoryMakesTheDriverOfEachTypeCode)
{
    ErgometerSetup setup;
    for (int type : {1, 2, 3, 4, 5, 51, 52, 53, 54, 55}) {
        auto driver = CreateErgometerDriver(type, setup);
        ASSERT_TRUE(driver) << type;
        EXPECT_EQ(type, driver->Type());
        ASSERT_TRUE(FindErgometerModel(type));
    }
    // Neighbours of the two valid ranges, 1 to 5 and 51 to 55, plus values well outside; all must
    // give a null driver.
    for (int type : {0, 6, 50, 56, 100, -1})
        EXPECT_FALSE(CreateErgometerDriver(type, setup)) << type;
    // Type 5 has no class of its own and runs on the one for type 4. The temporary driver lives
    // until the end of the statement, long enough for the cast.
    EXPECT_TRUE(dynamic_cast<CDriverQ418A*>(CreateErgometerDriver(5, setup).get()));
    EXPECT_TRUE(dynamic_cast<CDriverMonark829*>(CreateErgometerDriver(52, setup).get()));
}

struct CommandCase {
    const char* name;
    int type;
    Call call;
    // Built from a literal and therefore ends at the first zero byte. A command that contains one
    // would need its length given explicitly.
    std::string bytes;
    BOOL result;
};

// Found by the test library through the argument's type; it prints the name instead of a dump of
// the object's memory.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(DriverCommandTest, SendsExactlyTheseBytes)
{
    const CommandCase& c = GetParam();
    DriverBench bench(c.type);
    ASSERT_TRUE(bench.Open());
    auto [bytes, result] = bench.Exchange(c.call, c.bytes.size());
    EXPECT_EQ(c.bytes, bytes);
    // Bytes and result are separate facts. A value too large for its field is still sent, limited
    // to the largest that fits, but returns FALSE; an unsupported call returns FALSE and sends
    // nothing.
    EXPECT_EQ(c.result, result);
}

// Takes the getter as a member pointer so that one helper serves speed, slope and heart rate. TRUE
// asks the device rather than the stored value; the number read is dropped, as only bytes and
// result count.
BOOL Query(CErgometerDriver& d, BOOL (CErgometerDriver::*get)(double*, BOOL))
{
    double value = -5;
    return (d.*get)(&value, TRUE);
}

// Speeds are given in km/h and several models send tenths of a mile per hour: 10 km/h is 6.21 mph,
// hence 62, seen as "S0620", "0062" and the single byte 0x3e. Limits show in pairs of sent value
// and result: a load of 300 goes out as 0xff and 1200 as "W999", both with FALSE. Type 4 sends the
// grade in whole percent, so 7.4 becomes "0070" and 0.4 becomes "0000".
const CommandCase kCommands[] = {
    {"HPCosmosSpeed", 1, [](auto& d) { return d.SetSpeed(10); }, "\x01S02 2.865\x17\x06", TRUE},
    {"HPCosmosGrade", 1, [](auto& d) { return d.SetSlope(12.5); }, "\x01" "E0312.566\x17\x06", TRUE},
    {"HPCosmosChecksumBelowTen", 1, [](auto& d) { return d.SetSlope(100.0); }, "\x01" "E03100.007\x17\x06", TRUE},
    {"HPCosmosAskSpeed", 1, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "\x01S0180\x17\x06", TRUE},
    {"HPCosmosCachedSpeed", 1, [](auto& d) { double v; return d.GetSpeed(&v, FALSE); }, "", TRUE},
    {"T2000Speed", 2, [](auto& d) { return d.SetSpeed(10); }, "S0620\r", TRUE},
    {"T2000SpeedTenths", 2, [](auto& d) { return d.SetSpeed(6); }, "S0370\r", TRUE},
    {"T2000Grade", 2, [](auto& d) { return d.SetSlope(12.5); }, "G1250\r", TRUE},
    {"T2000SpeedBeyondField", 2, [](auto& d) { return d.SetSpeed(200); }, "S9990\r", FALSE},
    {"T2000NeverAsked", 2, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "", TRUE},
    {"Q418CSpeed", 3, [](auto& d) { return d.SetSpeed(10); }, "\x1bS\x3e", TRUE},
    {"Q418CGrade", 3, [](auto& d) { return d.SetSlope(7.5); }, "\x1bK\x4b", TRUE},
    {"Q418CLoad", 3, [](auto& d) { return d.SetLoad(100); }, "\x1bM\x64", TRUE},
    {"Q418CLoadBeyondByte", 3, [](auto& d) { return d.SetLoad(300); }, "\x1bM\xff", FALSE},
    {"Q418CAskGrade", 3, [](auto& d) { return Query(d, &CErgometerDriver::GetSlope); }, "\x1bk", TRUE},
    {"Q418ASpeed", 4, [](auto& d) { return d.SetSpeed(10); }, "\xa3" "0062", TRUE},
    {"Q418AGrade", 4, [](auto& d) { return d.SetSlope(7.4); }, "\xa4" "0070", TRUE},
    {"Q418AGradeBelowStep", 4, [](auto& d) { return d.SetSlope(0.4); }, "\xa4" "0000", TRUE},
    {"Q418ANegativeGrade", 4, [](auto& d) { return d.SetSlope(-7.4); }, "\xa4-070", TRUE},
    {"Q418ANoLoad", 4, [](auto& d) { return d.SetLoad(100); }, "", FALSE},
    {"Q418ANeverAsked", 4, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "", FALSE},
    {"TrackmasterSpeed", 5, [](auto& d) { return d.SetSpeed(5); }, "\xa3" "0031", TRUE},
    {"P10Load", 53, [](auto& d) { return d.SetLoad(100); }, "W100\r", TRUE},
    {"P10LoadBeyondField", 53, [](auto& d) { return d.SetLoad(1200); }, "W999\r", FALSE},
    {"P10PedalRate", 53, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "D\r", TRUE},
    {"P10ReadLoad", 53, [](auto& d) { return BOOL(d.GetLastLoad() == 25.0); }, "B\r", TRUE},
    {"KTR90Load", 55, [](auto& d) { return d.SetLoad(85); }, "W085\r", TRUE},
    {"KTR90LoadBeyondField", 55, [](auto& d) { return d.SetLoad(1234); }, "W999\r", FALSE},
    {"KTR90AskLoad", 55, [](auto& d) { double v; return static_cast<CDriverKTR90&>(d).GetLoad(&v, TRUE); }, "m\r", TRUE},
    // The load value has no known encoding: the command word goes alone and is no success.
    {"VLT100Load", 54, [](auto& d) { return d.SetLoad(100); }, "W", FALSE},
    {"Monark839Load", 51, [](auto& d) { return d.SetLoad(50); }, "power 50.0\r\n", TRUE},
    {"Monark839PedalRate", 51, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "pedal\r\n", TRUE},
    {"Monark839Pulse", 51, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "pulse\r\n", TRUE},
    {"Monark829Load", 52, [](auto& d) { return d.SetLoad(100); }, "P100\r", TRUE},
    {"Monark829Confirm", 52, [](auto& d) { return d.Confirm(); }, "B2\r", TRUE},
    {"Monark829Pulse", 52, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "?0H\r", TRUE},
    {"Monark829F", 52, [](auto& d) { return static_cast<CDriverMonark829&>(d).SetF(3); }, "F3\r", TRUE},
    // What a model neither takes nor reports is no success and never touches the line.
    {"VLT100NoHeartRate", 54, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "", FALSE},
    {"VLT100NoSpeed", 54, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, "", FALSE},
    {"KTR90NoHeartRate", 55, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "", FALSE},
    {"KTR90NoSlope", 55, [](auto& d) { return d.SetSlope(5); }, "", FALSE},
    {"P10NoSlope", 53, [](auto& d) { return Query(d, &CErgometerDriver::GetSlope); }, "", FALSE},
    {"Monark839NoSlope", 51, [](auto& d) { return Query(d, &CErgometerDriver::GetSlope); }, "", FALSE},
    {"Monark839NoSpeedSetting", 51, [](auto& d) { return d.SetSpeed(60); }, "", FALSE},
    {"HPCosmosNoLoad", 1, [](auto& d) { return d.SetLoad(100); }, "", FALSE},
    {"T2000NoHeartRate", 2, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "", FALSE},
    {"Q418CNoHeartRate", 3, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, "", FALSE},
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverCommandTest, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    int type;
    BOOL silentResult;  // Open against a device that never answers
    // Without the panel message of the Monark 829, which the test itself puts in front.
    std::vector<UINT> silentMessages;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << "type " << c.type;
}

class DriverStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(DriverStartTest, RunsTheStartUpExchange)
{
    const StartCase& c = GetParam();
    DriverBench bench(c.type);
    std::string expected = StartBytes(c.type);
    // Calls the driver's own Open, since the bench's version discards the bytes that this test
    // compares.
    auto [bytes, result] = bench.Exchange([](auto& d) { return d.Open(); }, expected.size());
    EXPECT_EQ(expected, bytes);
    EXPECT_TRUE(result);
}

TEST_P(DriverStartTest, ADeviceThatNeverAnswers)
{
    const StartCase& c = GetParam();
    DriverBench bench(c.type, Silent());
    EXPECT_EQ(c.silentResult, bench.Driver().Open());
    std::vector<UINT> expected = c.silentMessages;
    // This model raises its panel message before anything is exchanged, so it is expected first
    // whatever the device does.
    if (c.type == ERGO_MONARK829)
        expected.insert(expected.begin(), IDS_MONARK829_PANEL);
    EXPECT_EQ(expected, bench.messages);
}

// Types 2, 4 and 5 open successfully without a reply. The others fail, and of those only 1 and 53
// report the failure with a message.
const StartCase kStarts[] = {
    {1, FALSE, {IDS_ERGO_COMM_FAILED}}, {2, TRUE, {}},  {3, FALSE, {}},
    {4, TRUE, {}},                      {5, TRUE, {}},  {51, FALSE, {}},
    {52, FALSE, {}},                    {53, FALSE, {IDS_ERGO_COMM_FAILED}},
    {54, FALSE, {}},                    {55, FALSE, {}},
};

INSTANTIATE_TEST_SUITE_P(Drivers, DriverStartTest, testing::ValuesIn(kStarts),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST(ErgometerDriverTest, Monark829AsksAboutThePanelEvenWhenThePortFails)
{
    ErgometerSetup setup;
    // One above the highest port number, so opening fails without any device being involved.
    setup.port = CSerialPort::kMaxPort + 1;
    std::vector<UINT> messages;
    setup.showMessage = [&](UINT id) { messages.push_back(id); };
    CDriverMonark829 driver(setup);
    EXPECT_FALSE(driver.Open());
    EXPECT_EQ(std::vector<UINT>{IDS_MONARK829_PANEL}, messages);
    // Close has to cope with a driver whose port never opened.
    driver.Close();
    EXPECT_FALSE(driver.Port());
}

TEST(ErgometerDriverTest, Monark829StartsByTheHeartRateSource)
{
    for (auto [source, bytes] : {std::pair{0, "U0\r"}, {1, "G0\r"}, {2, "G1\r"}}) {
        // Everything is made anew in each pass, clock first, so that counting the received bytes
        // from 0 is right each time.
        VirtualClock clock(0, true);
        SimLine line("monark829");
        ErgometerSetup setup;
        setup.port = kSimPort;
        setup.timeout = 100;
        setup.sourceHrMonark829 = source;
        CDriverMonark829 driver(setup);
        EXPECT_TRUE(driver.Open());
        // All three commands are three bytes long, carriage return included.
        EXPECT_EQ(std::string(bytes), line.Received(0, 3));
        driver.Close();
    }
}

// Line settings of each model. The pseudo-terminal shows the rate and the stop bits the port set;
// byte size and parity it does not keep, so those are checked on what the port was given.
TEST(ErgometerDriverTest, EachModelOpensItsLine)
{
    struct {
        int type;
        // The rate appears twice because the two interfaces checked express it differently: a
        // plain number in the DCB and a termios constant in speed_t.
        DWORD baud;
        speed_t speed;
        BYTE byteSize, parity, stopBits;
    } lines[] = {
        {1, 9600, B9600, 8, NOPARITY, ONESTOPBIT},      {2, 9600, B9600, 8, NOPARITY, ONESTOPBIT},
        {3, 115200, B115200, 8, NOPARITY, ONESTOPBIT},  {4, 4800, B4800, 8, NOPARITY, ONESTOPBIT},
        {5, 4800, B4800, 8, NOPARITY, ONESTOPBIT},      {51, 4800, B4800, 8, NOPARITY, ONESTOPBIT},
        {52, 1200, B1200, 7, SPACEPARITY, ONESTOPBIT},  {53, 4800, B4800, 8, NOPARITY, ONESTOPBIT},
        {54, 1200, B1200, 8, EVENPARITY, TWOSTOPBITS}, {55, 115200, B115200, 8, NOPARITY, ONESTOPBIT},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.type);
        DriverBench bench(line.type);
        ASSERT_TRUE(bench.Open());
        DCB dcb{};
        ASSERT_TRUE(GetCommState(bench.Driver().Port()->IsOpen(), &dcb));
        EXPECT_EQ(line.baud, dcb.BaudRate);
        EXPECT_EQ(line.stopBits, dcb.StopBits);
        termios t{};
        // Asks at the simulator's end of the pseudo-terminal, so this sees what really reached the
        // line and not just what the port object remembers.
        ASSERT_EQ(0, tcgetattr(bench.Line().Sim().MasterFd(), &t));
        EXPECT_EQ(line.speed, cfgetospeed(&t));
        // The flag is set for two stop bits and clear for one, so one comparison covers both.
        EXPECT_EQ(line.stopBits == TWOSTOPBITS, (t.c_cflag & CSTOPB) != 0);

        const SerialPortSettings& given = bench.Driver().Port()->Settings();
        EXPECT_EQ(line.byteSize, given.byteSize);
        EXPECT_EQ(line.parity, given.parity);
        EXPECT_EQ(0, given.parityCheck);
        EXPECT_EQ(kSimPort, given.port);
        EXPECT_EQ(DWORD(100), given.readTimeout);
    }
}

struct PauseCase {
    int type;
    Call call;
    ULONGLONG ms; // virtual time the call waits
    // Defaults to success; only the case whose load cannot be sent states otherwise.
    BOOL result = TRUE;
};

TEST(ErgometerDriverTest, DriversPauseBeforeTheirCommands)
{
    const PauseCase cases[] = {
        {1, [](auto& d) { return d.SetSpeed(5); }, 100},
        // The treadmill echoes the command, shorter than the 25 bytes read: the read ends at its time-out.
        {2, [](auto& d) { return d.SetSlope(5); }, 100 + 100},
        {3, [](auto& d) { return d.SetLoad(50); }, 100},
        {4, [](auto& d) { return d.SetSpeed(5); }, 50},
        {51, [](auto& d) { return Query(d, &CErgometerDriver::GetSpeed); }, 600},
        {52, [](auto& d) { return d.Confirm(); }, 100},
        {53, [](auto& d) { return Query(d, &CErgometerDriver::GetHeartRate); }, 600},
        {54, [](auto& d) { return d.SetLoad(50); }, 600, FALSE}, // the load itself cannot be sent
        {55, [](auto& d) { return d.SetLoad(50); }, 100},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.type);
        DriverBench bench(c.type);
        // Opened before the clock is read, as the start-up exchange has pauses of its own.
        ASSERT_TRUE(bench.Open());
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(c.result, c.call(bench.Driver()));
        // Can be compared exactly because GetTickCount64 follows the virtual clock, which advances
        // only by the waits themselves.
        EXPECT_EQ(c.ms, GetTickCount64() - start);
    }
}

TEST(ErgometerDriverTest, VLT100SynchronisesForFiveSecondsUnderTheStatusWindow)
{
    DriverBench bench(ERGO_VLT100);
    ULONGLONG start = GetTickCount64();
    // Not the bench's Open, so that the measured time covers the driver's call alone.
    EXPECT_TRUE(bench.Driver().Open());
    // Ten pauses of 500 ms before the reads of an acknowledgement; the bicycle acknowledges the start
    // once, so the nine reads after it end at their time-out of 100 ms.
    EXPECT_EQ(ULONGLONG(10 * 500 + 9 * 100), GetTickCount64() - start);
    // The synchronising text comes first and 0 last, once the exchange is over.
    EXPECT_EQ((std::vector<UINT>{IDS_VLT100_SYNCHRONIZING, 0}), bench.status);

    size_t before = bench.Line().ReceivedTotal();
    start = GetTickCount64();
    bench.Driver().Close();
    EXPECT_EQ(ULONGLONG(1000), GetTickCount64() - start);
    // Leaving sends a closing command of 14 characters, counted from after the start-up bytes.
    EXPECT_EQ("3,0,0,32,0,0,2", bench.Line().Received(before, 14));
    EXPECT_FALSE(bench.Driver().Port());
}

TEST(ErgometerDriverTest, RemoteModeEndsOnClose)
{
    DriverBench bench(ERGO_ERGOSANA_P10);
    ASSERT_TRUE(bench.Open());
    size_t before = bench.Line().ReceivedTotal();
    bench.Driver().Close();
    EXPECT_EQ("F\r", bench.Line().Received(before, 2));
    bench.Driver().Close(); // harmless without a port
    // Uses the driver's Open because the bench counts from the first byte ever received and would
    // be satisfied by the earlier exchange.
    EXPECT_TRUE(bench.Driver().Open()) << "a driver opens again after Close";
}

TEST(ErgometerDriverTest, CachedValuesNeverTouchTheLine)
{
    DriverBench bench(ERGO_Q418C);
    ASSERT_TRUE(bench.Open());
    ASSERT_TRUE(bench.Driver().SetSpeed(8));
    ASSERT_TRUE(bench.Driver().SetSlope(3));
    ASSERT_TRUE(bench.Driver().SetLoad(120));
    size_t before = bench.Line().ReceivedTotal();
    // Start at 0, which differs from each value set above, so a getter that left its argument
    // untouched would fail the checks.
    double speed = 0, grade = 0, load = 0;
    EXPECT_TRUE(bench.Driver().GetSpeed(&speed, FALSE));
    EXPECT_TRUE(bench.Driver().GetSlope(&grade, FALSE));
    // Reached through the concrete type, unlike the speed and the grade, which are asked of the
    // base class.
    EXPECT_TRUE(static_cast<CDriverQ418C&>(bench.Driver()).GetLoad(&load, FALSE));
    EXPECT_EQ(8.0, speed);
    EXPECT_EQ(3.0, grade);
    EXPECT_EQ(120.0, load);
    EXPECT_EQ(120.0, bench.Driver().GetLastLoad());
    EXPECT_EQ(before, bench.Line().ReceivedTotal());

    // Asked, the treadmill gives back what it was set to, in its units.
    EXPECT_TRUE(bench.Driver().GetSpeed(&speed, TRUE));
    // 8 km/h is 4.97 mph. Cut to tenths that is 49, not 50, so the treadmill reports about 7.886
    // km/h instead of the stored 8.
    EXPECT_DOUBLE_EQ(49 * 0.1609344, speed); // 8 km/h went as 49 tenths of a mile per hour
    EXPECT_TRUE(bench.Driver().GetSlope(&grade, TRUE));
    // A grade of 3 fits the tenths of a percent that are sent, so unlike the speed it comes back
    // unchanged.
    EXPECT_DOUBLE_EQ(3.0, grade);
}

} // namespace
