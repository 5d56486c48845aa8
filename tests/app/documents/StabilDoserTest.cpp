// The doses of the stabilisation device's lines against the relay-box simulator: a dose opens its
// line and the pass after its end closes it; an unacknowledged command is sent again; a device
// that stops answering has every line closed and doses no more.
#include "documents/StabilControlPort.h"
#include "documents/StabilDoser.h"

#include "../measure/SimLine.h"
#include "RelayBoxDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class StabilDoserTest : public testing::Test {
protected:
    StabilDoserTest()
    {
        setenv("VAMBER_SETTINGS", m_dir.file("settings.db").c_str(), 1);
        auto box = std::make_unique<CRelayBoxDevice>();
        m_box = box.get();
        m_line = std::make_unique<SimLine>(std::move(box));
        EXPECT_TRUE(m_port.Open(int(kSimPort)));
    }
    ~StabilDoserTest() override
    {
        m_port.Close();
        m_line.reset();
        unsetenv("VAMBER_SETTINGS");
    }

    TempDir m_dir{"vamber-doser"};
    CRelayBoxDevice* m_box = nullptr;
    std::unique_ptr<SimLine> m_line;
    CStabilControlPort m_port;
    CStabilDoser m_doser{m_port};
};

TEST_F(StabilDoserTest, ADoseOpensItsLineUntilItsTimeIsOver)
{
    m_doser.SetOxygenDose(10.0, 100.0);
    m_doser.SetAirDose(4.0, 100.0);
    ASSERT_TRUE(m_doser.Pass(100.0));
    EXPECT_TRUE(m_box->Output(10));
    EXPECT_TRUE(m_box->Output(8));
    EXPECT_FALSE(m_box->Output(9));
    ASSERT_TRUE(m_doser.Pass(104.0)); // the air's 4 s are over
    EXPECT_FALSE(m_box->Output(8));
    EXPECT_TRUE(m_doser.IsOxygenOpen());
    EXPECT_FALSE(m_doser.IsAirOpen());
    ASSERT_TRUE(m_doser.Pass(110.0));
    EXPECT_FALSE(m_box->Output(10));
    EXPECT_FALSE(m_doser.AnyOpen());
}

TEST_F(StabilDoserTest, AnUnacknowledgedCommandIsSentAgain)
{
    m_doser.SetOxygenDose(10.0, 0.0);
    m_line->Sim().InjectFault(SimFault::Silence(1));
    ASSERT_TRUE(m_doser.Pass(1.0));
    EXPECT_TRUE(m_doser.IsOxygenOpen()) << "the flag stays as if it had switched";
    ASSERT_TRUE(m_doser.Pass(2.0));
    EXPECT_TRUE(m_box->Output(10));
}

TEST_F(StabilDoserTest, ClosingEveryLineSendsAMissedCommandAgainAtOnce)
{
    m_doser.SetAirDose(100.0, 0.0);
    ASSERT_TRUE(m_doser.Pass(1.0));
    ASSERT_TRUE(m_box->Output(8));
    const size_t before = m_line->Sim().Log().Received().size();
    // The stop closes the lines once the thread of the passes has ended: no pass sends the
    // unacknowledged first command (the oxygen line off) again.
    m_line->Sim().InjectFault(SimFault::Silence(1));
    m_doser.CloseAll();
    EXPECT_FALSE(m_box->Output(8) || m_box->Output(9) || m_box->Output(10) || m_box->Output(11));
    EXPECT_FALSE(m_doser.IsLost());
    m_line->Sim().Sync();
    const std::vector<std::uint8_t> all = m_line->Sim().Log().Received();
    const std::vector<std::uint8_t> oxygenOff = {0x38, 0xFF, 0x0A, 0x00, 0x41};
    int sent = 0;
    for (auto at = all.begin() + long(before);
         (at = std::search(at, all.end(), oxygenOff.begin(), oxygenOff.end())) != all.end(); at += long(oxygenOff.size()))
        ++sent;
    EXPECT_EQ(sent, 2) << "sent again";
    EXPECT_EQ(m_port.GetFailuresInRow(), 0);
}

TEST_F(StabilDoserTest, ALostDeviceHasEveryLineClosedAndDosesNoMore)
{
    m_doser.SetAirDose(100.0, 0.0);
    ASSERT_TRUE(m_doser.Pass(1.0));
    ASSERT_TRUE(m_box->Output(8));
    // Three unanswered commands in a row.
    m_line->Sim().InjectFault(SimFault::Silence(CStabilControlPort::kFailureLimit));
    m_doser.SetOxygenDose(100.0, 1.0);
    m_doser.SetAirDose(0.0, 1.0);
    bool lost = false;
    for (int pass = 0; pass < 4 && !lost; ++pass)
        lost = !m_doser.Pass(2.0 + pass);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(m_doser.IsLost());
    EXPECT_FALSE(m_doser.AnyOpen());
    EXPECT_FALSE(m_box->Output(8) || m_box->Output(9) || m_box->Output(10) || m_box->Output(11));
    m_doser.SetOxygenDose(100.0, 10.0);
    EXPECT_FALSE(m_doser.Pass(11.0));
    EXPECT_FALSE(m_box->Output(10));
}

} // namespace

namespace {

TEST_F(StabilDoserTest, HeaterAndDivertedAirGoOutWithTheNextPassAndTheAirsCloseEndsThem)
{
    m_doser.SetHeater(true);
    m_doser.SetDiverted(true); // no air open yet: no path to divert
    EXPECT_TRUE(m_doser.IsHeaterOn());
    EXPECT_FALSE(m_doser.IsDiverted());
    ASSERT_TRUE(m_doser.Pass(0.0));
    EXPECT_TRUE(m_box->Output(11));
    m_doser.SetAirDose(10.0, 1.0);
    ASSERT_TRUE(m_doser.Pass(1.0));
    ASSERT_TRUE(m_box->Output(8));
    m_doser.SetDiverted(true);
    ASSERT_TRUE(m_doser.Pass(2.0));
    EXPECT_FALSE(m_box->Output(8));
    EXPECT_TRUE(m_box->Output(9));
    ASSERT_TRUE(m_doser.Pass(11.0)); // the air's time is over
    EXPECT_FALSE(m_box->Output(8) || m_box->Output(9) || m_box->Output(11));
    EXPECT_FALSE(m_doser.IsHeaterOn());
    EXPECT_FALSE(m_doser.IsDiverted());
}

} // namespace
