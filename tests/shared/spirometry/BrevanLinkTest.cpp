// The spirometry link between real processes: the link dialog in this test program, the stand-in
// spirometry program (the program end of the same class) started by it over the session bus.
#include "spirometry/BrevanLink.h"

#include "core/Clock.h"
#include "core/WinApp.h"
#include "framework/TolmarInit.h"
#include "ipc/ProcessApi.h"
#include "parameters/Param.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"

#include "support/DialogDriver.h"
#include "support/FakeBrevan.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kNotify = WM_USER + 100;
enum { Started = 1, Acted = 2, Closing = 3 };

// The window the stand-in reports to, and the link's client window.
class Observer : public CWnd {
public:
    std::vector<std::pair<int, int>> events; // (what, process id)
    int brevanClosed = 0;

    int Count(int what) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.first == what;
        return n;
    }
    int LastPid() const { return events.empty() ? 0 : events.back().second; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The counters change only when this window's messages are dispatched, so a test has to
        // pump messages before it reads them.
        if (message == kNotify) {
            events.emplace_back(int(wParam), int(lParam));
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == ID_BREVAN_CLOSED) {
            ++brevanClosed;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A patient the link accepts. Tests of refusals start from this one and spoil a single field.
CPatientData GoodPatient()
{
    CPatientData p;
    p.m_strLastName = "Kowalski";
    p.m_strFirstName = "Jan";
    p.m_dateOfBirth.SetDate(1960, 7, 5);
    p.m_nHeight = 180;
    p.m_dWeight = 80.5;
    return p;
}

class BrevanLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        CMessageLoop::Instance();
        // The link starts "C:\Kelm\Brevan.exe": here the stand-in.
        InstallFakeBrevan(FAKE_SPIROMETRY);
        // Must exist before its handle is written into the environment and before it becomes the
        // main window.
        ASSERT_TRUE(m_observer.CreateEx(0, "Observer", "Observer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        // The clipboard exchange needs the program's main window.
        m_app.m_pMainWnd = &m_observer;
        setenv("FAKE_BREVAN_LOG", m_log.c_str(), 1);
        // The handle travels as a decimal number, because the receiver is another process.
        setenv("FAKE_BREVAN_NOTIFY", std::to_string(HandleValue(m_observer.GetSafeHwnd())).c_str(), 1);
        // Modal dialogs are handed to Drive from here on, so the test can act while the link
        // waits. The earlier handler is kept and put back in TearDown.
        m_previousHook = UiHooks::SetModalDialogHandler([this](CDialog& dialog) { return Drive(dialog); });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_previousHook);
        unsetenv("FAKE_BREVAN_LOG");
        unsetenv("FAKE_BREVAN_NOTIFY");
        unsetenv("FAKE_BREVAN_SCENARIO");
        // The application must not keep a pointer to a window that is about to be destroyed.
        m_app.m_pMainWnd = nullptr;
        m_observer.DestroyWindow();
    }

    // What the user does while the link's dialog (or its wait) is up: by default nothing but wait.
    INT_PTR Drive(CDialog& dialog)
    {
        // Lets a test prove that a call was refused before any dialog came up.
        ++m_runs;
        auto& link = dynamic_cast<CBrevanLink&>(dialog);
        // Read here because the dialog's window may be gone once the call has returned.
        m_caption.Empty();
        dialog.GetWindowText(m_caption);
        if (m_user)
            m_user(link);
        // A run result of 0 means the run is still going on; every outcome is a nonzero code.
        EXPECT_TRUE(UiPump::RunUntil([&] { return link.GetRunResult() != 0; }));
        m_cancelEnabledAtEnd = DialogDriver(dialog).IsEnabled(IDCANCEL);
        return 0;
    }

    // Affects the processes started afterwards. One that is already running keeps the environment
    // it was started with.
    static void Scenario(const char* name) { setenv("FAKE_BREVAN_SCENARIO", name, 1); }

    bool WaitFor(int what, int count = 1)
    {
        // Pumps while waiting, since the events arrive as window messages. The count covers
        // everything since the list was last cleared, so an old event satisfies the wait at once.
        return UiPump::RunUntil([&] { return m_observer.Count(what) >= count; });
    }

    std::vector<std::string> LogLines() const
    {
        // The file is read afresh on each call because another process is writing it. If it does
        // not exist yet, the list is empty.
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line) const
    {
        // Compares whole lines, so a line with further fields behind the text does not match. It
        // touches no window state, which lets the clock thread below call it too.
        for (const std::string& l : LogLines())
            if (l == line)
                return true;
        return false;
    }

    // Declared before m_log, whose initializer asks it for the file name.
    TempDir m_dir;
    std::string m_log = m_dir.file("brevan.log");
    CWinApp m_app{"BrevanLinkTest"};
    Observer m_observer;
    MessageBoxRecorder m_boxes;
    UiHooks::ModalDialogHandler m_previousHook;
    // What a test wants done during the run; empty means just waiting for the end.
    std::function<void(CBrevanLink&)> m_user;
    int m_runs = 0;
    CString m_caption;
    bool m_cancelEnabledAtEnd = false;
};

} // namespace

