// Tombel as a real process: it starts the stand-in Cardiax from its folder, polls it, reports to
// the stand-in Vamber and ends in "AutoClose" mode on Vamber's end of test; a second Tombel hands
// over to the first.
#include "BridgeProcess.h"
#include "TombelTestSupport.h"

#include "CardiaxLink.h"

#include "core/Registry.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace TombelTest;

constexpr const char* kKey = "SOFTWARE\\Brask\\Tombel Import";

class TombelProcessTest : public testing::Test {
protected:
    void SetUp() override { RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask"); }
    void TearDown() override
    {
        if (m_tombel && m_tombel->Running()) {
            PostMessage(FindWindow(BridgeMessages::TombelClass, nullptr), WM_CLOSE, 0, 0);
            m_tombel->WaitForExit();
        }
        UiPump::RunUntil([] { return !FindWindow(CCardiaxLink::WindowClass, nullptr); });
        RemoveCardiax();
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
    }

    void StoreSettings(DWORD hrFreq, DWORD paramFreq)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        RegSetValueEx(key, "HR_Freq", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hrFreq), 4);
        RegSetValueEx(key, "ParamFreq", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&paramFreq), 4);
        RegSetValueEx(key, "TombelPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(CardiaxPath()),
                      DWORD(std::strlen(CardiaxPath()) + 1));
        RegCloseKey(key);
    }

    HWND StartTombel(const std::vector<std::string>& args)
    {
        m_tombel = std::make_unique<CBridgeProcess>(TOMBEL, args);
        HWND hwnd = nullptr;
        EXPECT_TRUE(UiPump::RunUntil([&] { return (hwnd = FindWindow(BridgeMessages::TombelClass, nullptr)) != nullptr; }))
            << m_tombel->Errors();
        return hwnd;
    }

    std::unique_ptr<CBridgeProcess> m_tombel;
};

TEST_F(TombelProcessTest, PollsCardiaxReportsToVamberAndEndsOnItsEndOfTest)
{
    StoreSettings(1, 1);
    InstallCardiax({"hr 70 71 72", "report r.txt"}, {{"r.txt", Report(68)}});
    CFakeVamber vamber;
    const HWND tombel = StartTombel({"AutoClose"});
    ASSERT_NE(tombel, nullptr);
    vamber.StartTest(tombel, {0x0203, CTombelSlot::Word(5, 0)});
    ASSERT_TRUE(vamber.WaitFor({TOMBEL_END_OF_SET, 0})) << m_tombel->Errors();

    const std::vector<Posted>& got = vamber.Messages();
    auto set = std::find(got.begin(), got.end(), Posted{TOMBEL_ECG_PD, 104});
    ASSERT_NE(set, got.end());
    ASSERT_GE(set - got.begin(), 1);
    EXPECT_EQ(*(set - 1), (Posted{TOMBEL_HR, 68}));
    const std::vector<Posted> rest(set, set + 16);
    EXPECT_EQ(rest, (std::vector<Posted>{{8, 104}, {9, 160}, {10, 92}, {11, 380}, {12, 404}, {13, 60}, {14, -24},
                                         {15, 51}, {16, 42}, {17, 36}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0},
                                         {23, 0}}));
    EXPECT_EQ(got.front(), (Posted{TOMBEL_HR, 70}));

    vamber.Post(tombel, TOMBEL_MAIN_CLOSING, vamber.Handle());
    EXPECT_EQ(m_tombel->WaitForExit(), 0) << m_tombel->Errors();
    ASSERT_TRUE(UiPump::RunUntil([] { return CardiaxLogHas("end"); }));
    const std::vector<std::string> log = CardiaxLog();
    EXPECT_EQ(log.front(), "start -auto");
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"release", "end"}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "WindowPosition", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    RegCloseKey(key);
}

// Tombel reports to the program that started it, or else to the first that claimed it (code 1):
// the claim of another program is refused while that one runs, so that no program can take the
// patient's ECG values by claiming to be Vamber.
TEST_F(TombelProcessTest, OnlyItsStarterOrItsFirstClaimantGetsTheValues)
{
    StoreSettings(1, 0);
    InstallCardiax({"hr 70"});
    TempDir dir;
    const std::string strangerProgram = dir.file("Stranger");
    std::filesystem::copy_file(FAKE_BRIDGE_PEER, strangerProgram);
    CBridgeProcess strangerProcess(strangerProgram, {"--class", "StrangerFrame", "--message", BridgeMessages::TombelImport});
    HWND stranger = nullptr;
    ASSERT_TRUE(UiPump::RunUntil([&] { return (stranger = FindWindow("StrangerFrame", nullptr)) != nullptr; }))
        << strangerProcess.Errors();
    const HWND tombel = StartTombel({});
    ASSERT_NE(tombel, nullptr);
    // The stranger claims Tombel, as Vamber does: code 1 with its own window, then code 5.
    const UINT target = RegisterWindowMessage("Fake_Bridge_Target");
    const UINT relay = RegisterWindowMessage("Fake_Bridge_Relay");
    const auto claim = [&] {
        SendMessage(stranger, target, 0, LPARAM(HandleValue(tombel)));
        SendMessage(stranger, relay, TOMBEL_MAIN_WND, BridgeMessages::HandleLow16(stranger));
        SendMessage(stranger, relay, TOMBEL_START, BridgeMessages::HandleLow16(stranger));
    };
    const auto strangerHeard = [&] { return ("\n" + ReadHostFile(strangerProgram + ".log")).find("\n4 0\n") != std::string::npos; };

    // Nobody held the claim: the first claimant has it.
    claim();
    EXPECT_TRUE(UiPump::RunUntil(strangerHeard)) << "the first claimant gets the values";
    // The program that started Tombel (this test) claims: it takes over.
    CFakeVamber vamber;
    vamber.StartTest(tombel, {});
    ASSERT_TRUE(vamber.WaitFor({TOMBEL_ALIVE, 0})) << m_tombel->Errors();
    // The stranger claims again: refused, the values stay with the starter.
    claim();
    vamber.Clear();
    EXPECT_TRUE(vamber.WaitForCount(3)) << "the values went elsewhere";
}

TEST_F(TombelProcessTest, ASecondTombelHandsOverToTheFirstAndEnds)
{
    const HWND first = StartTombel({});
    ASSERT_NE(first, nullptr);
    CBridgeProcess second(TOMBEL);
    EXPECT_EQ(second.WaitForExit(), 0) << second.Errors();
    EXPECT_TRUE(m_tombel->Running());
    int windows = 0;
    for (const WindowEntry& e : TopLevelWindows())
        windows += e.className == BridgeMessages::TombelClass;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(IsWindow(first));
}

} // namespace
