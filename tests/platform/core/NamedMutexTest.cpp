#include "core/Clock.h"
#include "core/Handle.h"
#include "core/LastError.h"
#include "core/NamedMutex.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kBound = std::chrono::seconds(20);

using Child = ChildProcess;

// In the child: takes the mutex and reports 'L' (or 'A' when abandoned to it, 'B' when busy), then
// obeys: 'r' releases and reports 'R', 'x' ends the process holding the mutex.
std::function<void(Child&)> HoldMutex(const char* name = "Vamber.Test KelmComMutex")
{
    return [name](Child& self) {
        HANDLE mutex = CreateMutex(nullptr, FALSE, name);
        const DWORD r = WaitForSingleObject(mutex, 0);
        self.Send(r == WAIT_OBJECT_0 ? 'L' : r == WAIT_ABANDONED ? 'A' : 'B');
        for (;;) {
            char c = self.Receive();
            if (c == 'r')
                self.Send(ReleaseMutex(mutex) ? 'R' : 'F');
            else
                _exit(c == 'x' ? 3 : 0);
        }
    };
}

// Our handle on the card's mutex, which a second process has taken.
class NamedMutexHeldElsewhereTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(mutex, nullptr);
        ASSERT_EQ(child.Receive(), 'L');
    }
    void TearDown() override { CloseHandle(mutex); }

    HANDLE mutex = CreateMutex(nullptr, FALSE, "Vamber.Test KelmComMutex");
    Child child{HoldMutex()};
};

} // namespace

TEST(NamedMutexTest, TheSameNameIsTheSameMutexWithinTheProcess)
{
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "PredictMutex"), nullptr);
    HANDLE first = CreateMutex(nullptr, TRUE, "PredictMutex");
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutex(nullptr, TRUE, "PredictMutex"); // exists: not taken again
    HANDLE opened = OpenMutex(SYNCHRONIZE, FALSE, "PredictMutex");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(opened, nullptr);

    auto other = std::async(std::launch::async, [&] { return WaitForSingleObject(opened, 0); });
    EXPECT_EQ(other.get(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(second)); // the same mutex, owned once by this thread
    EXPECT_FALSE(ReleaseMutex(first));
    other = std::async(std::launch::async, [&] {
        DWORD r = WaitForSingleObject(second, 0);
        ReleaseMutex(second);
        return r;
    });
    EXPECT_EQ(other.get(), WAIT_OBJECT_0);

    for (HANDLE h : {first, second, opened})
        CloseHandle(h);
    // Nobody has it open any more: it no longer exists.
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "PredictMutex"), nullptr);
}

TEST(NamedMutexTest, LockFilesArePrivateToTheUser)
{
    HANDLE mutex = CreateMutex(nullptr, FALSE, "THREAD_PROGRESS");
    ASSERT_NE(mutex, nullptr);
    const std::string folder = NamedMutex::Folder();
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/..").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/THREAD_PROGRESS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Names cannot reach outside the folder: a leading dot and slashes are escaped.
    HANDLE odd = CreateMutex(nullptr, FALSE, "../x/..");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(stat((folder + "/%2E.%2Fx%2F..").c_str(), &st), 0);
    CloseHandle(odd);
    CloseHandle(mutex);
}

