// CDtbManager against the stand-in patient-database program, started from the maker's folder as a
// real process and spoken to over the session bus and the clipboard.
#include "ArchiveBytes.h"
#include "support/QtApp.h"

#include "DtbManager.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbProtocol.h"
#include "DtbTest.h"

#include "core/Archive.h"
#include "core/Clock.h"
#include "core/MemFile.h"
#include "core/Paths.h"
#include "ipc/Bus.h"
#include "ipc/Clipboard.h"
#include "ui/ControlMessages.h"
#include "ui/UiHooks.h"
#include "ui/WinMessages.h"
#include "ui/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace DtbProtocol;

namespace {

constexpr UINT WM_FAKE_REQUEST_SEEN = WM_APP + 1;
constexpr UINT WM_FAKE_ANSWER_NOW = WM_APP + 2;

// A window of the test that the stand-in tells about every request it gets (with the requesting
// dialog's window), so that the test can act while the dialog waits.
class Observer : public CWnd {
public:
    std::function<void(HWND dialog)> onRequest;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_FAKE_REQUEST_SEEN && onRequest)
            onRequest(HandleFromValue(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The exchanges run on a virtual clock that only this moves: from the moment 'MoveFrom' says, in
// steps of 100 ms. A wait that only time ends would leave an exchange waiting for ever; a guard
// moves the clock on after a real bound, for the test to fail instead of hang.
class ClockMover {
public:
    ClockMover() : m_thread([this] { Run(); }) {}
    ~ClockMover()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_thread.join();
    }
    ClockMover(const ClockMover&) = delete;
    ClockMover& operator=(const ClockMover&) = delete;

    void MoveFrom(std::function<bool()> when)
    {
        std::lock_guard lock(m_mutex);
        m_when = std::move(when);
    }
    // Whether the guard had to move the clock.
    bool Forced() const { return m_forced; }

private:
    void Run()
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (bool moving = false;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_done)
                    return;
                if (!moving && m_when && m_when())
                    moving = true;
            }
            if (!moving && std::chrono::steady_clock::now() > guard)
                moving = m_forced = true;
            if (moving)
                m_clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    VirtualClock m_clock;
    std::mutex m_mutex;
    std::function<bool()> m_when;
    bool m_done = false;
    std::atomic<bool> m_forced{false};
    std::thread m_thread;
};

// The stand-in installed as "C:\Kelm\KelmDtb.exe" with the options of one case.
class DtbManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        std::filesystem::create_directories(Folder());
        // Left-overs of an earlier test in this process must not answer for this one.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void TearDown() override
    {
        EXPECT_FALSE(m_clock.Forced()) << "an exchange waited for time to pass";
        std::filesystem::remove_all(Folder());
    }

    static std::string Folder() { return Paths::DriveRoot('C') + "/Kelm"; }
    static std::string Program() { return Folder() + "/KelmDtb"; }

