/*
 * Tests CSerialPort against a scripted device behind a simulated line, and the byte log CFrameLog
 * by itself. Most port tests map a port number to the line, open the port and look at settings,
 * return values and received bytes. Where a reply is needed, the device sends it only once Trigger
 * has written its byte, so faults and purges have to come before that. ReadFrame is run through a
 * table of intact, shifted and broken replies.
 */
#include "measure/unit/FrameLog.h"
#include "measure/unit/SerialPort.h"

#include "core/LastError.h"

#include "ScriptedDevice.h"
#include "../SimLine.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr BYTE kTrigger = 0x39;

// Everything except the port number keeps its initial value, so the tests run with the port's
// defaults.
SerialPortSettings OnPort(DWORD port)
{
    SerialPortSettings settings;
    settings.port = port;
    return settings;
}

// A device that answers the trigger byte with 'reply'.
std::unique_ptr<CScriptedDevice> Answering(Bytes reply)
{
    auto device = std::make_unique<CScriptedDevice>();
    device->AddRule({{kTrigger}, std::move(reply), 0});
    return device;
}

void Trigger(CSerialPort& port)
{
    // A failed write ends only this helper; the test goes on and then finds no reply.
    DWORD written = 0;
    ASSERT_TRUE(port.Write(&kTrigger, 1, &written));
}

TEST(SerialPortTest, ZeroSettingsOpenCom2At9600With8N1AndTheDefaultTimeouts)
{
    // The line sits on port 2 because settings with port 0 fall back to COM2.
    SimLine line(std::make_unique<CScriptedDevice>(), 2);
    CSerialPort port(SerialPortSettings{});
    EXPECT_EQ(CString("COM2"), port.PortName());
    ASSERT_TRUE(port.Open());

    DCB dcb{};
    // IsOpen returns the port's handle, which counts as false when closed and can be passed to the
    // Win32 calls.
    ASSERT_TRUE(GetCommState(port.IsOpen(), &dcb));
    EXPECT_EQ(DWORD(9600), dcb.BaudRate);
    EXPECT_EQ(8, dcb.ByteSize);
    EXPECT_EQ(NOPARITY, dcb.Parity);
    EXPECT_EQ(ONESTOPBIT, dcb.StopBits);
    EXPECT_EQ(0u, dcb.fParity);
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port.IsOpen(), &timeouts));
    EXPECT_EQ(DWORD(100), timeouts.ReadTotalTimeoutConstant);
    EXPECT_EQ(CSerialPort::kWriteTimeout, timeouts.WriteTotalTimeoutConstant);

    DWORD ms = 0;
    // Changing the read time-out must keep the write time-out, although Win32 sets both in one
    // structure.
    ASSERT_TRUE(port.SetReadTimeout(250));
    ASSERT_TRUE(port.GetReadTimeout(&ms));
    EXPECT_EQ(DWORD(250), ms);
    ASSERT_TRUE(GetCommTimeouts(port.IsOpen(), &timeouts));
    EXPECT_EQ(CSerialPort::kWriteTimeout, timeouts.WriteTotalTimeoutConstant);
    EXPECT_TRUE(port.EscapeComm(SETDTR));
    EXPECT_TRUE(port.EscapeComm(CLRDTR));

    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPortTest, APortNumberIsOpenedAsItIsOrNotAtAll)
{
    SimLine line(std::make_unique<CScriptedDevice>(), 9);
    CSerialPort nine(OnPort(9));
    ASSERT_TRUE(nine.Open());
    EXPECT_EQ(CString("COM9"), nine.PortName());
    nine.Close();

    // Beyond the ports that can be named: a clear failure, not some other port.
    line.Table().Set(2, line.Sim().SlavePath());
    CSerialPort beyond(OnPort(CSerialPort::kMaxPort + 1));
    EXPECT_FALSE(beyond.Open());
    // The error code is read at once, since later calls may overwrite it.
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(beyond.IsOpen());
    CSerialPort two(OnPort(2));
    EXPECT_TRUE(two.Open()) << "the failed open must not hold another port";
}

TEST(SerialPortTest, AMissingDeviceLeavesThePortClosed)
{
    CCommPortOverrides table;
    table.Set(int(kSimPort), "/nonexistent/tty");
    CommPorts::SetTable(&table);
    CSerialPort port(OnPort(kSimPort));
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    // The table is a local object; the global pointer has to be cleared before it goes out of
    // scope. The checks above are EXPECTs, so a failure still reaches this line.
    CommPorts::SetTable(nullptr);
}

