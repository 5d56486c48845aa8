// Stand-in for the maker's oximetry program. Started as
//   fake_oximetry [options] /mpServer <window> /mpParams <value>
// it owns a top-level window, announces it to <window> with WM_USER+257 (wParam: its window), sends
// a heart rate and an SpO2 reading with WM_USER+258 and ends on WM_CLOSE. Options:
//   --never-ready      never reports that it is ready for input
//   --foreign <hwnd>   announces <hwnd> (another program's window) instead of its own
//   --ignore-close     does not end on WM_CLOSE
//   --marker <file>    writes "closed" to <file> when its window is closed
#include "ipc/Bus.h"
#include "ipc/Process.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr UINT kAnnounce = WM_USER + 257;
constexpr UINT kValue = WM_USER + 258;
// A fake whose test died must not live on.
constexpr auto kLifetime = std::chrono::minutes(2);

class Loop : public IMessageSink {
public:
    void Wake() override
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_cv.notify_all();
    }
    LRESULT Deliver(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_CLOSE) {
            m_closed = true;
            return 0;
        }
        return 0;
    }
    // Dispatches until the window is closed (and closing counts) or the lifetime ends.
    void Run(bool endOnClose, bool ready)
    {
        auto deadline = std::chrono::steady_clock::now() + kLifetime;
        for (;;) {
            CBus::Instance().DispatchPending();
            if (m_closed && endOnClose)
                return;
            if (ready)
                ProgramStart::NotifyInputIdle();
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, deadline, [&] { return m_woken; }))
                return;
            m_woken = false;
        }
    }
    bool m_closed = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

} // namespace

int main(int argc, char** argv)
{
    bool ready = true, endOnClose = true;
    HWND announce = nullptr, notify = nullptr;
    const char* marker = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--never-ready")
            ready = false;
        else if (a == "--ignore-close")
            endOnClose = false;
        else if (a == "--foreign" && hasValue)
            announce = HandleFromValue(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--marker" && hasValue)
            marker = argv[++i];
        else if (a == "/mpServer" && hasValue)
            notify = HandleFromValue(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "/mpParams" && hasValue)
            ++i;
    }
    CBus& bus = CBus::Instance();
    Loop loop;
    bus.SetMessageSink(&loop);
    HWND self = bus.CreateWindowHandle("FakeOximetry", "Oximetry",
                                       WindowEntry::TopLevel | WindowEntry::Visible | WindowEntry::Enabled);
    if (notify) {
        PostMessage(notify, kAnnounce, WPARAM(HandleValue(announce ? announce : self)), 0);
        PostMessage(notify, kValue, 1, 725);  // 72.5 /min
        PostMessage(notify, kValue, 2, 978);  // 97.8 %
    }
    loop.Run(endOnClose, ready);
    if (marker && loop.m_closed) {
        if (FILE* f = std::fopen(marker, "w")) {
            std::fputs("closed", f);
            std::fclose(f);
        }
    }
    bus.DestroyWindowHandle(self);
    bus.SetMessageSink(nullptr);
    return 0;
}
