/*
 * Drives relay boxes over pseudo-terminals and compares the bytes each box received with what the
 * port classes were asked to do. The fixture maps COM5 and COM6 to two simulated hosts and
 * configures the ports, but leaves opening them to the tests, so a test can still change the table
 * or the configuration before Initialize. CComCtrlPorts sends to a box directly, while
 * CComPortControl sits on top of it and translates logical output numbers into a box and an
 * output.
 */
#include "devices/ComPortControl.h"

#include "RelayBoxDevice.h"
#include "SimHost.h"
#include "devices/CommPortTable.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
// An upper limit for a wait, not a delay: the wait ends as soon as the bytes are there.
constexpr auto kBound = std::chrono::seconds(20);

// Two relay boxes on COM5 and COM6, each a pseudo-terminal with a simulated box behind it.
class ComPortControlTest : public testing::Test {
protected:
    ComPortControlTest()
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        for (int i = 0; i < 2; ++i) {
            auto box = std::make_unique<CRelayBoxDevice>();
            m_boxes[i] = box.get();
            m_hosts[i] = std::make_unique<CSimHost>(std::move(box));
            m_hosts[i]->Start();
            m_table.Set(5 + i, m_hosts[i]->SlavePath());
        }
        CommPorts::SetTable(&m_table);
        // Three slots but two COM ports: the third stays without one, and Initialize still
        // succeeds.
        m_ports.Configure(3);
        m_ports.SetComPort(0, 5, FALSE);
        m_ports.SetComPort(1, 6, FALSE);
    }
    ~ComPortControlTest() override
    {
        // The ports are closed while their hosts still run, and the table is withdrawn before the
        // member it points to is destroyed.
        m_ports.RemovePorts();
        CommPorts::SetTable(nullptr);
        unsetenv("VAMBER_SETTINGS");
    }

    Bytes Received(int box) { return m_hosts[box]->Log().Received(); }
    // What box 'box' received is 'frame', sent once or, when the box's reply came later than the
    // port's short time-out (a busy machine), repeated whole.
    void ExpectFrames(int box, const Bytes& frame)
    {
        const Bytes got = Received(box);
        ASSERT_FALSE(got.empty());
        // Ten bytes for a five-byte frame pass as one repeat; seven would mean a torn or foreign
        // frame.
        ASSERT_EQ(got.size() % frame.size(), 0u) << ::testing::PrintToString(got);
        for (size_t at = 0; at < got.size(); at += frame.size())
            EXPECT_EQ(Bytes(got.begin() + long(at), got.begin() + long(at + frame.size())), frame);
    }

    TempDir m_dir;
    CCommPortOverrides m_table;
    // Borrowed pointers: each box belongs to the host at the same index.
    CRelayBoxDevice* m_boxes[2] = {};
    std::unique_ptr<CSimHost> m_hosts[2];
    CComCtrlPorts m_ports;
};

TEST_F(ComPortControlTest, ABoxOnItsOwnPortGetsFiveByteCommands)
{
    ASSERT_TRUE(m_ports.Initialize());
    EXPECT_TRUE(m_ports.SetConfig(0, 3, CComCtrlPort::kStateOn));
    // The last byte is the low byte of the sum of the others: 0x38 + 0xFF + 0x03 + 0x01 = 0x13B,
    // so 0x3B.
    ExpectFrames(0, {0x38, 0xFF, 0x03, 0x01, 0x3B});
    EXPECT_TRUE(m_boxes[0]->Output(3));
    EXPECT_TRUE(m_ports.SetConfig(1, 15, CComCtrlPort::kStateOff));
    ExpectFrames(1, {0x38, 0xFF, 0x0F, 0x00, 0x46});
    EXPECT_FALSE(m_ports.SetConfig(0, 16, CComCtrlPort::kStateOn));
}

