/*
 * Runs the message bus between this test program and real peer processes. The fixture owns one
 * top-level window and a loop whose handler records each delivery in a shared list; a test starts
 * a peer, posts or sends to its window, and then looks at the returned result or at the list.
 * Posted messages are waited for with the loop's RunUntil, whereas a message sent back during a
 * wait for an answer is handled inside that wait. The bus is a single instance, so tests that
 * change its send bound or its command filter put them back.
 */
#include "BusLoop.h"
#include "PeerProcess.h"

#include "core/Handle.h"
#include "ipc/BusFrame.h"
#include "ipc/Clipboard.h"
#include "ipc/RuntimeDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace PeerProtocol;

namespace {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    pid_t sender;
};

// The test's own program on the bus: one top-level window and a loop that records what arrives.
class BusTest : public testing::Test {
protected:
    BusTest()
        : loop([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
              // The sender is read here, inside the handler, because it belongs to the message
              // being delivered.
              received.push_back({hwnd, message, wParam, lParam, CBus::SenderProcess()});
              if (onDeliver)
                  onDeliver();
              // A fixed rule, ten times wParam, lets a test tell a real answer from the 0 of a
              // failed send: 5 gives 50.
              return message == kAnswerMe ? LRESULT(wParam * 10) : 0;
          })
    {
        self = CBus::Instance().CreateWindowHandle("BusTestMain", "Bus test", WindowEntry::TopLevel | WindowEntry::Visible);
    }
    ~BusTest() override { CBus::Instance().DestroyWindowHandle(self); }

    size_t CountOf(UINT message) const
    {
        return size_t(std::count_if(received.begin(), received.end(), [&](const Received& r) { return r.message == message; }));
    }

    std::vector<Received> received;
    std::function<void()> onDeliver; // runs after each delivery, on the interface thread
    // Declared after the list and the callback that its handler uses, so it is destroyed before
    // them.
    BusLoop loop;
    HWND self = nullptr;
};

// A returned 0 may be the handler's own answer or a failed send; ok tells the two apart, taken
// from the call's return value, while the handler's result comes through the out parameter.
LRESULT SendTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, bool* ok = nullptr)
{
    DWORD_PTR result = 0;
    LRESULT r = SendMessageTimeout(hwnd, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result);
    if (ok)
        *ok = r != 0;
    return LRESULT(result);
}

} // namespace

TEST_F(BusTest, BroadcastReachesEveryProgramAndAnswersComeBackToA16BitHandle)
{
    PeerProcess a("PeerA"), b("PeerB");
    UINT broadcast = RegisterWindowMessage(kBroadcast);
    UINT ack = RegisterWindowMessage(kAck);
    ASSERT_NE(broadcast, 0u);
    // The answer address below keeps only the low 16 bits, so the test means something only if the
    // full handle has more.
    ASSERT_NE(HandleValue(self) >> 16, 0u) << "handles have significant high bits";

    ASSERT_TRUE(PostMessage(HWND_BROADCAST, broadcast, 0, LPARAM(HandleValue(self) & 0xFFFF)));
    ASSERT_TRUE(loop.RunUntil([&] { return CountOf(ack) == 2; }, 20s));

    std::set<pid_t> answered;
    for (const Received& r : received)
        if (r.message == ack) {
            EXPECT_EQ(r.hwnd, self) << "delivered to the full handle of the window named by 16 bits";
            EXPECT_EQ(pid_t(r.wParam), r.sender);
            answered.insert(r.sender);
        }
    // Comparing sets of process ids shows that the two answers came from two programs and not
    // twice from one.
    EXPECT_EQ(answered, (std::set<pid_t>{pid_t(a.pid()), pid_t(b.pid())}));
    EXPECT_EQ(CountOf(broadcast), 1u) << "our own top-level window got the broadcast too";
}

TEST_F(BusTest, SendReturnsTheHandlersResultAndTimesOutOnAHungPeer)
{
    PeerProcess peer("PeerSend");
    EXPECT_EQ(SendMessage(peer.hwnd(), kTwiceplusOne, 20, 0), 41);
    // The peer knows the window only by the low 16 bits of its handle.
    EXPECT_EQ(SendMessage(HandleFromValue(HandleValue(peer.hwnd()) & 0xFFFF), kTwiceplusOne, 7, 0), 15);

    bool ok = true;
    SendTimeout(peer.hwnd(), kHang, 0, 0, 300, &ok);
    EXPECT_FALSE(ok);
    // The hung interface thread does not stop its program's bus: still addressable, still failing in time.
    CBus::Instance().SetSendBound(300);
    // SendMessage takes no limit of its own, so the bus-wide bound of 300 ms ends this one; 3
    // would be the answer of a live handler.
    EXPECT_EQ(SendMessage(peer.hwnd(), kTwiceplusOne, 1, 0), 0);
    // The bound belongs to the shared bus and would otherwise stay short for later tests.
    CBus::Instance().SetSendBound(30000);
    EXPECT_TRUE(IsWindow(peer.hwnd()));
}