TEST_F(BrevanLinkTest, EveryAnswerOfTheProgramEndsTheRunWithItsResult)
{
    struct Case {
        const char* scenario;
        bool freeOpen;
        int result;
    } cases[] = {
        {"result", false, CBrevanLink::Done},         {"null-result", false, CBrevanLink::Cancelled},
        {"cancel", false, CBrevanLink::Cancelled},    {"error", false, CBrevanLink::Failed},
        {"closing", false, CBrevanLink::Cancelled},   {"result", true, CBrevanLink::Done},
        {"error", true, CBrevanLink::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + (c.freeOpen ? " free open" : " execute"));
        // The checks below address log lines by position, so each case needs a new file. The
        // events are cleared for the same reason: an old Closing would end the wait too early.
        std::filesystem::remove(m_log);
        m_observer.events.clear();
        m_observer.brevanClosed = 0;
        Scenario(c.scenario);
        // The recorder keeps the boxes of earlier cases, so the checks below work with the
        // increase over this count.
        const size_t boxes = m_boxes.Boxes().size();

        CBrevanLink link;
        link.SetClientHWnd(m_observer.GetSafeHwnd());
        link.SetParam(1, "1");
        // Parameter 2 has an empty name, so it must not reach the command line. The check that the
        // line ends with parameter 1 depends on that.
        link.SetParam(2, "ignored");
        CPatientData patient = GoodPatient();
        patient.SetTestInfo(new CTestInfo);
        patient.GetTestInfo()->m_strTestKind = "Torvi";
        CParam* result = nullptr;
        COleDateTime testDate(2005, 1, 2, 3, 4, 5), resultDate;
        int got = c.freeOpen ? link.FreeOpen(&patient)
                             : link.ExecuteTest("FV", &patient, &testDate, result, &resultDate, "C:\\Results");
        // The returned parameter set belongs to the caller. In the other cases the pointer stays
        // null and nothing is freed.
        std::unique_ptr<CParam> owned(result);
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(m_caption, "Brevan");
        // Brevan asked for the data, which enabled Cancel before its delay.
        EXPECT_TRUE(m_cancelEnabledAtEnd);
        // The caller's patient keeps its own test information.
        ASSERT_NE(patient.GetTestInfo(), nullptr);
        EXPECT_EQ(patient.GetTestInfo()->m_strTestKind, "Torvi");

        // Brevan was told to close.
        ASSERT_TRUE(WaitFor(Closing));
        // Read only after Closing has arrived, when the start, the registration and the data
        // request are already in the log.
        std::vector<std::string> lines = LogLines();
        ASSERT_GE(lines.size(), 3u);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. What lies between it and the final parameter is left open.
        EXPECT_EQ(lines[0].rfind(std::string("start /") + (c.freeOpen ? "BrvFreeOpen " : "BrvExecute "), 0), 0u);
        // The text \" /FVRejectManv 1\" has 16 characters, counting its leading blank.
        EXPECT_EQ(lines[0].substr(lines[0].size() - 16), " /FVRejectManv 1");
        EXPECT_EQ(lines[1], "register 1");
        // The request delivers the test, the last name, the results directory and the test date. A
        // free open has no test of its own and leaves the last three fields as dashes.
        EXPECT_EQ(lines[2], c.freeOpen ? "data 1|FreeOpen|Kowalski|-|-|-"
                                       : "data 1|FV|Kowalski|C:\\Results||2005-01-02 03:04:05");
        EXPECT_EQ(m_observer.brevanClosed, std::string(c.scenario) == "closing" ? 1 : 0);
        // Failure is the one outcome the user is told about, with exactly one box. Cancelling and
        // success stay silent.
        if (c.result == CBrevanLink::Failed) {
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_boxes.LastText(), "Brevan operation failed.");
        } else {
            EXPECT_EQ(m_boxes.Boxes().size(), boxes);
        }
        // Parameters and a result date come back only from a test that was executed to its end; a
        // successful free open delivers none.
        if (got == CBrevanLink::Done && !c.freeOpen) {
            ASSERT_NE(owned, nullptr);
            ASSERT_EQ(owned->GetSize(), 3);
            EXPECT_EQ(owned->GetAt(0), 1.5);
            EXPECT_EQ(owned->GetAt(1), 2.5);
            EXPECT_FALSE(owned->Has(2));
            EXPECT_EQ(resultDate, COleDateTime(2004, 3, 3, 9, 5, 7));
        } else {
            EXPECT_EQ(owned, nullptr);
        }
    }
}

