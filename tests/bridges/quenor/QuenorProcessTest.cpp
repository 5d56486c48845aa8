// Quenor as a real process, attached to the stand-in event broker, with a window of the test
// recording the "Zolk_Welch_Import" messages it posts.
#include "BridgeProcess.h"
#include "BrokerRegistration.h"
#include "MessageRecorder.h"

#include "BridgeMessages.h"
#include "EventBrokerRecords.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "ipc/Bus.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Releases a broker that has stopped at a "wait" line of its script. The number has to match the
// one the broker program listens for.
constexpr UINT WM_FAKE_GO_ON = WM_APP + 1;

// The messages that announce a recording: one for each byte of its name, a zero, the mode and an
// end mark. "T" with mode 0 gives four messages: 'T', 0, mode 0, end. A negative modeCode leaves
// the mode message out, as for a recording that is neither ergometer nor treadmill.
std::vector<Posted> Preamble(const std::string& text, int modeCode)
{
    std::vector<Posted> posted;
    // Unsigned, so that a byte above 127 is expected as a positive value.
    for (unsigned char c : text)
        posted.push_back({WELCH_NAME_CHAR, c});
    posted.push_back({WELCH_NAME_CHAR, 0});
    if (modeCode >= 0)
        posted.push_back({WELCH_MODE, modeCode});
    posted.push_back({WELCH_NAME_END, 0});
    return posted;
}

