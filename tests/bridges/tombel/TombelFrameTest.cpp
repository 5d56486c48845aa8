// Tombel's window inside the test program (with Tombel's resources as the program's), driven tick
// by tick in virtual time against the stand-in Cardiax, with a stand-in Vamber giving the codes and
// recording what Tombel posts.
#include "BridgeProcess.h"
#include "TombelTestSupport.h"

#include "MainFrame.h"
#include "TombelSettings.h"

#include "core/Clock.h"
#include "core/Registry.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace TombelTest;

// The settings key; CodesFromVamber uses it to tell whether the settings have been stored yet.
constexpr const char* kKey = "SOFTWARE\\Brask\\Tombel Import";

// The set of one report: heart rate, the eight globals of Report(), the slot values, the end.
std::vector<Posted> ReportSet(int heartRate, const std::vector<LPARAM>& slotWords)
{
    std::vector<Posted> set{{2, heartRate}, {8, 104}, {9, 160}, {10, 92}, {11, 380}, {12, 404}, {13, 60}, {14, -24}, {15, 51}};
    // Slots go out as codes 16 to 23. Those past the end of slotWords are expected as 0: {42, 0,
    // 36} gives 16 = 42, 17 = 0, 18 = 36 and 0 for 19 to 23.
    for (size_t i = 0; i < 8; ++i)
        set.push_back({16 + i, i < slotWords.size() ? slotWords[i] : 0});
    set.push_back({24, 0});
    return set;
}

// Expected as the last message of a tick, after any heart rate or report set, so it also marks
// where one tick's messages end.
const Posted kAlive{4, 0};

// Holds the three parties of a test: the frame, the fake Vamber and the Cardiax process. A test
// fills m_settings, then calls CreateFrame, StartTest and Ticks in that order, with RunCardiax
// first when Cardiax should already be up.
class TombelFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // Starts without stored settings; CodesFromVamber relies on the key being absent until the
        // window closes.
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
        m_settings.m_tombelPath = CardiaxPath();
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves, so the stored handle decides whether it still
        // has to be closed.
        if (m_frame && IsWindow(m_hwnd))
            m_frame->DestroyWindow();
        UiPump::Pump();
        // The loop instance is shared with the tests that follow, so its quit state must not carry
        // over. The process is dropped after the frame, which may still talk to it while closing.
        CMessageLoop::Instance().ResetQuit();
        m_cardiax.reset();
        RemoveCardiax();
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
    }

    void RunCardiax(const std::vector<std::string>& script, const std::vector<std::pair<std::string, std::string>>& reports = {})
    {
        InstallCardiax(script, reports);
        m_cardiax = std::make_unique<CBridgeProcess>(CardiaxProgram());
        // Waits for the window, not just the process: a tick that finds no Cardiax window would
        // start the program itself.
        ASSERT_TRUE(UiPump::RunUntil([] { return FindWindow(CCardiaxLink::WindowClass, nullptr) != nullptr; }));
    }

    void CreateFrame(bool autoClose = false)
    {
        m_frame = new CMainFrame(m_settings, autoClose);
        ASSERT_TRUE(m_frame->CreateMainWindow());
        m_hwnd = m_frame->GetSafeHwnd();
        m_frame->KillTimer(CMainFrame::TimerId); // the test runs the ticks
    }

    void StartTest(const std::vector<WORD>& slotWords = {})
    {
        m_vamber.StartTest(m_hwnd, slotWords);
        // Polling shows that the start code has been handled; the pump after it clears what is
        // still queued before ticks are counted.
        ASSERT_TRUE(UiPump::RunUntil([&] { return m_frame->Polling(); }));
        UiPump::Pump();
    }

    // Runs 'count' ticks; the messages Tombel posted meanwhile.
    std::vector<Posted> Ticks(int count)
    {
        // Drops what came before the first tick. The pump after the loop delivers the posted
        // messages to the recorder, without which the returned list would lack them.
        m_vamber.Clear();
        for (int i = 0; i < count; ++i)
            m_frame->OnTimer(CMainFrame::TimerId);
        UiPump::Pump();
        return m_vamber.Messages();
    }

    VirtualClock m_clock{0, true};
    CTombelSettings m_settings;
    CFakeVamber m_vamber;
    std::unique_ptr<CBridgeProcess> m_cardiax;
    CMainFrame* m_frame = nullptr;
    HWND m_hwnd = nullptr;
};

class HeartRatePeriodTest : public TombelFrameTest, public testing::WithParamInterface<DWORD> {};

