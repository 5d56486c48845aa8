/*
 * Exercises three USB transports (HID reports, flash access over pipes and FTDI devices) against
 * simulated backends in place of hardware. Each backend is installed through a static setter as a
 * plain pointer to an object of the test, so it has to be set before a transport is opened and
 * taken out again before that object goes away. The tests then drive the transport and compare its
 * results and error codes with what the backend recorded or was told to do.
 */
#include "devices/HidDevice.h"
#include "devices/USBAT.h"
#include "devices/USBFT.h"

#include "SimFlashPipes.h"
#include "devices/FtdiBackend.h"
#include "devices/SimFtdiBackend.h"
#include "devices/SimHidBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- HID ------------------------------------------------------------------------------------------

class HidDeviceTest : public testing::Test {
protected:
    HidDeviceTest() { HidDevices::SetBackend(&m_backend); }
    ~HidDeviceTest() override { HidDevices::SetBackend(nullptr); }

    // A transport looking for 'product'.
    std::unique_ptr<CHidDevice> Transport(const char* product, int timeout = 0)
    {
        // The device is handed back initialized but not open, so that tests can also check
        // searches that find nothing. With the default time-out of 0 the read test queues its
        // input first.
        auto device = std::make_unique<CHidDevice>();
        CHidDeviceData data;
        data.m_strProduct = product;
        device->Init(&data, timeout);
        return device;
    }

    CSimHidBackend m_backend;
};

