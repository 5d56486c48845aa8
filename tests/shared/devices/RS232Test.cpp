/*
 * Checks how the serial transport sets up its line, exchanges requests and packets, and turns
 * failures into error codes and localized texts. The fixture enters a simulated host in a port
 * table that Open consults, so the table has to be in place before a port is opened. Tests then
 * compare what the transport reports with what the simulator received or was told to spoil. The
 * two text tests at the end need no line: they provoke errors in a fresh object and read back the
 * wording and the message box.
 */
#include "devices/RS232.h"

#include "EchoChecksumDevice.h"
#include "SimHost.h"
#include "core/Resources.h"
#include "devices/CommPortTable.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

using Resources::English;
using Resources::Hungarian;
using Resources::Language;
using Resources::Polish;

using Bytes = std::vector<std::uint8_t>;
constexpr auto kBound = std::chrono::seconds(20);
constexpr int kPort = 3;

// A CRS232 on COM3, which is a pseudo-terminal with an echo-and-checksum device behind it. The
// read time-out is generous, so that only a reply that truly stops short runs out.
class RS232Test : public testing::Test {
protected:
    RS232Test()
    {
        // Replies carry two bytes more than the data listed here: a sum, then the command echoed
        // last. Command 0x21 has 14 data bytes, which gives the 16 that the tests read.
        auto device = std::make_unique<CEchoChecksumDevice>();
        device->AddCommand(0x21, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0});
        device->AddCommand(0x22, {1, 2, 3, 4, 5, 6, 7, 8}); // 10 bytes where 16 are read
        m_sim = std::make_unique<CSimHost>(std::move(device));
        m_sim->Start();
        m_table.Set(kPort, m_sim->SlavePath());
        CommPorts::SetTable(&m_table);
    }
    ~RS232Test() override
    {
        // The port is closed while its pseudo-terminal still exists, and the table pointer is
        // cleared before m_table is destroyed.
        m_port.Close();
        CommPorts::SetTable(nullptr);
    }

    void OpenWithReadTimeout(DWORD ms)
    {
        // Set before Open, so that the port starts with these values. An ASSERT in a helper leaves
        // just the helper: after a failed open the calling test goes on with a closed port.
        m_port.SetTimeoutDefaults(0, 0, ms, 0, 2);
        ASSERT_TRUE(m_port.Open(kPort, 9600)) << int(m_port.GetErrorCode());
    }

    CCommPortOverrides m_table;
    std::unique_ptr<CSimHost> m_sim;
    CRS232 m_port;
};