TEST(SerialPortTest, AClosedPortDoesNothing)
{
    CSerialPort port(OnPort(kSimPort));
    BYTE buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The count and the 0xAA bytes are markers: a call refused on a closed port must not touch its
    // outputs.
    DWORD count = 77;
    EXPECT_FALSE(port.Read(buffer, 4, &count));
    EXPECT_FALSE(port.ReadFrame(buffer, 4, &count, 0x55));
    EXPECT_FALSE(port.Write(buffer, 4, &count));
    EXPECT_EQ(DWORD(77), count);
    EXPECT_EQ(Bytes(4, 0xAA), Bytes(buffer, buffer + 4));
    EXPECT_FALSE(port.Purge());
    EXPECT_FALSE(port.EscapeComm(SETDTR));
    EXPECT_FALSE(port.SetReadTimeout(10));
    EXPECT_FALSE(port.GetReadTimeout(&count));
    EXPECT_FALSE(port.Close());
}

TEST(SerialPortTest, PurgeDropsWhatWaitsAndReadTakesWhatFollows)
{
    SimLine line(Answering({0x10, 0x20}));
    CSerialPort port(OnPort(kSimPort));
    ASSERT_TRUE(port.Open());
    line.Sim().SendRaw({1, 2, 3, 4, 5});
    // The first byte read shows that the bytes, written at once, have reached the port.
    BYTE buffer[8] = {};
    DWORD count = 0;
    ASSERT_TRUE(port.Read(buffer, 1, &count));
    ASSERT_EQ(DWORD(1), count);
    ASSERT_TRUE(port.Purge());
    Trigger(port);
    // Had the purge left the waiting bytes, this read would return 2 and 3 rather than the reply.
    ASSERT_TRUE(port.Read(buffer, 2, &count));
    EXPECT_EQ((Bytes{0x10, 0x20}), Bytes(buffer, buffer + count));
    // The read comes back after the time-out with what there is.
    ASSERT_TRUE(port.Read(buffer, 8, &count));
    // Read reports success even with no data, so callers must look at the count.
    EXPECT_EQ(DWORD(0), count);
}

// One reply and what ReadFrame makes of it. On failure the frame is what had arrived so far, which
// may be nothing.
struct FrameCase {
    const char* name;
    Bytes reply;
    SimFault fault;
    BOOL result;
    Bytes frame; // what the buffer holds, up to the count
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FrameCase. It
// prints the name in place of the raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ReadFrameTest, FindsOrRealignsTheFrame)
{
    const FrameCase& c = GetParam();
    SimLine line(Answering(c.reply));
    // The fault has to be in place before the trigger, because it acts on the reply.
    line.Sim().InjectFault(c.fault);
    CSerialPort port(OnPort(kSimPort));
    ASSERT_TRUE(port.Open());
    Trigger(port);
    BYTE buffer[4] = {};
    DWORD count = 99;
    EXPECT_EQ(c.result, port.ReadFrame(buffer, 4, &count, 0x55));
    EXPECT_EQ(c.frame, Bytes(buffer, buffer + count));
}

// Stray with no bytes means no fault. In "one byte early" the first four bytes are 03 55 10 20;
// the frame moves up by one and 30 is read to fill it. In the next case the 0x55 after 0x40 is
// passed over, the one after 0x03 is taken, and 07 08 complete the frame. Without a start byte all
// four bytes are dropped and four more are read.
const FrameCase kFrameCases[] = {
    {"whole", {0x55, 1, 2, 3}, SimFault::Stray({}), TRUE, {0x55, 1, 2, 3}},
    {"split", {0x55, 1, 2, 3}, SimFault::Split(2, 30), TRUE, {0x55, 1, 2, 3}},
    {"one byte early", {0x03, 0x55, 0x10, 0x20, 0x30}, SimFault::Stray({}), TRUE, {0x55, 0x10, 0x20, 0x30}},
    // A start byte after a byte of 0x14 or more is not taken as a frame start.
    {"start after a data byte", {0x40, 0x55, 0x03, 0x55, 0x07, 0x08}, SimFault::Stray({}), TRUE, {0x55, 0x07, 0x08}},
    {"no start byte", {0xAA, 0xBB, 0xCC, 0xDD, 0x55, 1, 2, 3}, SimFault::Stray({}), TRUE, {0x55, 1, 2, 3}},
    {"stops mid-frame", {0x55, 1}, SimFault::Stray({}), FALSE, {0x55, 1}},
    {"silence", {0x55, 1, 2, 3}, SimFault::Silence(), FALSE, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadFrameTest, testing::ValuesIn(kFrameCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "one
                             // byte early" becomes one_byte_early. Two cases must not end up with
                             // the same name.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The log counts bytes, not frames: 3 and then 2 bytes make 5, though a frame has 14. An append
// need not hold a whole frame, and one of 0 bytes changes nothing.
TEST(FrameLogTest, AppendsAtTheEndAndReturnsTheNewSize)
{
    CFrameLog log(14, 100);
    const BYTE a[] = {1, 2, 3};
    const BYTE b[] = {4, 5};
    EXPECT_EQ(3, log.Append(a, 3));
    EXPECT_EQ(5, log.Append(b, 2));
    EXPECT_EQ(5, log.Append(b, 0));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), Bytes(log.GetData(), log.GetData() + log.GetSize()));
    EXPECT_EQ(14, log.FrameSize());
}

} // namespace
