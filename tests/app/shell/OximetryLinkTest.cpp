// The oximetry program as an exercise test starts it: it announces its window (WM_USER+257) and
// sends heart rate and SpO2 packed in one message (WM_USER+256) to the main window, which takes
// them only from the program that was started and only when the settings ask for them.
#include "ShellFixture.h"

#include "framework/ServerApp.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct OximetryCase {
    const char* name;
    bool foreignWindow; // the program announces another program's window
    int readSpO2;
    int sourceHr;
    double heartRate; // expected afterwards
    double spo2;
};

class OximetryLinkTest : public ShellTest, public testing::WithParamInterface<OximetryCase> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        std::filesystem::copy_file(FAKE_OXIMETRY, m_dir.file("Ferrun"));
    }
    void TearDown() override
    {
        App().m_pOximetryServer = nullptr;
        m_server.TerminateServer();
        unsetenv("FAKE_OXIMETRY_OPTIONS");
        ShellTest::TearDown();
    }
    std::pair<double, double> Values()
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return {App().m_dHR, App().m_dSpO2};
    }

    CServerApp m_server;
};

TEST_P(OximetryLinkTest, PackedReadingsCountOnlyFromTheStartedProgramAndWhenAskedFor)
{
    const OximetryCase c = GetParam();
    App().m_nReadSpO2 = c.readSpO2;
    App().m_nSourceHr = c.sourceHr;
    std::string options = "--packed 81 96";
    if (c.foreignWindow)
        options += " --foreign " + std::to_string(HandleValue(Frame()->GetSafeHwnd()));
    setenv("FAKE_OXIMETRY_OPTIONS", options.c_str(), 1);
    m_server.SetServerPath((m_dir.path() + "/").c_str());
    App().m_pOximetryServer = &m_server;
    ASSERT_EQ(m_server.OpenServer(CServerApp::Oximetry, Frame()->GetSafeHwnd(), 0, SW_SHOWMINIMIZED), 1);
    // The announcement and the readings are posted in this order: once the window is known (or,
    // for a foreign one, refused) and the queue is drained, the readings have been handled.
    ASSERT_TRUE(UiPump::RunUntil([&] { return c.foreignWindow || m_server.GetServerHwnd() != nullptr; }));
    for (int i = 0; i < 3; ++i)
        UiPump::Pump();
    if (!c.foreignWindow)
        ASSERT_TRUE(UiPump::RunUntil([&] { return Values().first == c.heartRate && Values().second == c.spo2; }))
            << c.name;
    EXPECT_EQ(Values(), std::make_pair(c.heartRate, c.spo2)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OximetryLinkTest,
                         testing::Values(OximetryCase{"Both", false, 1, 3, 81.0, 96.0},
                                         OximetryCase{"SpO2Only", false, 1, 0, 0.0, 96.0},
                                         OximetryCase{"ForeignWindow", true, 1, 3, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