TEST_F(BrevanLinkTest, UnusablePatientOrDateFailsWithoutStartingBrevan)
{
    CBrevanLink link;
    CPatientData invalid = GoodPatient();
    invalid.m_nHeight = 10;
    CPatientData good = GoodPatient();
    COleDateTime badDate;
    badDate.SetStatus(COleDateTime::invalid);
    CParam* result = nullptr;
    // Each of the four calls has one unusable argument: the patient's height, the date, the test
    // ID or the patient pointer. A null date by itself is allowed, as other tests here show.
    EXPECT_EQ(link.ExecuteTest("FV", &invalid, nullptr, result, nullptr, nullptr), CBrevanLink::Failed);
    EXPECT_EQ(link.ExecuteTest("FV", &good, &badDate, result, nullptr, nullptr), CBrevanLink::Failed);
    EXPECT_EQ(link.ExecuteTest(nullptr, &good, nullptr, result, nullptr, nullptr), CBrevanLink::Failed);
    EXPECT_EQ(link.ExecuteTest("FV", nullptr, nullptr, result, nullptr, nullptr), CBrevanLink::Failed);
    EXPECT_EQ(result, nullptr);
    // The refusals happen before the dialog runs, and no message box appears, unlike a failure
    // during a run.
    EXPECT_EQ(m_runs, 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(BrevanLinkTest, CancelIsRefusedUntilItsDelayWhileBrevanHasNotAskedForTheData)
{
    // Time moves only when the test advances it. Starting a real process can take a while without
    // using up the delay for Cancel.
    VirtualClock clock;
    Scenario("register-only");
    m_user = [&](CBrevanLink& link) {
        // Waits until the program has registered, which alone does not enable Cancel. A failed
        // ASSERT here leaves just this lambda, not the whole test.
        ASSERT_TRUE(UiPump::RunUntil([&] { return link.GetBrevanHwnd() != nullptr; }));
        DialogDriver dialog(link);
        EXPECT_FALSE(dialog.IsEnabled(IDCANCEL));
        EXPECT_GT(WaitCursor::Depth(), 0);
        // Pressing the disabled button must have no effect: the run result stays 0.
        dialog.PressCancel();
        EXPECT_EQ(link.GetRunResult(), 0);
        // Tests both sides of the limit: after 4999 ms Cancel is still disabled, and one more
        // millisecond enables it and ends the wait cursor.
        UiPump::Advance(clock, 4999);
        EXPECT_FALSE(dialog.IsEnabled(IDCANCEL));
        UiPump::Advance(clock, 1);
        EXPECT_TRUE(dialog.IsEnabled(IDCANCEL));
        EXPECT_EQ(WaitCursor::Depth(), 0);
        dialog.PressCancel();
        EXPECT_EQ(link.GetRunResult(), CBrevanLink::Cancelled);
    };
    CBrevanLink link;
    CPatientData patient = GoodPatient();
    EXPECT_EQ(link.FreeOpen(&patient), CBrevanLink::Cancelled);
    // A cancelled run closes the program as well.
    EXPECT_TRUE(WaitFor(Closing));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(BrevanLinkTest, CancelWorksAtOnceOnceBrevanAskedForTheData)
{
    // The clock is never advanced in this test, so the delay cannot be what enables Cancel; the
    // request for the data is.
    VirtualClock clock;
    Scenario("wait");
    m_user = [&](CBrevanLink& link) {
        DialogDriver dialog(link);
        ASSERT_TRUE(UiPump::RunUntil([&] { return dialog.IsEnabled(IDCANCEL); }));
        dialog.PressCancel();
        EXPECT_EQ(link.GetRunResult(), CBrevanLink::Cancelled);
    };
    CBrevanLink link;
    CPatientData patient = GoodPatient();
    CParam* result = nullptr;
    EXPECT_EQ(link.ExecuteTest("Spiro", &patient, nullptr, result, nullptr, nullptr), CBrevanLink::Cancelled);
    EXPECT_TRUE(WaitFor(Closing));
}

TEST_F(BrevanLinkTest, AnotherProgramClaimingToBeBrevanIsIgnored)
{
    Scenario("wait");
    m_user = [&](CBrevanLink& link) {
        DialogDriver dialog(link);
        ASSERT_TRUE(UiPump::RunUntil([&] { return dialog.IsEnabled(IDCANCEL); }));
        // Kept for comparison: after the other program's attempt the link must still hold this
        // window.
        HWND brevan = link.GetBrevanHwnd();
        ASSERT_NE(brevan, nullptr);
        // Another program, started by us and not by the link, registers, asks for the data and
        // hands in a result.
        const std::string foreignLog = m_dir.file("foreign.log");
        // The second process gets its own log and scenario. The first one is already running and
        // is not affected by the change.
        setenv("FAKE_BREVAN_LOG", foreignLog.c_str(), 1);
        Scenario("result");
        CString commandLine;
        // The same kind of command line as the link's own, naming the real dialog's window, so the
        // calls do reach the link.
        commandLine.Format("\"%s\" /BrvExecute %u", FAKE_SPIROMETRY, unsigned(HandleValue(link.GetSafeHwnd())));
        STARTUPINFO si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcess(FAKE_SPIROMETRY, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        // The thread handle is not needed. The process handle stays open until the wait below has
        // seen the process end.
        CloseHandle(pi.hThread);
        ASSERT_TRUE(WaitFor(Acted));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0); // refused, it ends
        CloseHandle(pi.hProcess);
        std::ifstream in(foreignLog);
        std::string line, all;
        while (std::getline(in, line))
            all += line + "\n";
        // The link's own program logs code 1 for registering and for the data; this one gets 3 for
        // both, and no patient fields follow the data line.
        EXPECT_NE(all.find("register 3\ndata 3\nresult 1\n"), std::string::npos) << all;
        // Dispatches what is still queued, so a late effect of the refused result would show in
        // the checks below.
        UiPump::Pump();
        EXPECT_EQ(link.GetRunResult(), 0);
        EXPECT_EQ(link.GetBrevanHwnd(), brevan);
        // Ends the run, which would otherwise go on: the real program is only waiting, and Drive
        // waits for a nonzero result.
        dialog.PressCancel();
    };
    CBrevanLink link;
    CPatientData patient = GoodPatient();
    CParam* result = nullptr;
    EXPECT_EQ(link.ExecuteTest("FV", &patient, nullptr, result, nullptr, nullptr), CBrevanLink::Cancelled);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(WaitFor(Closing));
}

TEST_F(BrevanLinkTest, ABrevanThatNeverBecomesReadyIsStoppedAndTheRunFails)
{
    // The 10 s for becoming ready pass on the platform clock: once the stand-in has reported its
    // start and logged that it will not become ready, this thread moves the clock on until the run
    // has ended.
    VirtualClock clock;
    Scenario("never-idle");
    // Written by the test thread and read by the clock thread, hence atomic.
    std::atomic<bool> ended{false};
    std::thread timeKeeper([&] {
        // The limit runs on real time, because the virtual clock is the one being moved here. It
        // guarantees that the thread ends and can be joined.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended && std::chrono::steady_clock::now() < bound) {
            // Time stands still until the program has logged this line, so a slow start is not
            // taken for the timeout. Then each round adds 1000 ms, and about ten rounds pass the
            // 10 s.
            if (Logged("not ready"))
                clock.Advance(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    CBrevanLink link;
    CPatientData patient = GoodPatient();
    CParam* result = nullptr;
    EXPECT_EQ(link.ExecuteTest("FV", &patient, nullptr, result, nullptr, nullptr), CBrevanLink::Failed);
    // Set before the join, which would otherwise last until the 20 s limit.
    ended = true;
    timeKeeper.join();
    EXPECT_EQ(m_boxes.LastText(), "Brevan operation failed.");
    // It was killed, not asked to close: it never registered a window.
    ASSERT_TRUE(WaitFor(Started));
    // A queued Closing message would be counted now, which makes the zero below meaningful.
    UiPump::Pump();
    EXPECT_EQ(m_observer.Count(Closing), 0);
    EXPECT_FALSE(Logged("close"));
}

TEST_F(BrevanLinkTest, SavesReuseOneConnection)
{
    Scenario("wait");
    {
        // The inner scope ends the link's life before the wait for Closing; the connection stays
        // open between the saves.
        CBrevanLink link;
        CPatientData patient = GoodPatient();
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            CObject* saved = nullptr;
            COleDateTime testDate(2006, 6, n, 12, 0, 0);
            ASSERT_EQ(link.SaveTest("Spiro", &patient, saved, testDate, "C:\\Saves"), CBrevanLink::Done);
            std::unique_ptr<CObject> owned(saved);
            // The saved object comes back as a plain CObject, and the cast yields null if it is of
            // another type.
            auto* info = dynamic_cast<CTestInfo*>(owned.get());
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->m_strTestKind, "Spiro");
            EXPECT_EQ(info->m_testDate, testDate);
            EXPECT_EQ(info->m_strText, "Kowalski");
            // After a save the dialog stays up, unlike after the failed connection in the next
            // test.
            EXPECT_TRUE(link.IsWindowVisible());
        }
        // An unusable patient fails on the open connection.
        CPatientData invalid;
        CObject* saved = nullptr;
        // A default patient is refused before the request reaches Brevan: no third save appears in
        // the log, and no box is shown.
        EXPECT_EQ(link.SaveTest("Spiro", &invalid, saved, COleDateTime(2006, 6, 3, 0, 0, 0), nullptr),
                  CBrevanLink::Failed);
        EXPECT_EQ(saved, nullptr);
    }
    // The link's end closes Brevan: one Brevan served both saves.
    ASSERT_TRUE(WaitFor(Closing));
    EXPECT_EQ(m_observer.Count(Started), 1);
    EXPECT_TRUE(Logged("save 1 1 1"));
    EXPECT_TRUE(Logged("save 2 1 1"));
    EXPECT_FALSE(Logged("save 3 1 1"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(BrevanLinkTest, ASaveConnectionWithoutRegistrationFailsAfterTwelveSeconds)
{
    VirtualClock clock;
    Scenario("silent");
    m_user = [&](CBrevanLink& link) {
        // The clock moves only after the program has reported its start, so the timeout covers the
        // missing registration and not the time the process needs to start.
        ASSERT_TRUE(WaitFor(Started));
        // 11.9 s is just short of the limit, and another 0.2 s makes 12.1 s, just past it.
        UiPump::Advance(clock, 11900);
        EXPECT_EQ(link.GetRunResult(), 0);
        UiPump::Advance(clock, 200);
        EXPECT_EQ(link.GetRunResult(), CBrevanLink::Failed);
    };
    CBrevanLink link;
    CPatientData patient = GoodPatient();
    CObject* saved = nullptr;
    EXPECT_EQ(link.SaveTest("Spiro", &patient, saved, COleDateTime(2006, 6, 1, 0, 0, 0), nullptr), CBrevanLink::Failed);
    EXPECT_EQ(m_boxes.LastText(), "Brevan operation failed.");
    // A connection that failed leaves no dialog window behind.
    EXPECT_FALSE(link.GetSafeHwnd());
}

TEST(BrevanLinkProgramEnd, RegistrationNeedsBothWindowsAndCancelTestOnlyItsOwn)
{
    // Here the object plays the program's side, so it needs neither a dialog nor a started
    // process.
    CBrevanLink link;
    HWND window = HandleFromValue(0x1234);
    EXPECT_EQ(link.SetHwnd(nullptr, window, CBrevanLink::Execute), CBrevanLink::Failed);
    EXPECT_EQ(link.SetHwnd(window, nullptr, CBrevanLink::Execute), CBrevanLink::Failed);
    // Without a registration there is no link window to ask. This has to come before the next
    // call, whose registration is kept.
    EXPECT_EQ(link.GetData(), CBrevanLink::Failed);
    // A window that does not exist does not answer: the registration fails, but it is kept.
    EXPECT_EQ(link.SetHwnd(window, window, CBrevanLink::Save), CBrevanLink::Failed);
    EXPECT_TRUE(link.IsSaving());
    EXPECT_FALSE(link.IsExecuting());
    // A handle other than the registered one is refused and changes nothing, so the right one
    // still succeeds afterwards. That success uses the registration up, and a repeat gives 0.
    EXPECT_EQ(link.CancelTest(HandleFromValue(0x4321)), 0);
    EXPECT_EQ(link.CancelTest(window), 1);
    EXPECT_EQ(link.CancelTest(window), 0);
    EXPECT_STREQ(CBrevanLink::GetParamName(1), "FVRejectManv");
    EXPECT_STREQ(CBrevanLink::GetParamName(2), "");
}

TEST(TolmarInit, TheLibraryIsInBothChains)
{
    EXPECT_TRUE(InitTolmar());
}