// Lets a case write its expected messages as a sum, in the order they must arrive.
std::vector<Posted> operator+(std::vector<Posted> a, const std::vector<Posted>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Quenor and the broker both run as real processes, and only the posted messages, exit codes and
// the broker's log are visible to the tests. SetUp registers the broker but starts nothing, so
// each test can write the script first and choose which programs run. The recorder is a member and
// therefore exists before any of them starts.
class QuenorProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Folder());
        fs::copy_file(FAKE_EBROKER, Broker(), fs::copy_options::overwrite_existing);
        RegisterEventBroker(Paths::FromHost(Broker()));
    }
    void TearDown() override
    {
        fs::remove_all(Folder());
        RegDeleteTree(HKEY_CURRENT_USER, EventBroker::ServerKey);
    }

    static std::string Folder() { return Paths::DriveRoot('C') + "/Ecg"; }
    static std::string Broker() { return Folder() + "/EventBroker"; }
    static HWND BrokerWindow() { return FindWindow(EventBroker::ClassId, nullptr); }

    // Replaces the whole script. The stream closes on return, so the lines are on disk before a
    // process is started to read them. By default the file stands beside the registered broker's
    // program.
    static void Script(const std::vector<std::string>& lines, const std::string& file = Broker() + ".script")
    {
        std::ofstream out(file);
        for (const std::string& l : lines)
            out << l << "\n";
    }
    // Gives an empty list when the broker never ran and left no log.
    static std::vector<std::string> BrokerLog()
    {
        std::ifstream in(Broker() + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Returns once the broker's window exists, so that a Quenor started next finds it running.
    void StartBroker()
    {
        m_broker = std::make_unique<CBridgeProcess>(Broker());
        ASSERT_TRUE(UiPump::RunUntil([] { return BrokerWindow() != nullptr; }));
    }
    void StartQuenor()
    {
        m_quenor = std::make_unique<CBridgeProcess>(QUENOR);
        ASSERT_TRUE(UiPump::RunUntil([] { return FindWindow(BridgeMessages::QuenorClass, nullptr) != nullptr; }))
            << m_quenor->Errors();
    }

    CMessageRecorder m_recorder{BridgeMessages::WelchImport};
    std::unique_ptr<CBridgeProcess> m_broker;
    std::unique_ptr<CBridgeProcess> m_quenor;
};

TEST_F(QuenorProcessTest, RecordingRunsBecomeTheirCodesAndStopEndsTheProgram)
{
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::vector<Posted> posted;
    };
    // Only the length of this text matters; the letters are filled in from what arrives.
    const std::string longText(255, 'x');
    // The first heart rate after a start brings out the name and mode, just ahead of its own
    // message. Its second number is not posted. A load becomes one message, 2, on the ergometer
    // and two, 3 and 4, on the treadmill or before a recording: "load 5000 35" gives {3, 5000} and
    // {4, 35}. In another mode a load posts nothing.
    const Case cases[] = {
        {"ergometer",
         {"start 1 Ramp1", "hr 150 7", "hr 151 8", "load 100 0", "load 125 0", "stop"},
         std::vector<Posted>{{5, 0}} + Preamble("Ramp1", 1) +
             std::vector<Posted>{{1, 150}, {1, 151}, {2, 100}, {2, 125}, {6, 0}}},
        {"treadmill",
         {"start 2 T", "hr 90 0", "load 5000 35", "stop"},
         std::vector<Posted>{{5, 0}} + Preamble("T", 0) + std::vector<Posted>{{1, 90}, {3, 5000}, {4, 35}, {6, 0}}},
        {"another mode",
         {"start 3 Z", "hr 70 0", "load 10 20", "stop"},
         std::vector<Posted>{{5, 0}} + Preamble("Z", -1) + std::vector<Posted>{{1, 70}, {6, 0}}},
        {"before a recording; phase, blood pressure and list only log",
         {"load 3000 20", "hr 80 0", "phase 2 4000 50", "bp 120/80", "list", "stop"},
         {{3, 3000}, {4, 20}, {1, 80}, {6, 0}}},
        {"a second recording sends no preamble",
         {"start 1 A", "hr 60 0", "start 1 B", "hr 61 0", "stop"},
         std::vector<Posted>{{5, 0}} + Preamble("A", 1) + std::vector<Posted>{{1, 60}, {5, 0}, {1, 61}, {6, 0}}},
        {"a 1,000-character text arrives cut to 255 bytes",
         {"startn 1 1000", "hr 60 0", "stop"},
         std::vector<Posted>{{5, 0}} + Preamble(std::string(longText.size(), '?'), 1) +
             std::vector<Posted>{{1, 60}, {6, 0}}},
        {"failing calls post nothing more for their event",
         {"start-bare", "hr 70 0", "load 1 2", "raw 4 0100", "raw 3 00", "raw 9 00000000", "stop"},
         {{5, 0}, {6, 0}}},
    };
    // Each case gets fresh processes, because Quenor sends the name and mode only once in its
    // life.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        StartBroker();
        StartQuenor();
        // The script's "stop" ends Quenor. The broker is waited for second, as it ends after
        // Quenor has withdrawn the advice.
        EXPECT_EQ(m_quenor->WaitForExit(), 0) << m_quenor->Errors();
        EXPECT_EQ(m_broker->WaitForExit(), 0);
        std::vector<Posted> expected = c.posted;
        // Everything was posted before Quenor ended; let the last of it arrive.
        m_recorder.WaitForCount(expected.size());
        UiPump::Pump();
        std::vector<Posted> got = m_recorder.Messages();
        // The long text's letters are the broker's: compare them by count and value range.
        if (std::string(c.name).find("1,000") != std::string::npos) {
            // Must stop the test on a mismatch, since the loop below indexes both lists.
            ASSERT_EQ(got.size(), expected.size());
            // Message 0 is the start, so the name's bytes are messages 1 to 255.
            for (size_t i = 1; i <= longText.size(); ++i) {
                EXPECT_EQ(got[i].code, WPARAM(WELCH_NAME_CHAR));
                // The broker repeats the alphabet: message 1 is 'a', 26 is 'z', 27 is 'a' again
                // and 255 is 'u'.
                EXPECT_EQ(got[i].value, LPARAM('a' + (i - 1) % 26));
                // Taken over once checked, so the comparison below covers the rest: the closing
                // zero, mode, end mark, heart rate and stop.
                expected[i].value = got[i].value;
            }
        }
        EXPECT_EQ(got, expected);
        const std::vector<std::string> log = BrokerLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "unadvise"), log.end());
        // An "unadvise" left from this case would satisfy the search in the next one.
        fs::remove(Broker() + ".log");
        m_recorder.Clear();
    }
}

TEST_F(QuenorProcessTest, RecordsOfAnotherProcessAreDropped)
{
    // The broker pauses after the start, which leaves the recording open while the other process
    // sends its events.
    Script({"start 1 A", "wait", "hr 70 0", "stop"});
    StartBroker();
    StartQuenor();
    // The intruder starts only when Quenor is attached and recording, the state in which its
    // events would count.
    ASSERT_TRUE(m_recorder.WaitFor({5, 0}));
    TempDir temp;
    Script({"start 1 Forged", "hr 99 0", "load 400 0", "stop"}, temp.file("intruder"));
    CBridgeProcess intruder(FAKE_EBROKER, {"--intrude", temp.file("intruder")});
    ASSERT_EQ(intruder.WaitForExit(), 0); // every copy was handled (and dropped) before it ended
    PostMessage(BrokerWindow(), WM_FAKE_GO_ON, 0, 0);
    EXPECT_EQ(m_quenor->WaitForExit(), 0);
    m_recorder.WaitFor({6, 0});
    UiPump::Pump();
    // Had the forged events been taken, there would be a second start, a heart rate of 99, a load
    // and an early stop.
    EXPECT_EQ(m_recorder.Messages(),
              (std::vector<Posted>{{5, 0}} + Preamble("A", 1) + std::vector<Posted>{{1, 70}, {6, 0}}));
}