TEST_F(RS232Test, OpenSetsTheLineTo8N1WithoutFlowControlAtTheWantedRate)
{
    OpenWithReadTimeout(10);
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.GetErrorCode(), CRS232::ErrNone);
    termios t{};
    // On Linux, asking the master side of a pseudo-terminal gives the settings of the slave side,
    // which is the end the transport configured.
    ASSERT_EQ(tcgetattr(m_sim->MasterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

    // Opening again at another rate closes and reconfigures.
    ASSERT_TRUE(m_port.Open(kPort, 57600));
    ASSERT_EQ(tcgetattr(m_sim->MasterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B57600);
    EXPECT_EQ(m_port.GetBaudRate(), 57600u);
}

TEST_F(RS232Test, AnUnsupportedRateIsRefusedBeforeThePortIsTouched)
{
    // With a path that cannot be opened, the two refusals can be told apart: 250000 baud gives
    // ErrUnsupported, so the rate was checked first, and 9600 then gets as far as the failing
    // open.
    m_table.Set(kPort, "/nonexistent/tty"); // opening would fail with 3
    EXPECT_FALSE(m_port.Open(kPort, 250000));
    EXPECT_EQ(m_port.GetErrorCode(), CRS232::ErrUnsupported);
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_FALSE(m_port.Open(kPort, 9600));
    EXPECT_EQ(m_port.GetErrorCode(), CRS232::ErrOpen);
}

TEST_F(RS232Test, BaudRatesMapToTheirCapabilityBitsAndBack)
{
    // A round trip catches two rates sharing a bit, which a one-way check would miss. Zero is the
    // answer for no match in both directions, as the last three checks show.
    const DWORD rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000};
    for (DWORD rate : rates) {
        DWORD bit = CRS232::BaudRateToBaudBit(rate);
        EXPECT_NE(bit, 0u) << rate;
        EXPECT_EQ(CRS232::BaudBitToBaudRate(bit), rate);
    }
    EXPECT_EQ(CRS232::BaudRateToBaudBit(CBR_256000), 0u);
    EXPECT_EQ(CRS232::BaudRateToBaudBit(75), 0u);
    EXPECT_EQ(CRS232::BaudBitToBaudRate(BAUD_USER), 0u);
}

TEST_F(RS232Test, AReplyWithItsEchoAndSumIsAccepted)
{
    OpenWithReadTimeout(5000);
    ASSERT_EQ(m_port.SendRequest(0x21), 0);
    BYTE reply[16] = {};
    EXPECT_TRUE(m_port.ReadPacket(16, reply, TRUE, TRUE)) << int(m_port.GetErrorCode());
    EXPECT_EQ(reply[0], 0x10);
    // The echo is the last byte, after the sum, so index 15 of a 16-byte reply holds the command.
    EXPECT_EQ(reply[15], 0x21);
    EXPECT_EQ(m_sim->Log().Received(), Bytes{0x21});
}

TEST_F(RS232Test, AWrongEchoOrSumOrAShortReplyGivesItsErrorCode)
{
    // Spoiling byte 15 hits the echo alone. Spoiling byte 3 changes a data byte, so the echo still
    // matches and the sum does not. Command 0x22 needs no fault: its 8 data bytes, sum and echo
    // make 10 of the 16 expected.
    struct Case {
        const char* what;
        BYTE cmd;
        SimFault fault;
        bool hasFault;
        BYTE error;
    } cases[] = {
        {"echo", 0x21, SimFault::Corrupt(15, 0x01), true, CRS232::ErrAcknowledge},
        {"sum", 0x21, SimFault::Corrupt(3, 0x40), true, CRS232::ErrCheckSum},
        {"short", 0x22, {}, false, CRS232::ErrReadTimeout},
    };
    // The short case has to wait for the time-out to expire, hence a smaller value than the 5000
    // used where a full reply is expected.
    OpenWithReadTimeout(300);
    for (const Case& c : cases) {
        if (c.hasFault)
            m_sim->InjectFault(c.fault);
        ASSERT_EQ(m_port.SendRequest(c.cmd), 0);
        BYTE reply[16] = {};
        EXPECT_FALSE(m_port.ReadPacket(16, reply, TRUE, TRUE)) << c.what;
        EXPECT_EQ(m_port.GetErrorCode(), c.error) << c.what;
    }
}

TEST_F(RS232Test, SendPacketPutsTheSumLastAndChecksTheEcho)
{
    auto device = std::make_unique<CEchoChecksumDevice>();
    device->AddCommand({0x38, 3, nullptr, false, 0}); // 38 p1 p2 sum, echoed with 38
    CSimHost box(std::move(device));
    box.Start();
    m_table.Set(kPort, box.SlavePath());
    OpenWithReadTimeout(5000);

    // The last byte is a place for the sum, which SendPacket writes into the caller's buffer: 0x38
    // + 0xFF + 0x05 = 0x13C, of which the low byte 0x3C is kept.
    BYTE packet[4] = {0x38, 0xFF, 0x05, 0x00};
    EXPECT_TRUE(m_port.SendPacket(4, packet, TRUE, TRUE));
    EXPECT_EQ(packet[3], 0x3C);
    EXPECT_EQ(m_port.GetErrorCode(), CRS232::ErrNone);
    EXPECT_EQ(box.Log().Received(), (Bytes{0x38, 0xFF, 0x05, 0x3C}));

    // The answer to this packet begins with the echo, so a fault at index 0 spoils the
    // acknowledgement.
    box.InjectFault(SimFault::Corrupt(0, 0x02));
    EXPECT_FALSE(m_port.SendPacket(4, packet, TRUE, TRUE));
    EXPECT_EQ(m_port.GetErrorCode(), CRS232::ErrAcknowledge);
}

// Leaves error 'code' in a fresh transport the way a failing call does.
void Reach(CRS232& port, BYTE code)
{
    BYTE data[2] = {1, 2};
    // Code 0 matches no case and leaves the new object in its initial, successful state. The
    // unsupported rate is refused before port 1 is touched, the acknowledgement compares 1 with 2,
    // and the sum 1 + 2 = 3 differs from 4.
    switch (code) {
    case CRS232::ErrUnsupported:
        port.Open(1, 250000);
        break;
    case CRS232::ErrAcknowledge:
        port.RequestAcknowledged(1, 2);
        break;
    case CRS232::ErrCheckSum:
        port.RequestCRC(data, 4, 2);
        break;
    }
}

TEST(RS232ErrorText, EveryCodeHasItsTextInThreeLanguages)
{
    // The texts hold national letters as single bytes. Some literals are split after an escape,
    // because a following "a" or "d" would be read as another hexadecimal digit.
    struct Case {
        Language language;
        BYTE code;
        const char* text;
    } cases[] = {
        {English, 0, "Serial port operation succeeded."},
        {English, 2, "Serial port error: Port doesn't support required property."},
        {English, 9, "Serial port error: Invalid command acknowledgement."},
        {English, 10, "Serial port error: Check Sum Error."},
        {Polish, 0, "Operacja na porcie szeregowym powiod\xB3" "a si\xEA."},
        {Polish, 9, "B\xB3\xB9" "d portu szeregowego: Nieprawid\xB3owe potwierdzenie polecenia."},
        {Hungarian, 2, "Soros port hiba: A port nem t\xE1mogatja a k\xEDv\xE1nt tulajdons\xE1got."},
        {Hungarian, 10, "Soros port hiba: Ellen\xF5rz\xF5\xF6sszeg-hiba."},
    };
    for (const Case& c : cases) {
        Resources::SetLanguage(c.language);
        CRS232 port;
        Reach(port, c.code);
        ASSERT_EQ(port.GetErrorCode(), c.code);
        EXPECT_EQ(port.GetErrorText(), CString(c.text)) << int(c.code) << " in " << int(c.language);
    }
    // The language is shared by the whole process, and the next test expects English wording.
    Resources::SetLanguage(English);
}

TEST(RS232ErrorText, ReportErrorShowsTheTextWithTheIconOfTheOutcome)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    CRS232 port;
    // Nothing has failed yet, so this first box reports success and gets the information icon. The
    // second follows a failed acknowledgement and gets the exclamation mark.
    port.ReportError();
    port.RequestAcknowledged(1, 2);
    port.ReportError();
    const auto& shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].type, MB_ICONINFORMATION);
    EXPECT_EQ(shown[1].text, CString("Serial port error: Invalid command acknowledgement."));
    EXPECT_EQ(shown[1].type, MB_ICONEXCLAMATION);
}

} // namespace
