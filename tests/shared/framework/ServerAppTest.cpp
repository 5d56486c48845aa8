// CServerApp against the stand-in oximetry program, a real process on the session bus.
#include "framework/ServerApp.h"

#include "core/Clock.h"

#include "BusLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;

// A folder of the maker's programs whose "Ferrun.exe" is the stand-in with the given options
// (a small script would need a shell: the options go into a second copy's name instead).
class ServerAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(FAKE_OXIMETRY, m_dir.file("Ferrun"));
        std::filesystem::permissions(m_dir.file("Ferrun"), std::filesystem::perms::owner_all);
        m_notify = CBus::Instance().CreateWindowHandle("TestFrame", "Frame", WindowEntry::TopLevel);
    }
    void TearDown() override { CBus::Instance().DestroyWindowHandle(m_notify); }

    LRESULT Frame(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_OXIMETRY_SERVER)
            m_accepted += m_server.SetServerHwnd(HandleFromValue(wParam));
        if (message == WM_OXIMETRY_VALUE)
            (wParam == OximetryHeartRate ? m_heartRate : m_spo2) = int(lParam);
        return 0;
    }

    TempDir m_dir;
    HWND m_notify = nullptr;
    CServerApp m_server;
    int m_accepted = 0;
    int m_heartRate = 0, m_spo2 = 0;
    BusLoop m_loop{[this](HWND h, UINT m, WPARAM w, LPARAM l) { return Frame(h, m, w, l); }};
};

} // namespace

TEST_F(ServerAppTest, StartsReportsValuesAndCloses)
{
    m_server.SetServerPath((m_dir.path() + "/").c_str());
    ASSERT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 19922946, SW_SHOWMINIMIZED), 1);
    ASSERT_TRUE(m_loop.RunUntil([&] { return m_accepted == 1 && m_spo2 != 0; }, 20s));
    EXPECT_EQ(m_heartRate, 725);
    EXPECT_EQ(m_spo2, 978);
    HWND server = m_server.GetServerHwnd();
    ASSERT_TRUE(IsWindow(server));
    // One start per object.
    EXPECT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 0, SW_SHOWNORMAL), 0);
    m_server.TerminateServer();
    EXPECT_EQ(m_server.GetServerHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(server));
}

TEST_F(ServerAppTest, MissingProgramFails)
{
    m_server.SetServerPath((m_dir.path() + "/none/").c_str());  // not taken: the folder does not exist
    EXPECT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 0, SW_SHOWNORMAL), 0);
}

TEST_F(ServerAppTest, ForeignWindowIsNotTakenAsServer)
{
    // A window of another program (ours) claims to be the server.
    HWND foreign = CBus::Instance().CreateWindowHandle("Other", "Other", WindowEntry::TopLevel);
    EXPECT_EQ(m_server.SetServerHwnd(foreign), 0);  // nothing started yet
    m_server.SetServerPath((m_dir.path() + "/").c_str());
    ASSERT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 0, SW_SHOWNORMAL), 1);
    EXPECT_EQ(m_server.SetServerHwnd(foreign), 0);
    EXPECT_EQ(m_server.GetServerHwnd(), nullptr);
    CBus::Instance().DestroyWindowHandle(foreign);
}

TEST_F(ServerAppTest, NotReadyWithinTwoSecondsIsGivenUp)
{
    // The stand-in never reports that it is ready; it is then stopped (its end is awaited on the
    // platform clock, which runs by itself here).
    VirtualClock clock(0, true);
    setenv("FAKE_OXIMETRY_OPTIONS", "--never-ready", 1);
    m_server.SetServerPath((m_dir.path() + "/").c_str());
    EXPECT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 0, SW_SHOWNORMAL), 0);
    unsetenv("FAKE_OXIMETRY_OPTIONS");
    // Whatever it announced before it was stopped is not taken, and no second start follows.
    m_loop.RunUntil([] { return false; }, 0ms);
    EXPECT_EQ(m_accepted, 0);
    EXPECT_EQ(m_server.GetServerHwnd(), nullptr);
    EXPECT_EQ(m_server.OpenServer(CServerApp::Oximetry, m_notify, 0, SW_SHOWNORMAL), 0);
}