// Runs with the stored period 2 and with 0, and expects the same messages and log from both.
TEST_P(HeartRatePeriodTest, HeartRateEveryTwoTicksAndCardiaxNeverStoppedWithoutReports)
{
    RunCardiax({"hr 70 72 72 75"});
    m_settings.m_hrFreq = GetParam();
    m_settings.m_paramFreq = 0;
    CreateFrame();
    StartTest();
    // Ticks 0, 2, 4 and 6 read 70, 72, 72 and 75. Tick 4 finds the rate unchanged and posts just
    // kAlive, like the odd ticks.
    EXPECT_EQ(Ticks(7), (std::vector<Posted>{{2, 70}, kAlive, kAlive, {2, 72}, kAlive, kAlive, kAlive, kAlive, {2, 75},
                                            kAlive}));
    EXPECT_EQ(m_frame->HeartRateText(), CString(" 75"));
    // The first poll finds the acquisition off (query 0) and starts it; later polls find it on.
    // With m_paramFreq at 0 there is no stop line.
    EXPECT_EQ(CardiaxLog(), (std::vector<std::string>{"start", "query 0", "start 1", "hr 70", "query 1", "hr 72", "query 1",
                                                      "hr 72", "query 1", "hr 75"}));
}

// A stored 0 would divide by zero: it is taken as the default of 2.
INSTANTIATE_TEST_SUITE_P(StoredAndZero, HeartRatePeriodTest, testing::Values(DWORD(2), DWORD(0)));

TEST_F(TombelFrameTest, ReportSetInOrderAndQuietHeartRatesGoWithTheNextSet)
{
    // The second report has no "HR=": the rate polled last stays in the set.
    RunCardiax({"running 1", "hr 70 71 72 73 74 75", "report first.txt", "report second.txt"},
               {{"first.txt", Report(66)}, {"second.txt", "[Globals]\nno values\n" + Report(0).substr(Report(0).find("[Params]"))}});
    // A rate every tick and a report every fifth: reports fall on ticks 0 and 5.
    m_settings.m_hrFreq = 1;
    m_settings.m_paramFreq = 5;
    CreateFrame();
    // The low byte is the row and the high byte the lead. Slots 0 to 2 name real cells; the empty
    // slot, row 11 and lead 12 must all be posted as 0.
    StartTest({0x0203, CTombelSlot::Word(4, 0), CTombelSlot::Word(5, 0), CTombelSlot::Empty, 0x000B, 0x0C00});
    EXPECT_EQ(m_frame->Slot(0), 0x0203);

    // Tick 0 posts the polled rate 70 first, then the set with the report's own rate, 66.
    std::vector<Posted> expected{{2, 70}};
    for (const Posted& p : ReportSet(66, {42, 0, 36}))
        expected.push_back(p);
    expected.push_back(kAlive);
    EXPECT_EQ(Ticks(1), expected);
    // Ticks 1 to 4 poll the rate within 10 ticks of the request: kept, neither shown nor posted.
    EXPECT_EQ(Ticks(4), (std::vector<Posted>{kAlive, kAlive, kAlive, kAlive}));
    // Ticks 1 to 4 read 71 to 74, and each reading replaces the rate in the report's table.
    EXPECT_EQ(m_frame->Report().Globals()[CCardiaxReport::HR], 74);
    // Tick 5 reads 75, which goes out inside the set and not as a separate message before it. The
    // other globals are still those of the first report.
    expected = ReportSet(75, {42, 0, 36});
    expected.push_back(kAlive);
    EXPECT_EQ(Ticks(1), expected);
    EXPECT_TRUE(CardiaxLogHas("stop 1"));
}

TEST_F(TombelFrameTest, EmptyTextsAreRetriedWithinTheTick)
{
    RunCardiax({"running 0", "empty 3", "report r.txt"}, {{"r.txt", Report(80)}});
    m_settings.m_paramFreq = 1;
    CreateFrame();
    StartTest();
    std::vector<Posted> expected{{2, 70}};
    for (const Posted& p : ReportSet(80, {}))
        expected.push_back(p);
    expected.push_back(kAlive);
    EXPECT_EQ(Ticks(1), expected);
    const std::vector<std::string> log = CardiaxLog();
    // Guards the iterator arithmetic below, which goes back four entries from the end.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end() - 1),
              (std::vector<std::string>{"copy empty", "copy empty", "copy empty"}));
    // A prefix test: rfind from position 0 gives 0 when the line starts with this text, whatever
    // follows it.
    EXPECT_EQ(log.back().rfind("copy report ", 0), 0u);
}

// Counts the closing {24, 0} of a set to tell whether a report was sent. Three empty texts are
// bridged by retries in the test above; twenty are too many for one tick.
TEST_F(TombelFrameTest, WhatAReportModeSends)
{
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string report;
        bool sent;
    };
    const std::string report = Report(90);
    const Case cases[] = {
        {"no report", {"report none"}, report, false},
        {"always empty", {"empty 20", "report r.txt"}, report, false},
        {"no [Globals]", {"report r.txt"}, report.substr(report.find("[Params]")), false},
        {"no [Params]", {"report r.txt"}, report.substr(0, report.find("[Params]")), false},
        {"oversized block", {"block oversized", "report r.txt"}, report, false},
        {"unterminated block", {"block unterminated", "report r.txt"}, report, true},
    };
    for (const Case& c : cases) {
        RunCardiax(c.script, {{"r.txt", c.report}});
        m_settings.m_hrFreq = 5;
        m_settings.m_paramFreq = 1;
        CreateFrame();
        StartTest();
        const std::vector<Posted> posted = Ticks(1);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), Posted{24, 0}), c.sent ? 1 : 0) << c.name;
        m_frame->DestroyWindow();
        // The old process must be gone before the next case, or RunCardiax would find its window
        // and not wait for the new one.
        m_cardiax->WaitForExit();
    }
}