TEST_F(ComPortControlTest, ABoxThatDoesNotAnswerIsTriedTwice)
{
    ASSERT_TRUE(m_ports.Initialize());
    m_hosts[0]->InjectFault(SimFault::Silence(2));
    EXPECT_FALSE(m_ports.SetConfig(0, 1, CComCtrlPort::kStateOn));
    // Ten bytes are two five-byte frames: the command and its one repeat. With a single silence,
    // as below, the repeat is answered and the call succeeds.
    ASSERT_TRUE(m_hosts[0]->Log().WaitReceived(10, kBound));
    m_hosts[0]->InjectFault(SimFault::Silence(1));
    EXPECT_TRUE(m_ports.SetConfig(0, 1, CComCtrlPort::kStateOn));
}

TEST_F(ComPortControlTest, InputsAreQueriedAndActiveWhenZero)
{
    ASSERT_TRUE(m_ports.Initialize());
    m_boxes[1]->SetInput(2, 1);
    CComPortControl control(&m_ports);
    EXPECT_TRUE(control.IsStateOn(0, 1));
    EXPECT_FALSE(control.IsStateOn(2, 1));
    EXPECT_FALSE(control.IsStateOn(3, 1));
    // Two queries for three calls: input 3 is refused without asking the box. The box has input 2
    // at 1, which reads as off, and input 0 at 0, which reads as on.
    EXPECT_EQ(Received(1), (Bytes{0x39, 0xFF, 0x00, 0x38, 0x39, 0xFF, 0x02, 0x3A}));
}

TEST_F(ComPortControlTest, LogicalOutputsSwitchOnlyWhatChanged)
{
    ASSERT_TRUE(m_ports.Initialize());
    CComPortControl control(&m_ports);
    ASSERT_EQ(control.LoadConfig(), CString());
    // A box takes 16 logical outputs, so 17 is output 17 - 16 = 1 of box 1.
    control.On(3, 17, CPortControl::kApplyAll);
    ExpectFrames(0, {0x38, 0xFF, 0x03, 0x01, 0x3B});
    ExpectFrames(1, {0x38, 0xFF, 0x01, 0x01, 0x39});
    EXPECT_TRUE(m_boxes[1]->Output(1));

    control.Off(3, CPortControl::kApplyAll);
    EXPECT_EQ(Received(0).size(), 10u);
    EXPECT_FALSE(m_boxes[0]->Output(3));
    EXPECT_EQ(Received(1).size(), 5u); // box 1 unchanged: nothing sent

    control.On(40, CPortControl::kApplyListed); // unassigned on the boxes
    EXPECT_EQ(Received(0).size(), 10u);
}

TEST_F(ComPortControlTest, AnAttachedBoxSharesTheDevicesPortWithOneByteCommands)
{
    auto shared = std::make_unique<CRelayBoxDevice>(true);
    CRelayBoxDevice* box = shared.get();
    CSimHost host(std::move(shared));
    host.Start();
    m_table.Set(7, host.SlavePath());
    CRS232 device;
    device.SetTimeoutDefaults(0, 0, 2000, 0, 2);
    ASSERT_TRUE(device.Open(7, 57600));

    m_ports.Configure(1);
    m_ports.SetComPort(0, 7, TRUE);
    ASSERT_TRUE(m_ports.Initialize()); // nothing to open: the port is shared
    ASSERT_TRUE(m_ports.Attach(0, &device));
    CComPortControl control(&m_ports);
    control.SetCommonPortMode(TRUE);
    control.On(2, CPortControl::kApplyListed);
    control.Off(2, CPortControl::kApplyListed);
    // Output 2 gives (2 + 27) << 1 = 0x3A for on; the low bit set, 0x3B, means off.
    EXPECT_EQ(host.Log().Received(), (Bytes{(2 + 27) << 1, ((2 + 27) << 1) | 1}));
    EXPECT_FALSE(box->Output(2));

    // The fixture's m_ports outlives the local device, so it must let go of the device before this
    // test returns.
    control.DetachAllPorts();
    EXPECT_FALSE(control.HasDevValid());
    EXPECT_TRUE(device.IsOpen()); // the device's port stays with the device
}

TEST_F(ComPortControlTest, APortThatCannotOpenShowsTheSerialError)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    // Replaces the path of COM6 before Initialize looks it up; COM5 can still be opened, yet the
    // whole call fails.
    m_table.Set(6, "/nonexistent/tty");
    EXPECT_FALSE(m_ports.Initialize());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString("Serial port error: Failed to open port."));
}

} // namespace
