// The stabilisation device's control port against the relay-box simulator on a pseudo-terminal:
// the five-byte switch commands, and a device that does not acknowledge.
#include "documents/StabilControlPort.h"

#include "../measure/SimLine.h"
#include "RelayBoxDevice.h"
#include "support/TempDir.h"

#include "core/Registry.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The tests open the port themselves, so a fault can be injected before or after the opening.
class StabilControlPortTest : public testing::Test {
protected:
    StabilControlPortTest()
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        // SimLine takes ownership of the box; the raw pointer is taken before the move and is
        // valid until m_line is reset.
        auto box = std::make_unique<CRelayBoxDevice>();
        m_box = box.get();
        m_line = std::make_unique<SimLine>(std::move(box));
    }
    ~StabilControlPortTest() override
    {
        // The port closes while the simulator is still there to talk to; the settings directory
        // goes last, as m_dir is declared first.
        m_port.Close();
        m_line.reset();
        unsetenv("VAMBER_SETTINGS");
    }

    TempDir m_dir{"vamber-stabil"};
    CRelayBoxDevice* m_box = nullptr;
    std::unique_ptr<SimLine> m_line;
    CStabilControlPort m_port;
};

TEST_F(StabilControlPortTest, LinesAreSwitchedWithAcknowledgedCommands)
{
    ASSERT_TRUE(m_port.Open(int(kSimPort)));
    // The opening switches the air path off.
    EXPECT_EQ(m_line->Received(0, 5), std::string("\x38\xFF\x08\x00\x3F", 5));
    EXPECT_TRUE(m_port.SetValve(CStabilControlPort::LINE_OXYGEN, true));
    // Output number, state and checksum end the command: 0x38 + 0xFF + 0x0A + 0x01 = 0x142, low
    // byte 0x42. The length 5 is given because a plain literal would stop at a zero byte, as in
    // the opening's command.
    EXPECT_EQ(m_line->Received(5, 5), std::string("\x38\xFF\x0A\x01\x42", 5));
    EXPECT_TRUE(m_box->Output(10));
    EXPECT_TRUE(m_port.SetValve(CStabilControlPort::LINE_HEATER, true));
    EXPECT_TRUE(m_port.SetValve(CStabilControlPort::LINE_OXYGEN, false));
    EXPECT_FALSE(m_box->Output(10));
    // Switching the oxygen off leaves the heater's output as it was.
    EXPECT_TRUE(m_box->Output(11));
    EXPECT_EQ(m_port.GetFailuresInRow(), 0);
}

TEST_F(StabilControlPortTest, ADeviceThatDoesNotAcknowledgeCountsItsFailures)
{
    ASSERT_TRUE(m_port.Open(int(kSimPort)));
    // Injected after Open, whose own command needs its acknowledgement.
    m_line->Sim().InjectFault(SimFault::Silence(CStabilControlPort::kFailureLimit));
    for (int i = 1; i <= CStabilControlPort::kFailureLimit; ++i) {
        EXPECT_FALSE(m_port.SetValve(CStabilControlPort::LINE_AIR, true));
        EXPECT_EQ(m_port.GetFailuresInRow(), i);
    }
    EXPECT_TRUE(m_port.SetValve(CStabilControlPort::LINE_AIR, true)) << "a later command goes through";
    EXPECT_EQ(m_port.GetFailuresInRow(), 0);
}

TEST_F(StabilControlPortTest, NoDeviceNoStart)
{
    m_line->Sim().InjectFault(SimFault::Silence(-1));
    EXPECT_FALSE(m_port.Open(int(kSimPort)));
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_FALSE(m_port.SetValve(CStabilControlPort::LINE_AIR, true));
}

} // namespace
