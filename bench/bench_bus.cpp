// The session bus between two processes: messages per second posted to another program's window,
// and the round trip of a message sent to it. The peer is a child process with one window and a
// message loop.
#include "ipc/Bus.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr UINT kCounted = WM_USER + 1; // posted: counted by the peer
constexpr UINT kEcho = WM_USER + 2;    // sent: returns how many were counted
constexpr int kBatch = 1000;

class Loop : public IMessageSink {
public:
    void Wake() override
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_cv.notify_one();
    }
    LRESULT Deliver(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == kCounted)
            ++m_count;
        return message == kEcho ? LRESULT(m_count) : 0;
    }
    [[noreturn]] void Run()
    {
        for (;;) {
            CBus::Instance().DispatchPending();
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_woken; });
            m_woken = false;
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
    long m_count = 0;
};

// Forked before this process touches the bus, so the child starts its own.
HWND Peer()
{
    static HWND hwnd = [] {
        char folder[] = "/tmp/vamber-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        setenv("XDG_RUNTIME_DIR", folder, 1);
        int ready[2];
        if (pipe(ready) != 0)
            std::abort();
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            Loop loop;
            CBus::Instance().SetMessageSink(&loop);
            CBus::Instance().CreateWindowHandle("BenchPeer", "", WindowEntry::TopLevel);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            loop.Run();
        }
        char byte;
        if (read(ready[0], &byte, 1) != 1)
            std::abort();
        return FindWindow("BenchPeer", nullptr);
    }();
    return hwnd;
}

void BM_PostToAnotherProcess(benchmark::State& state)
{
    HWND peer = Peer();
    LRESULT before = SendMessage(peer, kEcho, 0, 0);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            PostMessage(peer, kCounted, WPARAM(i), 0);
        // The send waits behind the posts: the batch is delivered when it returns.
        benchmark::DoNotOptimize(SendMessage(peer, kEcho, 0, 0));
    }
    LRESULT after = SendMessage(peer, kEcho, 0, 0);
    if (after - before != LRESULT(state.iterations()) * kBatch)
        state.SkipWithError("posted messages were lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PostToAnotherProcess)->Unit(benchmark::kMillisecond);

void BM_SendRoundTrip(benchmark::State& state)
{
    HWND peer = Peer();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(peer, kEcho, 0, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendRoundTrip)->Unit(benchmark::kMicrosecond);

// The floor under BM_SendRoundTrip: one byte there and back over a plain Unix-domain socket pair
// to a child process that echoes it. The bus's round trip reads as a ratio to this one.
void BM_RawSocketRoundTrip(benchmark::State& state)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        char byte;
        while (read(fds[1], &byte, 1) == 1 && write(fds[1], &byte, 1) == 1) {
        }
        _exit(0);
    }
    close(fds[1]);
    char byte = 1;
    for (auto _ : state) {
        if (write(fds[0], &byte, 1) != 1 || read(fds[0], &byte, 1) != 1) {
            state.SkipWithError("the echo broke off");
            break;
        }
    }
    close(fds[0]); // the child's read ends, and so does the child
    waitpid(pid, nullptr, 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSocketRoundTrip)->Unit(benchmark::kMicrosecond);

// A child window's handle (a dialog's control): taken from the program's reserved block.
void BM_WindowHandleCreateAndDestroy(benchmark::State& state)
{
    Peer();
    for (auto _ : state) {
        HWND h = CBus::Instance().CreateWindowHandle("", "", 0);
        CBus::Instance().DestroyWindowHandle(h);
    }
}
BENCHMARK(BM_WindowHandleCreateAndDestroy)->Unit(benchmark::kMicrosecond);

// A top-level window's handle: an entry of the shared table that other programs search.
void BM_TopLevelWindowHandleCreateAndDestroy(benchmark::State& state)
{
    Peer();
    for (auto _ : state) {
        HWND h = CBus::Instance().CreateWindowHandle("BenchTop", "", WindowEntry::TopLevel);
        CBus::Instance().DestroyWindowHandle(h);
    }
}
BENCHMARK(BM_TopLevelWindowHandleCreateAndDestroy)->Unit(benchmark::kMicrosecond);

} // namespace