TEST_F(BusTest, ASendToAProgramThatDiesFailsAtOnce)
{
    PeerProcess peer("PeerDying");
    bool ok = true;
    // The send blocks, so it runs on a second thread while this one keeps the loop running to
    // receive the peer's notice. Its limit of 120 s lies above the 100 s checked below: a send
    // that merely timed out would fail that check.
    std::thread sender([&] { SendTimeout(peer.hwnd(), kHang, 0, LPARAM(HandleValue(self)), 120000, &ok); });
    // The peer announces that its handler hangs; then it dies while our sender waits.
    ASSERT_TRUE(loop.RunUntil([&] { return CountOf(kHanging) == 1; }, 20s));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(TerminateProcess(peer.handle(), 9));
    sender.join();
    EXPECT_FALSE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100s) << "the sender did not sit out its time-out";
}

TEST_F(BusTest, TheWindowsOfADeadProgramDisappear)
{
    HWND hwnd;
    DWORD pid = 0;
    {
        PeerProcess peer("PeerGone", "Gone soon");
        hwnd = peer.hwnd();
        EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), peer.pid());
        EXPECT_EQ(pid, peer.pid());
        EXPECT_EQ(FindWindow(nullptr, "GONE SOON"), hwnd) << "titles match in any letter case";
        ASSERT_TRUE(TerminateProcess(peer.handle(), 1));
        ASSERT_EQ(WaitForSingleObject(peer.handle(), 20000), WAIT_OBJECT_0);
    }
    // hwnd is now only a number left from the dead peer: lookup by class, lookup by handle, a post
    // and the listing all have to miss it.
    EXPECT_EQ(FindWindow("PeerGone", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), 0u);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    for (const WindowEntry& e : TopLevelWindows())
        EXPECT_NE(e.className, "PeerGone");
}

