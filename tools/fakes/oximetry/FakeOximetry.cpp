// Stand-in for the maker's oximetry program. Started as
//   fake_oximetry [options] /mpServer <window> /mpParams <value>
// it owns a top-level window, announces it to <window> with WM_USER+257 (wParam: its window), sends
// a heart rate and an SpO2 reading with WM_USER+258 and ends on WM_CLOSE. Options, on the command
// line or (for a start by a program that builds the command line itself) in the environment
// variable FAKE_OXIMETRY_OPTIONS, separated by blanks:
//   --never-ready      never reports that it is ready for input
//   --foreign <hwnd>   announces <hwnd> (another program's window) instead of its own
//   --ignore-close     does not end on WM_CLOSE
//   --marker <file>    writes "closed" to <file> when its window is closed
//   --packed <hr> <spo2>  also sends both readings at once with WM_USER+256, packed as Vamber's
//                      main window takes them (wParam: heart rate in the high word, SpO2 in the low)
#include "../common/PeerLoop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kAnnounce = WM_USER + 257;
constexpr UINT kValue = WM_USER + 258;
constexpr UINT kPackedValues = WM_USER + 256;

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* env = std::getenv("FAKE_OXIMETRY_OPTIONS")) {
        std::istringstream words(env);
        std::vector<std::string> options;
        for (std::string w; words >> w;)
            options.push_back(w);
        args.insert(args.begin(), options.begin(), options.end());
    }
    bool ready = true, endOnClose = true;
    HWND announce = nullptr, notify = nullptr;
    std::string marker;
    long packedHeartRate = -1, packedSpO2 = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--never-ready")
            ready = false;
        else if (a == "--ignore-close")
            endOnClose = false;
        else if (a == "--foreign" && hasValue)
            announce = HandleFromValue(std::strtoul(args[++i].c_str(), nullptr, 10));
        else if (a == "--marker" && hasValue)
            marker = args[++i];
        else if (a == "--packed" && i + 2 < args.size()) {
            packedHeartRate = std::strtol(args[++i].c_str(), nullptr, 10);
            packedSpO2 = std::strtol(args[++i].c_str(), nullptr, 10);
        }
        else if (a == "/mpServer" && hasValue)
            notify = HandleFromValue(std::strtoul(args[++i].c_str(), nullptr, 10));
        else if (a == "/mpParams" && hasValue)
            ++i;
    }
    CBus& bus = CBus::Instance();
    bool closed = false;
    PeerLoop* running = nullptr;
    PeerLoop loop([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_CLOSE) {
            closed = true;
            if (endOnClose)
                running->Quit();
        }
        return 0;
    });
    running = &loop;
    HWND self = bus.CreateWindowHandle("FakeOximetry", "Oximetry",
                                       WindowEntry::TopLevel | WindowEntry::Visible | WindowEntry::Enabled);
    if (notify) {
        PostMessage(notify, kAnnounce, WPARAM(HandleValue(announce ? announce : self)), 0);
        PostMessage(notify, kValue, 1, 725);  // 72.5 /min
        PostMessage(notify, kValue, 2, 978);  // 97.8 %
        if (packedHeartRate >= 0)
            PostMessage(notify, kPackedValues, WPARAM((packedHeartRate & 0xFFFF) << 16 | (packedSpO2 & 0xFFFF)), 0);
    }
    loop.Run(ready);
    if (!marker.empty() && closed) {
        if (FILE* f = std::fopen(marker.c_str(), "w")) {
            std::fputs("closed", f);
            std::fclose(f);
        }
    }
    bus.DestroyWindowHandle(self);
    return 0;
}
