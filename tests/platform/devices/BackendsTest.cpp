/*
 * Checks the HID, FTDI and port I/O layers, mostly against simulated hardware and partly against
 * the host's own backends. A test installs a backend through SetBackend, then drives it through
 * the public interface: IHidBackend, the FT_ functions or IPortIo. The test keeps the simulation
 * object itself to queue input, unplug units and look at what was written. The installed backend
 * is a pointer to an object the fixture or test owns, so it has to be installed before the first
 * call and stay alive while in use.
 */
#include "devices/Ftd2xx.h"
#include "devices/HidApiBackend.h"
#include "devices/HostPortIo.h"
#include "devices/LibFtdiBackend.h"
#include "devices/SimFtdiBackend.h"
#include "devices/SimHidBackend.h"
#include "devices/SimPortIo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Bytes = std::vector<BYTE>;

// Each test gets a fresh simulation. TearDown runs before m_sim is destroyed, so the installed
// pointer is withdrawn while its object still exists.
class HidTest : public testing::Test {
protected:
    void SetUp() override { HidDevices::SetBackend(&m_sim); }
    void TearDown() override { HidDevices::SetBackend(nullptr); }
    CSimHidBackend m_sim;
};

TEST_F(HidTest, DevicesAreFoundByProductAndExchangeReports)
{
    m_sim.AddDevice(u"Keyboard", 0x046D, 0xC31C);
    std::string unit = m_sim.AddDevice(u"Spirometer USB v2", 0x1234, 0x0001);

    IHidBackend& hid = HidDevices::Backend();
    auto found = hid.Enumerate();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].product, u"Spirometer USB v2");
    EXPECT_EQ(found[1].vendorId, 0x1234);

    auto device = hid.Open(found[1].path);
    ASSERT_NE(device, nullptr);
    // The leading 0x00 is the HID report id, with the command 0x39 after it. The id counts as a
    // written byte, hence the result of 2, and it also shows up in the recorded report.
    const Bytes request{0x00, 0x39};
    EXPECT_EQ(device->Write(request.data(), request.size()), 2);
    EXPECT_EQ(m_sim.Written(unit), std::vector<Bytes>{request});

    BYTE buffer[8];
    EXPECT_EQ(device->Read(buffer, sizeof buffer, 0), 0); // nothing there: no wait
    m_sim.QueueInput(unit, {1, 2, 3});
    ASSERT_EQ(device->Read(buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));

    // A report that arrives while a read waits ends that read.
    std::thread late([&] { m_sim.QueueInput(unit, {9}); });
    // The 20000 is an upper limit and not a delay: the queued report ends the read early. The
    // result is also 1 if the thread queues its report before the read begins, so the test does
    // not depend on which comes first.
    EXPECT_EQ(device->Read(buffer, sizeof buffer, 20000), 1);
    late.join();
    EXPECT_EQ(buffer[0], 9);

    m_sim.Unplug(unit);
    // A time-out of -1 means wait without limit, so this read returns only because the unplugged
    // device is reported as an error. The keyboard stays attached, which is why one device is
    // still listed below.
    EXPECT_EQ(device->Read(buffer, sizeof buffer, -1), -1);
    EXPECT_EQ(device->Write(request.data(), request.size()), -1);
    EXPECT_EQ(hid.Enumerate().size(), 1u);
    EXPECT_EQ(hid.Open(unit), nullptr);
}

TEST(HidHost, UnknownPathDoesNotOpen)
{
    CHidApiBackend host;
    // The host may have any number of HID devices, including none, so the loop checks only what
    // must hold for whichever are present.
    for (const auto& d : host.Enumerate())
        EXPECT_FALSE(d.path.empty());
    EXPECT_EQ(host.Open("/nonexistent/hidraw99"), nullptr);
}

class FtdiTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The unit answers a command byte with 3 data bytes, their sum and the command.
        m_sim.AddDevice("USB Spiro", "FT000001", [](const Bytes& w) {
            // The sum is 0x01 + 0x02 + 0x03 = 0x06. With the last written byte appended, a write
            // of 0x39 yields the five bytes 01 02 03 06 39.
            Bytes reply{0x01, 0x02, 0x03, 0x06};
            reply.push_back(w.back());
            return reply;
        });
        m_sim.AddDevice("USB Relay", "FT000002", nullptr);
        FtdiDevices::SetBackend(&m_sim);
    }
    void TearDown() override { FtdiDevices::SetBackend(nullptr); }
    CSimFtdiBackend m_sim;
};

TEST_F(FtdiTest, ListsOpensByDescriptionAndExchangesBytes)
{
    DWORD count = 0;
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 2u);
    std::vector<FT_DEVICE_LIST_INFO_NODE> nodes(count);
    ASSERT_EQ(FT_GetDeviceInfoList(nodes.data(), &count), FT_OK);
    // The spirometer was added first but is expected second, so list positions do not follow the
    // order of the AddDevice calls.
    EXPECT_STREQ(nodes[0].Description, "USB Relay");
    EXPECT_STREQ(nodes[1].Description, "USB Spiro");
    EXPECT_STREQ(nodes[1].SerialNumber, "FT000001");

    FT_HANDLE h = nullptr;
    ASSERT_EQ(FT_OpenEx(nodes[1].Description, FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    ASSERT_EQ(FT_SetLatencyTimer(h, 2), FT_OK);
    EXPECT_EQ(m_sim.LatencyTimer("USB Spiro"), 2);
    ASSERT_EQ(FT_SetTimeouts(h, 100, 50), FT_OK);
    EXPECT_EQ(m_sim.ReadTimeout("USB Spiro"), 100u);

    BYTE cmd = 0x39;
    DWORD done = 0;
    ASSERT_EQ(FT_Write(h, &cmd, 1, &done), FT_OK);
    EXPECT_EQ(done, 1u);
    BYTE reply[16] = {};
    // Asks for 16 bytes while the unit sends 5. The short read still returns FT_OK, and done tells
    // how much of the buffer is valid.
    ASSERT_EQ(FT_Read(h, reply, 16, &done), FT_OK);
    EXPECT_EQ(Bytes(reply, reply + done), (Bytes{0x01, 0x02, 0x03, 0x06, 0x39}));
    EXPECT_EQ(m_sim.Written("USB Spiro"), Bytes{0x39});

    // The open device shows as opened and cannot be opened twice.
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
    // count is passed in as the room in nodes and comes back as the number filled in. It is still
    // 2 here, so the vector from the first listing is large enough.
    ASSERT_EQ(FT_GetDeviceInfoList(nodes.data(), &count), FT_OK);
    EXPECT_EQ(nodes[1].Flags & FT_FLAGS_OPENED, ULONG(FT_FLAGS_OPENED));
    FT_HANDLE second = nullptr;
    // A device already in use gives the same status as one that does not exist; only the opened
    // flag in the list tells them apart.
    EXPECT_EQ(FT_OpenEx(nodes[1].Description, FT_OPEN_BY_DESCRIPTION, &second), FT_DEVICE_NOT_FOUND);

    ASSERT_EQ(FT_Close(h), FT_OK);
    EXPECT_EQ(FT_Close(h), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Write(h, &cmd, 1, &done), FT_INVALID_HANDLE);
}

TEST_F(FtdiTest, RefusesWhatTheDriverRefuses)
{
    FT_HANDLE h = nullptr;
    char name[] = "USB Spiro";
    // The flag is what gets refused here: an unknown name under a supported flag gives
    // FT_DEVICE_NOT_FOUND, as the next check shows.
    EXPECT_EQ(FT_OpenEx(name, FT_OPEN_BY_SERIAL_NUMBER, &h), FT_INVALID_PARAMETER);
    char missing[] = "USB Nothing";
    EXPECT_EQ(FT_OpenEx(missing, FT_OPEN_BY_DESCRIPTION, &h), FT_DEVICE_NOT_FOUND);
    ASSERT_EQ(FT_OpenEx(name, FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    // One below the value 2 that the test above sets successfully. The refusal leaves the handle
    // usable, so it can still be closed normally.
    EXPECT_EQ(FT_SetLatencyTimer(h, 1), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_Close(h), FT_OK);
}

TEST(FtdiHost, ListingWithoutDevicesGivesAnEmptyList)
{
    // Whatever the machine has attached, the count and the list agree; without USB access the
    // listing fails cleanly.
    CLibFtdiBackend host;
    FtdiDevices::SetBackend(&host);
    // A start value that is not 0, so the failure branch proves that the call itself resets the
    // count.
    DWORD count = 99;
    FT_STATUS status = FT_CreateDeviceInfoList(&count);
    if (status == FT_OK) {
        // One spare element keeps the buffer non-empty when nothing is attached. With no devices,
        // room goes in as 1 and must come back as 0.
        std::vector<FT_DEVICE_LIST_INFO_NODE> nodes(count + 1);
        DWORD room = DWORD(nodes.size());
        ASSERT_EQ(FT_GetDeviceInfoList(nodes.data(), &room), FT_OK);
        EXPECT_EQ(room, count);
    } else {
        EXPECT_EQ(status, FT_OTHER_ERROR);
        EXPECT_EQ(count, 0u);
    }
    char name[] = "No Such FTDI Device 1234";
    FT_HANDLE h = nullptr;
    EXPECT_EQ(FT_OpenEx(name, FT_OPEN_BY_DESCRIPTION, &h), FT_DEVICE_NOT_FOUND);
    FtdiDevices::SetBackend(nullptr);
}

TEST(PortIo, SimulatedCardAnswersHandshakesThroughTheInstalledBackend)
{
    CSimPortIo sim;
    // Grants 0x2A0 to 0x2AF. The test then acquires only 0x2A4 to 0x2A7, which leaves 0x2A0
    // permitted but not acquired for the checks at the end.
    sim.Allow(0x2A0, 16);
    PortIo::SetBackend(&sim);
    IPortIo& io = PortIo::Backend();

    EXPECT_FALSE(io.Acquire(0x378, 3)); // not a port the simulation grants
    ASSERT_TRUE(io.Acquire(0x2A4, 4));

    // Port C of the card: bit 4 low means data ready; the data goes away once acknowledged.
    bool ready = true;
    // 0xEF has bit 4 clear and 0xFF has it set, so masking with 0x10 gives 0 until the write of
    // 0xFD flips ready.
    sim.OnRead(0x2A6, [&] { return BYTE(ready ? 0xEF : 0xFF); });
    sim.OnWrite(0x2A6, [&](BYTE v) {
        if (v == 0xFD)
            ready = false;
    });
    sim.OnRead(0x2A4, [] { return BYTE(0x5A); });

    EXPECT_EQ(io.In(0x2A6) & 0x10, 0);
    EXPECT_EQ(io.In(0x2A4), 0x5A);
    io.Out(0x2A6, 0xFD);
    EXPECT_EQ(io.In(0x2A6) & 0x10, 0x10);
    io.Out(0x2A5, 0x3C);
    EXPECT_EQ(io.In(0x2A5), 0x3C); // a latch reads back what was written

    // Ports not acquired float high and take no writes.
    EXPECT_EQ(io.In(0x2A0), 0xFF);
    io.Out(0x2A0, 0x00);
    // The log holds the two writes to acquired ports in order; the one to 0x2A0 is absent.
    EXPECT_EQ(sim.Writes(), (std::vector<std::pair<WORD, BYTE>>{{0x2A6, 0xFD}, {0x2A5, 0x3C}}));
    PortIo::SetBackend(nullptr);
}

TEST(PortIo, HostBackendNeverTouchesPortsItWasNotGranted)
{
    CHostPortIo host;
    // Two ports from 0x3FF would include 0x400, one past the last port ioperm can grant. The call
    // below is refused for its length of zero.
    EXPECT_FALSE(host.Acquire(0x3FF, 2)); // beyond the ports ioperm reaches
    EXPECT_FALSE(host.Acquire(0x2A0, 0));
    // Without a grant, these would fault the process if they reached the hardware.
    EXPECT_EQ(host.In(0x2A4), 0xFF);
    host.Out(0x2A4, 0x00);
}

} // namespace