TEST_F(BusTest, CloseMessageEndsAnotherProgram)
{
    PeerProcess peer("PeerClose");
    ASSERT_TRUE(PostMessage(peer.hwnd(), WM_CLOSE, 0, 0));
    ASSERT_EQ(WaitForSingleObject(peer.handle(), 20000), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(peer.handle(), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FindWindow("PeerClose", nullptr), nullptr) << "its window went with it";
}

TEST_F(BusTest, CopyDataOfNoBytesAndOfOneMebibyteArrivesIntact)
{
    PeerProcess peer("PeerCopy");
    std::string big(1u << 20, '\0');
    // The added i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1, so a misplaced block of that size shows in the hash.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 131 + i / 251) & 0xFF);
    for (const std::string& bytes : {std::string(), big, std::string("x")}) {
        COPYDATASTRUCT data{kHashData, DWORD(bytes.size()), bytes.empty() ? nullptr : const_cast<char*>(bytes.data())};
        bool ok = false;
        LRESULT r = SendTimeout(peer.hwnd(), WM_COPYDATA, WPARAM(self), LPARAM(&data), 20000, &ok);
        ASSERT_TRUE(ok) << bytes.size();
        // The peer mixes wParam into the upper half of its result, so one comparison checks the
        // bytes, their count and the sender's handle.
        EXPECT_EQ(ULONGLONG(r), Hash(bytes) ^ (ULONGLONG(HandleValue(self)) << 32)) << bytes.size();
    }
    // Announces one byte more than the limit while the buffer holds only one mebibyte, so the size
    // has to be refused before the bytes are read.
    COPYDATASTRUCT tooBig{kHashData, DWORD(BusFrame::kMaxPayload + 1), big.data()};
    EXPECT_EQ(SendTimeout(peer.hwnd(), WM_COPYDATA, 0, LPARAM(&tooBig), 1000), 0);
    EXPECT_FALSE(PostMessage(peer.hwnd(), WM_COPYDATA, 0, 0)) << "copied data is only sent";
}

TEST_F(BusTest, RegisteredNumbersAreTheSameInEveryProgram)
{
    PeerProcess peer("PeerNames");
    // The peer registers names in another order than we do, and in another letter case.
    std::vector<std::string> names{"Zolk_Ventra", "Zolk_Tombel_Import", "Zolk_Welch_Import", "CF_KELM_BINARY"};
    std::map<std::string, LRESULT> theirs;
    // The peer registers first and in reverse order, so equal numbers cannot come from two
    // separate tables that happen to count alike.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::string upper = *it;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        COPYDATASTRUCT data{kRegisterName, DWORD(upper.size() + 1), upper.data()};
        theirs[*it] = SendTimeout(peer.hwnd(), WM_COPYDATA, 0, LPARAM(&data), 20000);
    }
    std::set<UINT> distinct;
    for (const std::string& name : names) {
        UINT ours = RegisterWindowMessage(name.c_str());
        EXPECT_GE(ours, REGISTERED_FIRST);
        EXPECT_LE(ours, REGISTERED_LAST);
        EXPECT_EQ(LRESULT(ours), theirs[name]) << name;
        EXPECT_EQ(RegisterClipboardFormat(name.c_str()), ours) << "one table for messages and formats";
        distinct.insert(ours);
    }
    EXPECT_EQ(distinct.size(), names.size());
    char buffer[64];
    EXPECT_EQ(GetClipboardFormatName(RegisterClipboardFormat("cf_kelm_binary"), buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "CF_KELM_BINARY") << "the name as first registered";
}

TEST_F(BusTest, ClipboardBlocksTravelBetweenPrograms)
{
    PeerProcess peer("PeerClip");
    UINT format = RegisterClipboardFormat("CF_KELM_BINARY");
    // Twelve bytes: the eleven written ones and the literal's closing null. Nulls in the middle
    // and at the end show that the length comes from the block and not from a terminator.
    std::string bytes("\x01\x02\0archive\xFF", 12);
    ASSERT_TRUE(OpenClipboard(self));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    // On success the clipboard owns the block, so it is not freed here.
    ASSERT_EQ(SetClipboardData(format, block), block);
    EXPECT_EQ(SendTimeout(peer.hwnd(), kReverseClipboard, format, 0, 20000), 0) << "the clipboard is ours while open";
    ASSERT_TRUE(CloseClipboard());

    ASSERT_EQ(SendTimeout(peer.hwnd(), kReverseClipboard, format, 0, 20000), 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "the peer emptied the clipboard before setting";
    ASSERT_TRUE(OpenClipboard(self));
    HGLOBAL copy = GetClipboardData(format);
    ASSERT_NE(copy, nullptr);
    std::string back(static_cast<const char*>(GlobalLock(copy)), GlobalSize(copy));
    GlobalUnlock(copy);
    CloseClipboard();
    // The peer reversed the block, so the data went there and came back changed; an unchanged
    // block would mean that we read our own copy.
    EXPECT_EQ(back, std::string(bytes.rbegin(), bytes.rend()));
}

TEST_F(BusTest, AWaitingSendKeepsAnsweringMessagesSentToIt)
{
    PeerProcess peer("PeerNested");
    // The peer's handler sends back to us while we wait for it: no deadlock, results chain.
    EXPECT_EQ(SendTimeout(peer.hwnd(), kSendBack, 4, LPARAM(HandleValue(self)), 20000), 41);
    // The inner message was handled while SendTimeout waited, as the loop was never run here:
    // wParam 4 gave 40 and the peer added 1.
    ASSERT_EQ(CountOf(kAnswerMe), 1u);
    EXPECT_EQ(pid_t(received.back().sender), pid_t(peer.pid()));
}

// Another program reaches this one's top-level windows with messages of values only (a system
// message whose parameter would be a pointer here is dropped), and gives commands only when this
// program takes them from it; this program's own commands always come through.
TEST_F(BusTest, WhatAnotherProgramMayDeliver)
{
    PeerProcess peer("PeerSender");
    // Flags of 0 make a window that is not top-level, the kind another program may not reach here.
    HWND child = CBus::Instance().CreateWindowHandle("", "", 0);
    ASSERT_NE(child, nullptr);
    const pid_t other = pid_t(peer.pid());
    struct Case {
        const char* what;
        UINT message;
        HWND to;
        std::function<bool(pid_t)> commandSenders;
        bool delivered;
    };
    const Case cases[] = {
        {"a message of values", WM_USER + 20, self, nullptr, true},
        {"a text, a pointer here", WM_SETTEXT, self, nullptr, false},
        {"a notification, a pointer here", WM_NOTIFY, self, nullptr, false},
        {"the end of the session, ours to tell", WM_ENDSESSION, self, nullptr, false},
        {"to a child window", WM_USER + 20, child, nullptr, false},
        {"a command, commands from everyone", WM_COMMAND, self, nullptr, true},
        {"a command, refused", WM_COMMAND, self, [](pid_t) { return false; }, false},
        {"a system command, refused", WM_SYSCOMMAND, self, [](pid_t) { return false; }, false},
        {"a command, taken from this peer", WM_COMMAND, self, [other](pid_t sender) { return sender == other; }, true},
        {"a message of values, commands refused", WM_USER + 20, self, [](pid_t) { return false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBus::Instance().SetCommandSenders(c.commandSenders);
        received.clear();
        // The peer passes the message on to c.to while this send waits, so its report and our own
        // record are both complete when the call returns.
        EXPECT_EQ(SendTimeout(peer.hwnd(), kSendTo, c.message, LPARAM(HandleValue(c.to)), 20000), c.delivered ? 1 : 0);
        EXPECT_EQ(CountOf(c.message), c.delivered ? 1u : 0u);
    }
    // Our own program's commands are ours.
    CBus::Instance().SetCommandSenders([](pid_t) { return false; });
    received.clear();
    ASSERT_TRUE(PostMessage(self, WM_COMMAND, 1, 0));
    EXPECT_TRUE(loop.RunUntil([&] { return CountOf(WM_COMMAND) == 1; }, 20s));
    CBus::Instance().SetCommandSenders(nullptr);
    CBus::Instance().DestroyWindowHandle(child);
}

TEST_F(BusTest, MessagesWithinOneProgramComeThroughTheLoop)
{
    HWND child = CBus::Instance().CreateWindowHandle("", "", 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FindWindow("", nullptr), nullptr) << "child windows are not top-level";

    LRESULT fromWorker = 0;
    // The worker posts first and then sends, which fixes the order checked below: the child's
    // message is in front. Its send returns only after the loop has run the handler, so the join
    // has to follow RunUntil.
    std::thread worker([&] {
        PostMessage(child, WM_USER + 20, 1, 2);
        fromWorker = SendMessage(self, kAnswerMe, 5, 0);
    });
    ASSERT_TRUE(loop.RunUntil([&] { return CountOf(kAnswerMe) == 1; }, 20s));
    worker.join();
    EXPECT_EQ(fromWorker, 50);
    ASSERT_EQ(CountOf(WM_USER + 20), 1u);
    EXPECT_EQ(received.front().hwnd, child);
    EXPECT_EQ(received.front().sender, getpid());
    // On the interface thread a send to one's own window is a direct call.
    EXPECT_EQ(SendMessage(self, kAnswerMe, 3, 0), 30);
    CBus::Instance().DestroyWindowHandle(child);
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
}

// The interface thread blocked in a kernel wait (for a worker's event) still runs what workers post
// or send to it: a worker that must hear back before it signals cannot deadlock with it.
TEST_F(BusTest, AWaitOnTheInterfaceThreadDispatchesWhatWorkersQueue)
{
    // Installs the dispatcher for this test only; the destructor removes it even when an assertion
    // leaves the test early, so later waits do not run bus handlers.
    struct DispatchWhileWaiting {
        DispatchWhileWaiting() { Kernel::SetDispatcher([] { CBus::Instance().DispatchPending(); }); }
        ~DispatchWhileWaiting() { Kernel::SetDispatcher({}); }
    } dispatching;
    const DWORD interfaceThread = GetCurrentThreadId();
    for (bool send : {false, true}) {
        SCOPED_TRACE(send ? "sent" : "posted");
        received.clear();
        HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        DWORD ranOn = 0;
        // Set before the worker starts, because a delivery reads it. It refers to locals of this
        // round and is therefore cleared before the round ends.
        onDeliver = [&] {
            ranOn = GetCurrentThreadId();
            if (!send)
                SetEvent(done); // the posted message's handler is what the wait waits for
        };
        LRESULT answer = 0;
        std::thread worker([&] {
            if (send) {
                answer = SendMessage(self, kAnswerMe, 5, 0);
                SetEvent(done);
            } else {
                PostMessage(self, kAnswerMe, 5, 0);
            }
        });
        // No loop runs in this test, so this wait itself has to deliver the message; otherwise
        // done would never be set and the wait would time out.
        EXPECT_EQ(WaitForSingleObject(done, 20000), WAIT_OBJECT_0);
        worker.join();
        onDeliver = nullptr;
        ASSERT_EQ(CountOf(kAnswerMe), 1u);
        EXPECT_EQ(ranOn, interfaceThread);
        EXPECT_EQ(answer, send ? 50 : 0);
        CloseHandle(done);
    }
}

TEST_F(BusTest, HandlesAreUniqueInTheirLow16BitsAcrossPrograms)
{
    PeerProcess peer("PeerHandles");
    // Seeded with both programs' main windows, so a new handle that repeats the low half of either
    // one fails the insert.
    std::set<DWORD> lows{HandleValue(self) & 0xFFFF, HandleValue(peer.hwnd()) & 0xFFFF};
    std::vector<HWND> mine;
    // With blocks of 64 handles, 300 of them take more than four blocks, so the check also crosses
    // block borders.
    for (int i = 0; i < 300; ++i) {
        HWND h = CBus::Instance().CreateWindowHandle("", "", 0);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(lows.insert(HandleValue(h) & 0xFFFF).second) << std::hex << HandleValue(h);
        EXPECT_NE(HandleValue(h) & 0xFFFF, 0xFFFFu) << "never the broadcast handle";
        mine.push_back(h);
    }
    for (HWND h : mine)
        CBus::Instance().DestroyWindowHandle(h);
}

TEST_F(BusTest, MalformedFramesDropTheConnectionAndTheBusGoesOn)
{
    PeerProcess peer("PeerRobust");
    DWORD pid = 0;
    GetWindowThreadProcessId(peer.hwnd(), &pid);
    // Connects to the peer's socket directly, past the bus's own client code, to be able to write
    // bytes of the test's choosing.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = RuntimeDir::ProcessFile(pid_t(pid), ".sock");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    BusFrame reply;
    reply.kind = BusFrame::Reply; // a reply on a connection that sent no request
    std::string unknownKind = BusFrame{}.Encode();
    unknownKind[4] = 9;
    const std::vector<std::string> bad{
        std::string("\xFF\xFF\xFF\xFF", 4),            // announces a body beyond every limit
        std::string("\x03\x00\x00\x00xyz", 7),          // too short to be a frame
        unknownKind,
        reply.Encode(),
    };
    for (const std::string& bytes : bad) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        char c;
        // A result of 0 means the peer closed the connection; an error would give -1 and a frame
        // sent back would give 1.
        EXPECT_EQ(recv(fd, &c, 1, 0), 0) << "the peer hung up";
        close(fd);
    }
    // The last word is on a normal send: four bad connections must not have disturbed the peer's
    // handlers, and 2 gives 5.
    EXPECT_EQ(SendMessage(peer.hwnd(), kTwiceplusOne, 2, 0), 5);
}

namespace {

// The shared window table's file is replaced whole at every change: its inode tells whether a
// change happened.
ino_t WindowTableInode()
{
    // Gives 0 when stat fails, so a table missing at both readings counts as unchanged.
    struct stat st {};
    return stat((RuntimeDir::Path() + "/windows").c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Child windows are addressed by handle alone: creating, renaming and destroying them changes the
// shared table only when the program reserves a new block of handles, and a destroyed child's
// handle is dead at once and not given out again soon.
TEST_F(BusTest, ChildWindowHandlesCostNoTableChangeEach)
{
    CBus& bus = CBus::Instance();
    HWND first = bus.CreateWindowHandle("", "", 0);
    ASSERT_NE(first, nullptr);
    std::vector<HWND> children;
    int changes = 0;
    ino_t inode = WindowTableInode();
    for (int i = 0; i < 128; ++i) {
        HWND h = bus.CreateWindowHandle("Button", "OK", 0);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(bus.SetWindowInfo(h, "Button", "Cancel", WindowEntry::Visible | WindowEntry::Enabled));
        EXPECT_TRUE(IsWindow(h));
        children.push_back(h);
        const ino_t now = WindowTableInode();
        // Adds 1 when the table was replaced since the last round. With blocks of 64, 128 handles
        // need two reservations, which leaves one change to spare below the limit of 3.
        changes += now != inode;
        inode = now;
    }
    EXPECT_LE(changes, 3) << "one change per block of 64 handles";
    bus.DestroyWindowHandle(first);
    EXPECT_EQ(inode, WindowTableInode()) << "a destroyed child changes nothing";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    // The freed handle is not the next one given out.
    HWND next = bus.CreateWindowHandle("", "", 0);
    EXPECT_NE(next, first);
    children.push_back(next);
    for (HWND h : children)
        bus.DestroyWindowHandle(h);
}