TEST_F(NamedMutexHeldElsewhereTest, ItBlocksUsUntilTheHolderDiesThenItIsAbandonedToUs)
{
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(mutex));

    child.Send('x');
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // ours, recursively
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // abandoned only once
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(NamedMutexHeldElsewhereTest, AWaiterHereGetsItWhenTheOtherProcessReleasesIt)
{
    auto waiter = std::async(std::launch::async, [&] {
        DWORD r = WaitForSingleObject(mutex, 60'000);
        ReleaseMutex(mutex);
        return r;
    });
    ASSERT_TRUE(Kernel::WaitForTimedWaits(1, kBound));
    child.Send('r');
    EXPECT_EQ(child.Receive(), 'R');
    ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

TEST(NamedMutexTest, AnotherProcessSeesOurOwnershipAndOurMutex)
{
    HANDLE mutex = CreateMutex(nullptr, TRUE, "Vamber.Test KelmComMutex");
    ASSERT_NE(mutex, nullptr);
    {
        Child child(HoldMutex());
        EXPECT_EQ(child.Receive(), 'B');
    }
    Child opener([](Child& self) {
        HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, "Vamber.Test KelmComMutex");
        self.Send(h ? 'O' : 'N');
        HANDLE none = OpenMutex(SYNCHRONIZE, FALSE, "Vamber.Test Nobody");
        self.Send(none ? 'O' : 'N');
    });
    EXPECT_EQ(opener.Receive(), 'O');
    EXPECT_EQ(opener.Receive(), 'N');
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(NamedMutexTest, AMutexOnlyAnotherProcessHasOpenExistsUntilItsLastHolderGoes)
{
    Child child([](Child& self) {
        HANDLE h = CreateMutex(nullptr, TRUE, "DISPLAY_ONLINE");
        self.Send(h ? 'C' : 'F');
        self.Receive(); // until the parent lets go
    });
    ASSERT_EQ(child.Receive(), 'C');
    HANDLE opened = OpenMutex(SYNCHRONIZE, FALSE, "DISPLAY_ONLINE");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    CloseHandle(opened);
    child.Send('q');
    child.Wait();
    // The child died owning it, but with no handle left anywhere the mutex is gone: a new one of
    // that name starts fresh, not abandoned.
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "DISPLAY_ONLINE"), nullptr);
    HANDLE fresh = CreateMutex(nullptr, FALSE, "DISPLAY_ONLINE");
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(fresh));
    CloseHandle(fresh);
}

TEST_F(NamedMutexHeldElsewhereTest, AWaitForItTimesOutInVirtualTime)
{
    VirtualClock clock(0);
    auto waiter = std::async(std::launch::async, [&] {
        DWORD r = WaitForSingleObject(mutex, 500);
        return std::pair(r, GetTickCount());
    });
    ASSERT_TRUE(clock.WaitForTimedWaits(1));
    clock.Advance(499);
    EXPECT_EQ(clock.TimedWaits(), 1);
    clock.Advance(1);
    ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready);
    auto [result, at] = waiter.get();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_EQ(at, 500u);
}

TEST(NamedMutexTest, AThreadEndingWithANamedMutexAbandonsIt)
{
    HANDLE mutex = CreateMutex(nullptr, FALSE, "THREAD_PROGRESS");
    auto died = std::async(std::launch::async, [&] { return WaitForSingleObject(mutex, INFINITE); });
    ASSERT_EQ(died.get(), WAIT_OBJECT_0); // get() joins that thread, which ended holding the mutex
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Another process hears nothing more of it: we released it properly.
    Child child(HoldMutex("THREAD_PROGRESS"));
    EXPECT_EQ(child.Receive(), 'L');
    CloseHandle(mutex);
}

// A program tells "first instance" from "another has it" by the last error after creating.
TEST(NamedMutexTest, CreatingANameThatExistsSaysSoInTheLastError)
{
    struct Case {
        const char* what;
        HANDLE (*create)(const char* name);
    } cases[] = {
        {"mutex", [](const char* name) { return CreateMutex(nullptr, FALSE, name); }},
        {"event", [](const char* name) { return CreateEvent(nullptr, TRUE, FALSE, name); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(ERROR_ALREADY_EXISTS); // left over from an earlier call: must be cleared
        HANDLE first = c.create("Vamber.Test Instance");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        HANDLE second = c.create("Vamber.Test Instance");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
        SetLastError(ERROR_ALREADY_EXISTS);
        HANDLE unnamed = c.create(nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        for (HANDLE h : {first, second, unnamed})
            CloseHandle(h);
        // Gone with its last handle: the next one is the first again.
        HANDLE again = c.create("Vamber.Test Instance");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        CloseHandle(again);
    }

    // A mutex another program has open.
    Child child([](Child& self) {
        HANDLE h = CreateMutex(nullptr, FALSE, "Vamber.Test Instance");
        self.Send(h && GetLastError() == ERROR_SUCCESS ? 'C' : 'F');
        self.Receive(); // until the parent has looked
    });
    ASSERT_EQ(child.Receive(), 'C');
    HANDLE mine = CreateMutex(nullptr, TRUE, "Vamber.Test Instance");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Opened, not taken: another thread of ours finds it free.
    auto other = std::async(std::launch::async, [&] {
        DWORD r = WaitForSingleObject(mine, 0);
        ReleaseMutex(mine);
        return r;
    });
    EXPECT_EQ(other.get(), WAIT_OBJECT_0);
    CloseHandle(mine);
    child.Send('q');
}
