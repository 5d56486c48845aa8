#include "devices/CommApi.h"
#include "devices/CommPortTable.h"
#include "core/Clock.h"
#include "core/LastError.h"
#include "core/Registry.h"

#include "EchoChecksumDevice.h"
#include "PseudoTerminal.h"
#include "SimHost.h"
#include "TermiosProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <optional>
#include <termios.h>
#include <tuple>
#include <unistd.h>

namespace {

using Bytes = std::vector<BYTE>;
constexpr auto kBound = std::chrono::seconds(20);

// A port of the system pointed at a simulated device's pseudo-terminal, as COM7.
class CommPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto device = std::make_unique<CEchoChecksumDevice>();
        device->AddCommand(0x39, {0x10, 0x20, 0x30});
        m_sim = std::make_unique<CSimHost>(std::move(device));
        m_sim->Start();
        m_table.Set(7, m_sim->SlavePath());
        CommPorts::SetTable(&m_table);
    }
    void TearDown() override
    {
        for (HANDLE h : m_open)
            CloseHandle(h);
        CommPorts::SetTable(nullptr);
    }

    HANDLE Open(const char* name = "COM7")
    {
        HANDLE h = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            m_open.push_back(h);
        return h;
    }
    static void SetTimeouts(HANDLE h, DWORD interval, DWORD multiplier, DWORD constant)
    {
        COMMTIMEOUTS to{interval, multiplier, constant, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(h, &to));
    }
    // Reads on another thread, so that a read that does not end fails the test instead of hanging it.
    static Bytes ReadBounded(HANDLE h, DWORD n)
    {
        auto read = std::async(std::launch::async, [h, n] {
            Bytes buffer(n);
            DWORD got = 0;
            if (!ReadFile(h, buffer.data(), n, &got, nullptr))
                return Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
            buffer.resize(got);
            return buffer;
        });
        if (read.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << "read did not end";
            PurgeComm(h, PURGE_RXABORT);
        }
        return read.get();
    }
    static void Write(HANDLE h, const Bytes& bytes)
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }

    CCommPortOverrides m_table;
    std::unique_ptr<CSimHost> m_sim;
    std::vector<HANDLE> m_open;
};

TEST(CommPortNames, RecogniseCommPortsOnly)
{
    struct Case {
        const char* name;
        int port;
    } cases[] = {
        {"COM1", 1},   {"\\\\.\\COM12", 12}, {"com3", 3}, {"COM255", 255}, {"COM0", 0}, {"COM256", 0},
        {"COM1x", 0},  {"COM", 0},           {"LPT1", 0}, {"COM01", 0},    {"\\\\.\\", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommPorts::PortNumber(c.name), c.port) << c.name;
}

TEST(CommPortNames, TableAnswersFirstThenTheHostNumbering)
{
    CCommPortOverrides table;
    table.Set(2, "/dev/ttyUSB0");
    CommPorts::SetTable(&table);
    EXPECT_EQ(CommPorts::DevicePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(CommPorts::DevicePath(3), "/dev/ttyS2");
    table.Remove(2);
    EXPECT_EQ(CommPorts::DevicePath(2), "/dev/ttyS1");
    CommPorts::SetTable(nullptr);
}

// The port table in the settings store, as an installation fills it in.
class CommPortSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CommPorts::SetTable(nullptr);
        RegDeleteTree(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey);
    }
    void TearDown() override { RegDeleteTree(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey); }

    static void SetValue(const char* name, DWORD type, const std::string& data)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(CommPortSettingsTest, KeyIsCreatedOnFirstUseAndUnsetPortsTakeTheHostNumbering)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CommPorts::DevicePath(3), "/dev/ttyS2");
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, CommPorts::kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(CommPortSettingsTest, PortOpensTheDeviceTheSettingsStoreNames)
{
    auto device = std::make_unique<CEchoChecksumDevice>();
    device->AddCommand(0x39, {0x10, 0x20});
    CSimHost sim(std::move(device));
    sim.Start();
    SetValue("COM7", REG_SZ, sim.SlavePath());

    HANDLE h = CreateFile("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    COMMTIMEOUTS to{0, 0, 10000, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(h, &to));
    const BYTE command = 0x39;
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, &command, 1, &done, nullptr));
    BYTE answer[4] = {};
    ASSERT_TRUE(ReadFile(h, answer, 4, &done, nullptr));
    EXPECT_EQ(Bytes(answer, answer + done), (Bytes{0x10, 0x20, 0x30, 0x39}));
    EXPECT_TRUE(CloseHandle(h));

    // A test's table in memory comes before the store.
    CCommPortOverrides table;
    table.Set(7, "/dev/null");
    CommPorts::SetTable(&table);
    EXPECT_EQ(CommPorts::DevicePath(7), "/dev/null");
    CommPorts::SetTable(nullptr);
}