TEST_F(TombelFrameTest, CodesFromVamber)
{
    RunCardiax({});
    m_settings.m_paramFreq = 0;
    CreateFrame(true);
    // A handle that is not the sender's own is refused.
    m_vamber.Post(m_hwnd, TOMBEL_MAIN_WND, BridgeMessages::HandleLow16(FindWindow(CCardiaxLink::WindowClass, nullptr)));
    // With no sender accepted yet, the start code must not begin polling.
    m_vamber.Post(m_hwnd, TOMBEL_START, 0);
    UiPump::Pump();
    EXPECT_EQ(m_frame->Vamber(), nullptr);
    EXPECT_FALSE(m_frame->Polling());

    StartTest({0x0203});
    EXPECT_EQ(m_frame->Slot(0), 0x0203);
    EXPECT_EQ(m_frame->Slot(1), CTombelSlot::Empty);
    // Only the low 16 bits of wParam are the code.
    m_vamber.Post(m_hwnd, 0x10000 | TOMBEL_SLOT_7, 0x12345);
    // Neither a zero handle nor one that differs from the accepted sender's may close the window.
    m_vamber.Post(m_hwnd, TOMBEL_MAIN_CLOSING, 0);
    m_vamber.Post(m_hwnd, TOMBEL_MAIN_CLOSING, m_vamber.Handle() ^ 0x10);
    UiPump::Pump();
    EXPECT_EQ(m_frame->Slot(7), 0x2345);
    ASSERT_TRUE(IsWindow(m_hwnd));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    // After a stop, the start code alone resumes polling; the sender does not have to introduce
    // itself again.
    m_vamber.Post(m_hwnd, TOMBEL_STOP_2, 0);
    ASSERT_TRUE(UiPump::RunUntil([&] { return !m_frame->Polling(); }));
    m_vamber.Post(m_hwnd, TOMBEL_START, 0);
    ASSERT_TRUE(UiPump::RunUntil([&] { return m_frame->Polling(); }));
    Ticks(1); // starts the acquisition

    // Vamber's end of test closes the window the normal way: the settings are stored, Cardiax is
    // stopped and released.
    m_vamber.Post(m_hwnd, TOMBEL_MAIN_CLOSING, m_vamber.Handle());
    ASSERT_TRUE(UiPump::RunUntil([&] { return !IsWindow(m_hwnd); }));
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(m_cardiax->WaitForExit(), 0);
    const std::vector<std::string> log = CardiaxLog();
    EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
              (std::vector<std::string>{"hr 70", "query 1", "stop 1", "release", "end"}));
}

// The program is installed but not running, and no tick is run. Closing must not launch it just to
// stop it, which would leave lines in the log.
TEST_F(TombelFrameTest, ClosingWithoutCardiaxStartsNone)
{
    InstallCardiax({});
    CreateFrame();
    StartTest();
    m_frame->DestroyWindow();
    EXPECT_FALSE(IsWindow(m_hwnd));
    EXPECT_TRUE(CardiaxLog().empty());
}

TEST_F(TombelFrameTest, CardiaxThatCannotBeStartedIsReportedOnce)
{
    struct Case {
        const char* name;
        const char* path;
        bool installed;
    };
    const Case cases[] = {
        {"empty folder setting", "", true},
        {"relative folder", "Cardiax", true},
        {"no program in the folder", CardiaxPath(), false},
        {"its window never appears", CardiaxPath(), true},
    };
    for (const Case& c : cases) {
        RemoveCardiax();
        // The word "never" in a case's name selects the script, so renaming that case changes what
        // it tests.
        const bool appears = std::string(c.name).find("never") == std::string::npos;
        if (c.installed)
            InstallCardiax({appears ? "" : "appear never"});
        m_settings.m_tombelPath = c.path;
        CreateFrame();
        StartTest();
        // Made anew for each case, so the count of one box covers this case's four ticks alone.
        MessageBoxRecorder boxes;
        Ticks(4);
        EXPECT_EQ(boxes.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.LastText(), CString("Cannot find Cardiax program")) << c.name;
        if (appears) {
            EXPECT_TRUE(CardiaxLog().empty()) << c.name;
        } else {
            // Each Cardiax operation of the ticks started it anew; the stand-ins end by themselves.
            const auto count = [](const char* line) {
                const std::vector<std::string> log = CardiaxLog();
                return std::count(log.begin(), log.end(), std::string(line));
            };
            // The log is read again on each check. Waiting for three end lines makes the start
            // count final and lets the programs finish before the next case removes them.
            ASSERT_TRUE(UiPump::RunUntil([&] { return count("end") == 3; })) << c.name;
            EXPECT_EQ(count("start -auto"), 3) << c.name; // ticks 0 (rate and report) and 2
        }
        m_frame->DestroyWindow();
    }
}

} // namespace