TEST_F(QuenorProcessTest, CloseRequestEndsItAfterWithdrawingTheAdvice)
{
    Script({"start 1 A"});
    StartBroker();
    StartQuenor();
    // Closing before the event arrived would leave the start out of both the messages and the
    // broker's log.
    ASSERT_TRUE(m_recorder.WaitFor({5, 0}));
    PostMessage(FindWindow(BridgeMessages::QuenorClass, nullptr), WM_CLOSE, 0, 0);
    EXPECT_EQ(m_quenor->WaitForExit(), 0);
    EXPECT_EQ(m_broker->WaitForExit(), 0);
    EXPECT_EQ(BrokerLog(), (std::vector<std::string>{"start", "advise", "sent 1", "unadvise", "end"}));
    // No stop message: 6 follows the broker's stop event and not the closing of the window. The
    // name is absent as no heart rate came.
    EXPECT_EQ(m_recorder.Messages(), (std::vector<Posted>{{5, 0}}));
}

// No broker is started here, so its window and log can only come from Quenor launching the
// registered program.
TEST_F(QuenorProcessTest, StartsTheRegisteredBrokerWhenNoneRuns)
{
    Script({"hr 72 0", "stop"});
    RegisterEventBroker(Paths::FromHost(Broker()));
    StartQuenor();
    EXPECT_EQ(m_quenor->WaitForExit(), 0) << m_quenor->Errors();
    m_recorder.WaitFor({6, 0});
    UiPump::Pump();
    EXPECT_EQ(m_recorder.Messages(), (std::vector<Posted>{{1, 72}, {6, 0}}));
    const std::vector<std::string> log = BrokerLog();
    ASSERT_FALSE(log.empty());
    // -Embedding is the argument COM gives to a server program that it starts for a client.
    EXPECT_EQ(log.front(), "start -Embedding");
}

// A window of the broker's class that another program made is not the broker: Quenor starts the
// program that the class registration names and attaches to it; the other program's events never
// reach Vamber.
TEST_F(QuenorProcessTest, ABrokerWindowOfAnotherProgramIsNotTheBroker)
{
    TempDir temp;
    const std::string impostor = temp.file("Impostor");
    // The same program under another path: it behaves like the broker and has the same window
    // class, and only the file it runs from tells it apart.
    fs::copy_file(FAKE_EBROKER, impostor);
    Script({"start 1 Forged", "hr 99 0", "stop"}, impostor + ".script");
    CBridgeProcess impostorProcess(impostor);
    // The impostor's window has to be there first, so that Quenor meets it when looking for the
    // broker.
    ASSERT_TRUE(UiPump::RunUntil([] { return BrokerWindow() != nullptr; }));
    Script({"hr 72 0", "stop"});
    StartQuenor();
    EXPECT_EQ(m_quenor->WaitForExit(), 0) << m_quenor->Errors();
    m_recorder.WaitFor({6, 0});
    UiPump::Pump();
    EXPECT_EQ(m_recorder.Messages(), (std::vector<Posted>{{1, 72}, {6, 0}}));
    // A lone start line means that Quenor never asked it for events.
    EXPECT_EQ(ReadHostFile(impostor + ".log"), "start\n") << "never advised";
}

TEST_F(QuenorProcessTest, WithoutABrokerItSaysSoAndEndsWithOne)
{
    for (const CString& registered : {CString(), CString("Ecg\\EventBroker")}) {
        SCOPED_TRACE(registered.GetString());
        // Removes what SetUp or the previous pass registered, so the empty case really has no
        // registration.
        RegDeleteTree(HKEY_CURRENT_USER, EventBroker::ServerKey);
        if (!registered.IsEmpty())
            RegisterEventBroker(registered); // relative: not started
        // Started directly, because StartQuenor would wait for a window that does not come.
        CBridgeProcess quenor(QUENOR);
        EXPECT_EQ(quenor.WaitForExit(), 1);
        EXPECT_NE(quenor.Errors().find("The ECG system's event broker is not running and cannot be started."),
                  std::string::npos)
            << quenor.Errors();
        // No log means that the broker's program was not run at all, not even briefly.
        EXPECT_FALSE(fs::exists(Broker() + ".log"));
    }
}

} // namespace