TEST(HidProductMatch, TheProductStringNeedOnlyBeginWithTheWantedText)
{
    // A product shorter than the wanted text fails, and an empty wanted text matches everything,
    // even an empty product. In the last case U+0141 has the low byte 0x41, the letter A, so it
    // equals the first letter of the wanted text.
    struct Case {
        std::u16string product;
        const char* wanted;
        bool matches;
    } cases[] = {
        {u"Oximeter 3100", "Oximeter", true},
        {u"Oximeter", "Oximeter", true},
        {u"Oxi", "Oximeter", false},
        {u"Spirometer", "Oximeter", false},
        {u"anything", "", true},
        {u"", "", true},
        {u"\u0141ukasz", "\x41ukasz", true}, // only the low byte of each unit counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHidDevice::ProductMatches(c.product, c.wanted), c.matches) << c.wanted;
}

TEST_F(HidDeviceTest, OpensTheFirstMatchingDeviceAndExchangesReports)
{
    // The device that does not match is added first, so the search has to pass over it.
    m_backend.AddDevice(u"Spirometer");
    std::string oximeter = m_backend.AddDevice(u"Oximeter 3100");
    auto device = Transport("Oxi");
    ASSERT_TRUE(device->Open());
    EXPECT_TRUE(device->IsOpen());
    BYTE report[3] = {0, 0x11, 0x22};
    DWORD done = 0;
    EXPECT_TRUE(device->Write(3, report, &done));
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(m_backend.Written(oximeter), std::vector<std::vector<BYTE>>{Bytes(report, report + 3)});

    // The read asks for 8 bytes and succeeds with the 3 of the queued report: the count, not the
    // size of the buffer, tells how much is valid.
    m_backend.QueueInput(oximeter, {0, 0x60, 0x61});
    BYTE in[8] = {};
    EXPECT_TRUE(device->Read(8, in, &done));
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(in[1], 0x60);
    EXPECT_TRUE(device->Close());
    EXPECT_FALSE(device->IsOpen());

    EXPECT_FALSE(Transport("Ergometer")->Open());
    // An empty product name accepts whichever device is found.
    auto any = Transport("");
    EXPECT_TRUE(any->Open());
}

TEST_F(HidDeviceTest, WithATimeOutAReadTakesOnlyWhatIsThere)
{
    std::string path = m_backend.AddDevice(u"Oximeter");
    auto device = Transport("Oximeter", 100);
    ASSERT_TRUE(device->Open());
    BYTE in[4] = {};
    // Starts at a value that no read here returns, so the 0 below proves that a failed read resets
    // the count.
    DWORD done = 7;
    EXPECT_FALSE(device->Read(4, in, &done)); // nothing there: given up at once
    EXPECT_EQ(done, 0u);
    m_backend.QueueInput(path, {0, 1});
    EXPECT_TRUE(device->Read(4, in, &done));
    EXPECT_EQ(done, 2u);
}

// ---- USB pipes and flash --------------------------------------------------------------------------

class USBATTest : public testing::Test {
protected:
    USBATTest()
    {
        UsbPipes::SetBackend(&m_pipes);
        // Each flash byte holds the low byte of its own address, so a value read back shows where
        // it came from.
        std::iota(m_pipes.Flash().begin(), m_pipes.Flash().end(), std::uint8_t(0));
    }
    ~USBATTest() override { UsbPipes::SetBackend(nullptr); }

    CSimFlashPipes m_pipes;
    CUSBAT m_usb;
};

TEST(USBATHost, WithoutTheVendorDriverNoDeviceIsFound)
{
    // No fixture and so no backend here: the search and the open both have to fail cleanly.
    CUSBAT usb;
    EXPECT_FALSE(usb.SearchForDevice());
    EXPECT_FALSE(usb.Open());
    EXPECT_FALSE(usb.IsOpen());
}

TEST_F(USBATTest, FlashBlocksAreReadAndWrittenByNumber)
{
    ASSERT_TRUE(m_usb.Open());
    // Block 14 is 24 bytes long and starts at address 8, so byte i reads 8 + i. The same address
    // and length appear in the request recorded below.
    BYTE block14[24];
    ASSERT_TRUE(m_usb.GetDataFromFlash(14, block14));
    EXPECT_EQ(m_usb.GetLastError(), 0u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(block14[i], 8 + i);
    EXPECT_EQ(m_pipes.Requests(), (Bytes{0x80, 8, 24, 0, 0}));

    // Block 19 covers the 4 bytes from address 64 to 67. Byte 68 still holding 68 shows that the
    // write stopped at the end of the block.
    BYTE value[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_TRUE(m_usb.SetDataToFlash(19, value));
    EXPECT_EQ(m_pipes.Flash()[64], 0xDE);
    EXPECT_EQ(m_pipes.Flash()[67], 0xEF);
    EXPECT_EQ(m_pipes.Flash()[68], 68);

    BYTE named[3] = {};
    // For block 1 the caller names the place itself: 3 bytes from address 100, so the last of them
    // reads 102.
    USBATFlashBlock place{100, 3, named};
    ASSERT_TRUE(m_usb.GetDataFromFlash(1, &place));
    EXPECT_EQ(named[2], 102);
}

TEST_F(USBATTest, EachStepOfTheExchangeHasItsErrorCode)
{
    // The device is still closed here. Bad arguments are refused first, with 17 for reads and 28
    // for writes. Block 13 with a real buffer passes that check and fails on the closed device
    // instead, with 16 and 27.
    BYTE buffer[24];
    EXPECT_FALSE(m_usb.GetDataFromFlash(99, buffer));
    EXPECT_EQ(m_usb.GetLastError(), 17u);
    EXPECT_FALSE(m_usb.GetDataFromFlash(13, nullptr));
    EXPECT_EQ(m_usb.GetLastError(), 17u);
    EXPECT_FALSE(m_usb.SetDataToFlash(12, buffer));
    EXPECT_EQ(m_usb.GetLastError(), 28u);
    EXPECT_TRUE(m_pipes.Requests().empty()); // refused without any traffic
    EXPECT_FALSE(m_usb.GetDataFromFlash(13, buffer));
    EXPECT_EQ(m_usb.GetLastError(), 16u);
    EXPECT_FALSE(m_usb.SetDataToFlash(13, buffer));
    EXPECT_EQ(m_usb.GetLastError(), 27u);

    // silentReply counts from 0 and names the reply that never arrives. A read gives 14 or 12
    // depending on whether its first or second reply is missing, a write 25, 23 or 21 for its
    // first three.
    struct Case {
        bool write;
        size_t silentReply;
        UINT error;
    } cases[] = {
        {false, 0, 14}, {false, 1, 12}, {true, 0, 25}, {true, 1, 23}, {true, 2, 21},
    };
    for (const Case& c : cases) {
        // New pipes and a new transport for each case, so that neither an error code nor a used-up
        // reply carries over.
        CSimFlashPipes pipes;
        pipes.SilenceReply(c.silentReply);
        UsbPipes::SetBackend(&pipes);
        CUSBAT usb;
        ASSERT_TRUE(usb.Open());
        EXPECT_FALSE(c.write ? usb.SetDataToFlash(14, buffer) : usb.GetDataFromFlash(14, buffer));
        EXPECT_EQ(usb.GetLastError(), c.error) << c.silentReply;
    }
    CSimFlashPipes refusing;
    refusing.RefuseWrites();
    UsbPipes::SetBackend(&refusing);
    CUSBAT usb;
    ASSERT_TRUE(usb.Open());
    EXPECT_FALSE(usb.SetDataToFlash(17, buffer));
    EXPECT_EQ(usb.GetLastError(), 20u);
    // The local pipes end with this test, so the fixture's own are put back.
    UsbPipes::SetBackend(&m_pipes);
}

TEST_F(USBATTest, ARequestPacketChecksEchoAndSum)
{
    // 1 + 2 + 3 = 6 is the sum in the first reply. The second carries 7 with a correct echo, so
    // that the sum alone can be at fault.
    m_pipes.SetReply(0x21, {1, 2, 3, 0x06, 0x21});
    m_pipes.SetReply(0x22, {1, 2, 3, 0x07, 0x22});
    ASSERT_TRUE(m_usb.Open());
    BYTE reply[5];
    EXPECT_TRUE(m_usb.RequestPacket(0x21, 5, reply, TRUE, TRUE));
    EXPECT_FALSE(m_usb.RequestPacket(0x22, 5, reply, TRUE, TRUE));
    EXPECT_EQ(m_usb.GetLastError(), 10u);
    // The setter returns the previous value: 0 at first, then the 5 just set.
    EXPECT_EQ(m_usb.SetHardTimeout(5), 0u);
    EXPECT_EQ(m_usb.SetHardTimeout(0), 5u);
}

// ---- FTDI -----------------------------------------------------------------------------------------

TEST(USBFTTest, NoDeviceAttachedListsNone)
{
    CSimFtdiBackend backend;
    FtdiDevices::SetBackend(&backend);
    FT_DEVICE_LIST_INFO_NODE* list = nullptr;
    // Starts above zero to show that the call itself clears the count when nothing is attached.
    DWORD count = 5;
    EXPECT_EQ(CUSBFT::ListDevUSBFT(list, &count), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    CUSBFT usb;
    EXPECT_FALSE(usb.Open()); // no node
    FtdiDevices::SetBackend(nullptr);
}

TEST(USBFTTest, ADeviceFromTheListOpensAndAnswersRequests)
{
    CSimFtdiBackend backend;
    // Captured by reference, so setting it later changes the answers of a device that is already
    // open. The reply is then 0x11 0x20 0x30, where 0x11 + 0x20 = 0x31 no longer gives the sum
    // 0x30.
    bool corrupt = false;
    backend.AddDevice("Ergo USB", "FT01", [&](const std::vector<BYTE>& written) {
        std::vector<BYTE> reply{0x10, 0x20, 0x30, written[0]};
        if (corrupt)
            reply[0] ^= 1;
        return reply;
    });
    FtdiDevices::SetBackend(&backend);
    FT_DEVICE_LIST_INFO_NODE* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(CUSBFT::ListDevUSBFT(list, &count), FT_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(list[0].Description, "Ergo USB");

    CUSBFTData settings;
    // The settings own a copy of the node, so the array can be released before the device is
    // opened. The list call allocates that array and the caller has to delete it.
    settings.m_pNode = std::make_unique<FT_DEVICE_LIST_INFO_NODE>(list[0]);
    delete[] list;
    CUSBFT usb;
    usb.Init(&settings, 0);
    ASSERT_TRUE(usb.Open());
    EXPECT_EQ(backend.LatencyTimer("Ergo USB"), 2);
    EXPECT_EQ(usb.SetTimeouts(200, 200), FT_OK);
    BYTE reply[4];
    EXPECT_EQ(usb.RequestPacket(0x05, 4, reply, TRUE, TRUE), FT_OK); // 10 + 20 = 30
    corrupt = true;
    EXPECT_EQ(usb.RequestPacket(0x05, 4, reply, TRUE, TRUE), CUSBFT::kPacketError);
    // The device answers with 4 bytes. Asking for 5 fails even with the echo and sum checks turned
    // off.
    EXPECT_EQ(usb.RequestPacket(0x05, 5, reply, FALSE, FALSE), CUSBFT::kPacketError); // short
    DWORD done = 0;
    EXPECT_FALSE(usb.Read(1, reply, &done)); // the base handles are never opened
    EXPECT_TRUE(usb.Close());
    EXPECT_FALSE(usb.IsOpen());
    FtdiDevices::SetBackend(nullptr);
}

} // namespace