TEST_F(CommPortSettingsTest, WronglyConfiguredPortFailsInsteadOfOpeningAnother)
{
    SetValue("COM2", REG_DWORD, "abc");
    SetValue("com3", REG_SZ, "");
    SetValue("COM4", REG_SZ, "ttyUSB0");
    for (const char* name : {"COM2", "COM3", "COM4"}) {
        SetLastError(0);
        EXPECT_EQ(CreateFile(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

TEST_F(CommPortTest, PortHandleIsAnOrdinaryKernelHandle)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    m_open.clear();
    // No transfer is ever pending on a port handle.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);

    // A duplicate keeps the port open after the first handle is closed.
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetTimeouts(copy, 0, 0, 5000);
    Write(copy, {0x39});
    EXPECT_EQ(ReadBounded(copy, 5).size(), 5u);
    ASSERT_TRUE(CloseHandle(copy));
    EXPECT_NE(Open(), INVALID_HANDLE_VALUE);

    // Other kernel objects are no ports.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    BYTE b;
    DWORD got;
    EXPECT_FALSE(ReadFile(event, &b, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DCB dcb;
    EXPECT_FALSE(GetCommState(event, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST_F(CommPortTest, OpensByEitherNameFormAndExclusively)
{
    HANDLE first = Open("\\\\.\\COM7");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);

    EXPECT_EQ(Open("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(m_sim->SlavePath().c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(CloseHandle(first));
    m_open.clear();
    EXPECT_NE(Open("COM7"), INVALID_HANDLE_VALUE);
}

TEST_F(CommPortTest, RefusesWhatIsNotASerialDevice)
{
    TempDir dir;
    std::string file = dir.file("plain");
    close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    m_table.Set(4, file);
    m_table.Set(5, dir.file("missing"));
    m_table.Set(6, "/dev/null");

    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"COM4", ERROR_FILE_NOT_FOUND},       {"COM5", ERROR_FILE_NOT_FOUND},
        {"COM6", ERROR_FILE_NOT_FOUND},       {"\\\\.\\COM0", ERROR_FILE_NOT_FOUND},
        {"PRN", ERROR_NOT_SUPPORTED},         {"relative/path", ERROR_NOT_SUPPORTED},
        {"C:\\data.txt", ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(CreateFile("COM7", GENERIC_READ, 0, nullptr, 1 /* CREATE_NEW */, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateFile("COM7", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CommPortTest, OpenedPortIsRawSoRequestsAreNotEchoed)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    TermiosProbe t;
    ASSERT_TRUE(ProbeTermios(m_sim->MasterFd(), t));
    EXPECT_EQ(t.lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.oflag & OPOST, 0u);
    EXPECT_EQ(t.iflag & (ICRNL | IXON | IXOFF | INPCK), 0u);
    EXPECT_EQ(t.cflag & CRTSCTS, 0u);

    // A carriage return and a line feed go through unchanged, and nothing comes back.
    SetTimeouts(h, MAXDWORD, 0, 0);
    Write(h, {'\r', '\n', 0x03});
    ASSERT_TRUE(m_sim->Log().WaitReceived(3, kBound));
    EXPECT_EQ(m_sim->Log().Received(), (Bytes{'\r', '\n', 0x03}));
    EXPECT_EQ(ReadBounded(h, 8), Bytes{});
}

struct LineCase {
    DWORD baud;
    BYTE size;
    BYTE parity;
    BYTE stop;
    bool parityCheck;
    tcflag_t expectCflag; // parity kind and stop bits as termios holds them
};

// A pseudo-terminal keeps the rate, the stop bits, the parity kind bits and parity checking that a
// port sets; it forces 8 data bits and no parity generation (CS8, PARENB off) whatever is asked, so
// frame size and parity enable are checked on the termios mapping itself (LineSettingsTest).
TEST_F(CommPortTest, LineSettingsReachThePseudoTerminal)
{
    const LineCase cases[] = {
        {9600, 8, NOPARITY, ONESTOPBIT, false, 0},
        {1200, 8, EVENPARITY, TWOSTOPBITS, true, CSTOPB},
        {4800, 7, ODDPARITY, ONESTOPBIT, true, PARODD},
        {57600, 8, MARKPARITY, ONESTOPBIT, false, PARODD | CMSPAR},
        {14400, 8, SPACEPARITY, ONESTOPBIT, false, CMSPAR},
        {56000, 7, NOPARITY, TWOSTOPBITS, false, CSTOPB},
        {128000, 8, NOPARITY, ONESTOPBIT, false, 0},
    };
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        DCB dcb;
        ASSERT_TRUE(GetCommState(h, &dcb));
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        dcb.fParity = c.parityCheck;
        ASSERT_TRUE(SetCommState(h, &dcb));

        // What the device side sees.
        TermiosProbe t;
        ASSERT_TRUE(ProbeTermios(m_sim->MasterFd(), t));
        EXPECT_EQ(t.rate, c.baud);
        EXPECT_EQ(t.cflag & (PARODD | CMSPAR | CSTOPB), c.expectCflag);
        EXPECT_EQ((t.iflag & INPCK) != 0, c.parityCheck);
        termios classic{};
        ASSERT_EQ(tcgetattr(m_sim->MasterFd(), &classic), 0);
        if (c.baud == 9600) {
            EXPECT_EQ(cfgetospeed(&classic), speed_t(B9600)); // standard rates keep their B constant
        }

        DCB back;
        ASSERT_TRUE(GetCommState(h, &back));
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.StopBits, c.stop);
        EXPECT_EQ(bool(back.fParity), c.parityCheck);
        EXPECT_TRUE(back.fBinary);
    }
}

TEST_F(CommPortTest, ImpossibleLineSettingsAreRefusedAndLeaveTheLine)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DCB good;
    ASSERT_TRUE(GetCommState(h, &good));
    good.BaudRate = 19200;
    ASSERT_TRUE(SetCommState(h, &good));

    struct Case {
        const char* what;
        void (*change)(DCB&);
        DWORD error;
    } cases[] = {
        {"no rate", [](DCB& d) { d.BaudRate = 0; }, ERROR_INVALID_PARAMETER},
        {"9 data bits", [](DCB& d) { d.ByteSize = 9; }, ERROR_INVALID_PARAMETER},
        {"parity 5", [](DCB& d) { d.Parity = 5; }, ERROR_INVALID_PARAMETER},
        {"1.5 stop bits with 8 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }, ERROR_INVALID_PARAMETER},
        {"2 stop bits with 5 data bits", [](DCB& d) { d.ByteSize = 5; d.StopBits = TWOSTOPBITS; }, ERROR_INVALID_PARAMETER},
        {"same XON and XOFF", [](DCB& d) { d.fOutX = 1; d.XonChar = d.XoffChar = 0x11; }, ERROR_INVALID_PARAMETER},
        {"DSR flow control", [](DCB& d) { d.fOutxDsrFlow = 1; }, ERROR_NOT_SUPPORTED},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        DCB bad = good;
        c.change(bad);
        EXPECT_FALSE(SetCommState(h, &bad)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    DCB now;
    ASSERT_TRUE(GetCommState(h, &now));
    EXPECT_EQ(now.BaudRate, 19200u);
    EXPECT_EQ(now.ByteSize, 8);
}

TEST_F(CommPortTest, PropertiesOfferTheRatesAndFramesTheSystemAsksFor)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMPROP p;
    ASSERT_TRUE(GetCommProperties(h, &p));
    EXPECT_EQ(p.dwProvSubType, PST_RS232);
    for (DWORD bit : {BAUD_110, BAUD_1200, BAUD_9600, BAUD_14400, BAUD_56K, BAUD_57600, BAUD_115200, BAUD_128K})
        EXPECT_TRUE(p.dwSettableBaud & bit) << bit;
    EXPECT_TRUE(p.dwSettableParams & SP_BAUD);
    EXPECT_TRUE(p.dwSettableParams & SP_PARITY_CHECK);
    EXPECT_TRUE(p.wSettableData & DATABITS_8);
    EXPECT_TRUE(p.wSettableStopParity & STOPBITS_10);
    EXPECT_TRUE(p.wSettableStopParity & PARITY_NONE);
    EXPECT_TRUE(p.dwProvCapabilities & PCF_TOTALTIMEOUTS);
    EXPECT_TRUE(p.dwProvCapabilities & PCF_INTTIMEOUTS);
}

// Reads of the device's answer (10 20 30, checksum 60, echo 39) under different time-outs and line
// faults: each read is asked for 'asked' bytes and must return with exactly what is listed.
TEST_F(CommPortTest, ReadsEndAsTheirTimeoutsSay)
{
    const Bytes frame{0x10, 0x20, 0x30, 0x60, 0x39};
    struct Case {
        const char* what;
        COMMTIMEOUTS timeouts;
        std::optional<SimFault> fault;
        DWORD asked;
        std::vector<Bytes> reads;
    } cases[] = {
        {"the whole answer within the total time-out", {0, 0, 5000, 0, 0}, {}, 5, {frame}},
        {"the total time-out ends a read with fewer bytes, then one with none", {0, 10, 50, 0, 0}, {}, 14,
         {frame, {}}},
        {"a frame split across two writes arrives whole", {0, 0, 10000, 0, 0}, SimFault::Split(2, 150), 5, {frame}},
        // No total time-out: only the gap between bytes ends the read.
        {"the interval time-out ends a read after a gap", {50, 0, 0, 0, 0}, SimFault::Split(2, 500), 5,
         {{0x10, 0x20}, {0x30, 0x60, 0x39}}},
    };
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetCommTimeouts(h, &c.timeouts));
        if (c.fault)
            m_sim->InjectFault(*c.fault);
        Write(h, {0x39});
        for (const auto& expected : c.reads)
            EXPECT_EQ(ReadBounded(h, c.asked), expected);
    }
}

TEST_F(CommPortTest, ImmediateReadTakesOnlyWhatIsThere)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetTimeouts(h, MAXDWORD, 0, 0);
    EXPECT_EQ(ReadBounded(h, 5), Bytes{});

    // Wait for the answer by a read that returns at its first byte, then take the rest at once.
    Write(h, {0x39});
    SetTimeouts(h, MAXDWORD, MAXDWORD, 10000);
    Bytes first = ReadBounded(h, 1);
    ASSERT_EQ(first, Bytes{0x10});
    ASSERT_TRUE(m_sim->Log().WaitSent(5, kBound));
    // The device sent its answer in one write, so all of it was there with the first byte.
    SetTimeouts(h, MAXDWORD, 0, 0);
    EXPECT_EQ(ReadBounded(h, 10), (Bytes{0x20, 0x30, 0x60, 0x39}));
}

TEST_F(CommPortTest, WaitForAnyByteEndsEmptyAtItsConstant)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetTimeouts(h, MAXDWORD, MAXDWORD, 30);
    EXPECT_EQ(ReadBounded(h, 5), Bytes{});
    COMMTIMEOUTS forbidden{MAXDWORD, MAXDWORD, MAXDWORD, 0, 0};
    EXPECT_FALSE(SetCommTimeouts(h, &forbidden));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CommPortTest, IntervalTimeoutStartsAtTheFirstByte)
{
    auto device = std::make_unique<CEchoChecksumDevice>();
    device->AddCommand(0x41, {0x01, 0x02}, true, 300); // answers after 300 ms
    CSimHost slow(std::move(device));
    slow.Start();
    m_table.Set(8, slow.SlavePath());
    HANDLE h = Open("COM8");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetTimeouts(h, 20, 0, 0);
    Write(h, {0x41});
    EXPECT_EQ(ReadBounded(h, 4), (Bytes{0x01, 0x02, 0x03, 0x41}));
}

TEST_F(CommPortTest, WriteTimeoutReturnsWithThePartThatWentOut)
{
    // Nobody reads this line, so its queue fills up.
    CPseudoTerminal deaf;
    m_table.Set(9, deaf.SlavePath());
    HANDLE h = Open("COM9");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS to{0, 0, 0, 0, 100};
    ASSERT_TRUE(SetCommTimeouts(h, &to));
    Bytes big(1 << 20, 0x55);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, big.data(), DWORD(big.size()), &written, nullptr));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
}

TEST_F(CommPortTest, PurgeDropsWaitingInputAndQueueCountsShowIt)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    m_sim->SendRaw({1, 2, 3, 4, 5, 6});
    SetTimeouts(h, MAXDWORD, MAXDWORD, 10000);
    ASSERT_EQ(ReadBounded(h, 1), Bytes{1});

    COMSTAT stat{};
    DWORD errors = 99;
    ASSERT_TRUE(ClearCommError(h, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(stat.cbInQue, 5u);
    EXPECT_EQ(stat.cbOutQue, 0u);

    ASSERT_TRUE(PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR));
    ASSERT_TRUE(ClearCommError(h, &errors, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);

    m_sim->SendRaw({9});
    EXPECT_EQ(ReadBounded(h, 3), Bytes{9});
    EXPECT_FALSE(PurgeComm(h, 0x10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CommPortTest, ModemLinesSwitchWithoutFailingOnAPseudoTerminal)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (DWORD f : {SETDTR, CLRDTR, SETRTS, CLRRTS})
        EXPECT_TRUE(EscapeCommFunction(h, f)) << f;
    EXPECT_FALSE(EscapeCommFunction(h, 77));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Time-outs run on the platform clock: under a virtual clock a read on a silent line waits until the
// test moves the time past its deadline, however long that is; a clock that advances itself ends it
// at once, after the device's grace, and reads what a device answers within that grace.
TEST_F(CommPortTest, ReadTimeoutsRunOnThePlatformClock)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        VirtualClock clock;
        SetTimeouts(h, 0, 0, 3'600'000);
        auto read = std::async(std::launch::async, [h] { return ReadBounded(h, 5); });
        ASSERT_TRUE(clock.WaitForTimedWaits(1));
        clock.Advance(3'600'000 - 1);
        EXPECT_EQ(1, clock.TimedWaits()) << "a millisecond before its deadline the read still waits";
        clock.Advance(1);
        EXPECT_EQ(read.get(), Bytes{});
    }
    VirtualClock clock(0, true);
    SetTimeouts(h, 0, 0, 5000);
    EXPECT_EQ(ReadBounded(h, 5), Bytes{});
    EXPECT_EQ(5000u, GetTickCount());
    Write(h, {0x39});
    EXPECT_EQ(ReadBounded(h, 5), (Bytes{0x10, 0x20, 0x30, 0x60, 0x39}));
    EXPECT_EQ(5000u, GetTickCount()) << "an answer within the grace takes no virtual time";
}

TEST_F(CommPortTest, ClosingEndsABlockedReadAndKillsTheHandle)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A read that no byte and no time will end: virtual time that the test never moves. Once it
    // waits (a timed wait of the clock), the close ends it as aborted. (A read that began after the
    // close would find no handle and fail with ERROR_INVALID_HANDLE instead, as the end shows.)
    VirtualClock clock;
    SetTimeouts(h, 0, 0, 3'600'000);
    auto read = std::async(std::launch::async, [h] {
        BYTE buffer[5];
        DWORD got = 0;
        BOOL ok = ReadFile(h, buffer, 5, &got, nullptr);
        return std::make_pair(ok, GetLastError());
    });
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    ASSERT_TRUE(CloseHandle(h));
    m_open.clear();
    ASSERT_EQ(read.wait_for(kBound), std::future_status::ready);
    auto [ok, error] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);

    BYTE b;
    DWORD got;
    EXPECT_FALSE(ReadFile(h, &b, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(h));
}

// The other end of the line goes away (an adapter unplugged, a device program ended): a read that
// waits without a time-out fails at once instead of waiting on a line that stays ready and never
// brings a byte.
TEST_F(CommPortTest, ALineWhoseOtherEndIsGoneEndsTheRead)
{
    auto far = std::make_unique<CPseudoTerminal>();
    m_table.Set(9, far->SlavePath());
    HANDLE h = Open("COM9");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetTimeouts(h, 0, 0, 0);
    auto read = std::async(std::launch::async, [h] {
        BYTE buffer[5];
        DWORD got = 0;
        BOOL ok = ReadFile(h, buffer, 5, &got, nullptr);
        return std::make_tuple(ok, GetLastError(), got);
    });
    far.reset();
    ASSERT_EQ(read.wait_for(kBound), std::future_status::ready) << "the read never ended";
    auto [ok, error, got] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(got, 0u);
}

TEST_F(CommPortTest, PurgeAbortEndsAReadButNotTheNextOne)
{
    HANDLE h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetTimeouts(h, 0, 0, 0);
    auto read = std::async(std::launch::async, [&] {
        BYTE buffer[5];
        DWORD got = 0;
        BOOL ok = ReadFile(h, buffer, 5, &got, nullptr);
        return std::make_pair(ok, GetLastError());
    });
    // The abort may come before the read starts waiting; repeat it until the read has ended, within
    // the bound of every wait of these tests.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (read.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the read never ended";
        ASSERT_TRUE(PurgeComm(h, PURGE_RXABORT));
    }
    auto [ok, error] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);

    SetTimeouts(h, 0, 0, 5000);
    Write(h, {0x39});
    EXPECT_EQ(ReadBounded(h, 5).size(), 5u);
}

} // namespace