    void Install(const std::string& options = "")
    {
        std::filesystem::copy_file(FAKE_KELMDTB, Program(), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
        std::ofstream(Program() + ".options") << options;
    }

    // The events the stand-in logged, one per line.
    static std::vector<std::string> Log()
    {
        std::ifstream in(Program() + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The log without the start line, which carries the process id and the show state.
    static std::vector<std::string> Events()
    {
        std::vector<std::string> lines = Log();
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    // The stand-in was started hidden, and its process is gone.
    static void ExpectStartedHiddenAndEnded()
    {
        std::vector<std::string> lines = Log();
        ASSERT_FALSE(lines.empty());
        std::istringstream start(lines.front());
        std::string word;
        int pid = 0, show = -1;
        start >> word >> pid >> show;
        EXPECT_EQ(word, "start");
        EXPECT_EQ(show, SW_HIDE);
        ASSERT_GT(pid, 0);
        // Gone, or ended and not yet reaped.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string content((std::istreambuf_iterator<char>(stat)), {});
        if (!content.empty()) {
            const size_t close = content.rfind(')');
            ASSERT_NE(close, std::string::npos);
            EXPECT_EQ(content.substr(close + 2, 1), "Z") << content;
        }
    }

    // The bytes of the last test the stand-in received.
    static std::vector<BYTE> Received()
    {
        std::ifstream in(Program() + ".received", std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), {});
    }

    static UINT Format() { return RegisterClipboardFormat("KelmDtb Records"); }

    HWND MakeObserver(std::function<void(HWND)> onRequest)
    {
        m_observer.onRequest = std::move(onRequest);
        EXPECT_TRUE(m_observer.CreateEx(0, "DtbObserver", "observer", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
        return m_observer.GetSafeHwnd();
    }

    // Whether the stand-in logged 'event'.
    static bool Logged(const std::string& event)
    {
        const std::vector<std::string> lines = Log();
        return std::find(lines.begin(), lines.end(), event) != lines.end();
    }

    ClockMover m_clock;
    CDtbManager m_manager;
    Observer m_observer;
};

std::string ObserverOption(HWND observer)
{
    return " --observer " + std::to_string(HandleValue(observer));
}

} // namespace

// ------------------------------------------------------------------------------------ selection

TEST_F(DtbManagerTest, SelectPatientReturnsTheChosenPatient)
{
    Install();
    CDtbPatient* patient = nullptr;
    ASSERT_EQ(m_manager.SelectPatient(patient), DTB_DONE);
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->m_strLastName, "Nowak");
    EXPECT_EQ(patient->m_strFirstName, "Anna");
    EXPECT_EQ(patient->m_dtBirthDate, COleDateTime(1971, 3, 14, 0, 0, 0));
    EXPECT_EQ(patient->m_wHeight, 165);
    EXPECT_EQ(patient->m_dWeight, 61.5);
    EXPECT_EQ(patient->m_dwSex, 1u);
    delete patient;
    EXPECT_EQ(Events(), (std::vector<std::string>{"select", "close", "exit"}));
    ExpectStartedHiddenAndEnded();
}

// One exchange with the stand-in's options, its result and the events it logged.
struct Outcome {
    const char* options;
    int result;
    std::vector<std::string> events;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << '"' << o.options << '"';
}

class DtbSelectOutcomeTest : public DtbManagerTest, public testing::WithParamInterface<Outcome> {};

TEST_P(DtbSelectOutcomeTest, ResultAndProgramEnd)
{
    const Outcome& c = GetParam();
    Install(c.options);
    CDtbPatient earlier;
    CDtbPatient* patient = &earlier; // replaced in every case
    EXPECT_EQ(m_manager.SelectPatient(patient), c.result);
    ASSERT_NE(patient, &earlier);
    EXPECT_EQ(patient != nullptr, c.result == DTB_DONE);
    delete patient;
    EXPECT_EQ(Events(), c.events);
    ExpectStartedHiddenAndEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Dtb, DtbSelectOutcomeTest,
    testing::Values(Outcome{"--reply 2", DTB_CANCELLED, {"select", "close", "exit"}},
                    Outcome{"--reply 3", DTB_FAILED, {"select", "close", "exit"}},
                    // Only 1, 2 and 3 are results; anything else is a failure.
                    Outcome{"--reply 7", DTB_FAILED, {"select", "close", "exit"}},
                    Outcome{"--reply 0", DTB_FAILED, {"select", "close", "exit"}},
                    // "Chosen", but no patient on the clipboard, or another record.
                    Outcome{"--no-data", DTB_FAILED, {"select", "close", "exit"}},
                    Outcome{"--bad-patient", DTB_FAILED, {"select", "close", "exit"}},
                    // Closed by its user while the dialog waits.
                    Outcome{"--exit-on-request", DTB_FAILED, {"select", "exit"}},
                    // No window of the title: the program is ended without a request.
                    Outcome{"--no-window", DTB_FAILED, {}},
                    // Still at work when asked to close: it finishes, whatever time that takes.
                    Outcome{"--slow-close 300", DTB_DONE, {"select", "close", "exit"}}));

TEST_F(DtbManagerTest, AProgramThatStaysIsEndedAfterItsGrace)
{
    Install("--ignore-close");
    // Time passes once the program has been asked to close.
    m_clock.MoveFrom([] { return Logged("close"); });
    const ULONGLONG start = GetTickCount64();
    CDtbPatient* patient = nullptr;
    EXPECT_EQ(m_manager.SelectPatient(patient), DTB_DONE);
    delete patient;
    EXPECT_GE(GetTickCount64() - start, 5000u) << "the program had its grace";
    EXPECT_EQ(Events(), (std::vector<std::string>{"select", "close"})) << "ended, not by itself";
    ExpectStartedHiddenAndEnded();
}

TEST_F(DtbManagerTest, CancelEndsTheRequestAndClosesTheProgram)
{
    HWND observer = MakeObserver([](HWND dialog) {
        // As the dialog's Cancel button does.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Install("--hold" + ObserverOption(observer));
    CDtbPatient* patient = nullptr;
    EXPECT_EQ(m_manager.SelectPatient(patient), DTB_CANCELLED);
    EXPECT_EQ(patient, nullptr);
    EXPECT_EQ(Events(), (std::vector<std::string>{"select", "close", "exit"}));
    ExpectStartedHiddenAndEnded();
}

TEST_F(DtbManagerTest, ReplyFromAnotherProgramIsIgnored)
{
    HWND observer = MakeObserver([](HWND dialog) {
        // A patient on the clipboard and a "chosen" reply, but from this process, not the program's.
        CDtbPatient intruder;
        intruder.m_strLastName = "Intruder";
        CSharedFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << &intruder;
        }
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            SetClipboardData(Format(), file.Detach());
            CloseClipboard();
        }
        PostMessage(dialog, WM_DTB_SELECT_PATIENT, DTB_DONE, LPARAM(Format()));
        // Then the program answers "cancelled".
        PostMessage(FindWindow("KelmDtbFake", nullptr), WM_FAKE_ANSWER_NOW, 0, 0);
    });
    Install("--hold --reply 2" + ObserverOption(observer));
    CDtbPatient* patient = nullptr;
    EXPECT_EQ(m_manager.SelectPatient(patient), DTB_CANCELLED);
    EXPECT_EQ(patient, nullptr);
    ExpectStartedHiddenAndEnded();
}

TEST_F(DtbManagerTest, MissingProgramFails)
{
    CDtbPatient* patient = nullptr;
    EXPECT_EQ(m_manager.SelectPatient(patient), DTB_FAILED);
    EXPECT_EQ(patient, nullptr);
    EXPECT_EQ(m_manager.SaveTest(nullptr), DTB_FAILED);
}

// ----------------------------------------------------------------------------------------- save

TEST_F(DtbManagerTest, SaveTestHandsTheArchivedTestOver)
{
    Install();
    CDtbTest test;
    test.m_pPatient = new CDtbPatient;
    test.m_pPatient->m_strLastName = "Nowak";
    test.m_pParams1 = new CDtbParams;
    test.m_pParams1->Add(new CDtbParam("VO2max", 2.75));
    EXPECT_EQ(m_manager.SaveTest(&test), DTB_DONE);

    std::vector<BYTE> expected = StoreWith([&](CArchive& ar) { ar << &test; });
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(Events(), (std::vector<std::string>{"format", "save", "received " + std::to_string(expected.size()) + " ok",
                                                  "close", "exit"}));
    ExpectStartedHiddenAndEnded();
}

TEST_F(DtbManagerTest, SaveTestOfNothingSendsANullReference)
{
    Install();
    EXPECT_EQ(m_manager.SaveTest(nullptr), DTB_DONE);
    EXPECT_EQ(Received(), (std::vector<BYTE>{0, 0}));
}

class DtbSaveOutcomeTest : public DtbManagerTest, public testing::WithParamInterface<Outcome> {};

TEST_P(DtbSaveOutcomeTest, ResultAndProgramEnd)
{
    const Outcome& c = GetParam();
    Install(c.options);
    EXPECT_EQ(m_manager.SaveTest(nullptr), c.result);
    EXPECT_EQ(Events(), c.events);
    ExpectStartedHiddenAndEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Dtb, DtbSaveOutcomeTest,
    testing::Values(Outcome{"--reply 2", DTB_CANCELLED, {"format", "save", "received 2 ok", "close", "exit"}},
                    Outcome{"--reply 9", DTB_FAILED, {"format", "save", "received 2 ok", "close", "exit"}},
                    // No format: nothing is placed and no request is made.
                    Outcome{"--format-zero", DTB_FAILED, {"format", "close", "exit"}},
                    Outcome{"--exit-on-request", DTB_FAILED, {"format", "save", "exit"}},
                    Outcome{"--no-window", DTB_FAILED, {}}));

// ---------------------------------------------------------------------------------- installation

class DtbInstalledTest : public DtbManagerTest, public testing::WithParamInterface<Outcome> {};

// The outcome's result is what IsInstalled answers.
TEST_P(DtbInstalledTest, AsksTheProgramForItsFormat)
{
    const Outcome& c = GetParam();
    Install(c.options);
    EXPECT_EQ(m_manager.IsInstalled(), c.result);
    EXPECT_EQ(Events(), c.events);
    ExpectStartedHiddenAndEnded();
}

INSTANTIATE_TEST_SUITE_P(Dtb, DtbInstalledTest,
                         testing::Values(Outcome{"", 1, {"format", "close", "exit"}},
                                         Outcome{"--format-zero", 0, {"format", "close", "exit"}},
                                         Outcome{"--no-window", 0, {}}));

TEST_F(DtbManagerTest, IsInstalledShowsNothing)
{
    int shown = 0;
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog&) {
        ++shown;
        return INT_PTR(IDCANCEL);
    });
    EXPECT_EQ(m_manager.IsInstalled(), 0); // no program
    Install();
    EXPECT_EQ(m_manager.IsInstalled(), 1);
    UiHooks::SetModalDialogHandler(previous);
    EXPECT_EQ(shown, 0);
}
