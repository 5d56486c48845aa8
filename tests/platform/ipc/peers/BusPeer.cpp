// Peer program of the session-bus tests.
//   window <class> <title>   owns a top-level window and answers the test messages below
//   report <file> <code> ... writes its folder, show state and arguments to <file>, exits with <code>
//   idle                     reports input idle, then waits to be ended
//   never-idle               waits to be ended without reporting idle
#include "BusLoop.h"
#include "PeerProtocol.h"

#include "ipc/Bus.h"
#include "ipc/Clipboard.h"
#include "ipc/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A peer whose test died must not live on.
constexpr std::chrono::minutes kLifetime{2};

// Replaces the clipboard's data of this format by the same bytes in reverse order and returns 1.
// Returns 0 if the clipboard cannot be opened, has no such data or does not take the new block.
LRESULT ReverseClipboard(UINT format)
{
    if (!OpenClipboard(nullptr))
        return 0;
    LRESULT ok = 0;
    if (HGLOBAL in = GetClipboardData(format)) {
        SIZE_T size = GlobalSize(in);
        // The bytes are copied out first, because EmptyClipboard releases the block that was read.
        std::string bytes(static_cast<const char*>(GlobalLock(in)), size);
        GlobalUnlock(in);
        std::reverse(bytes.begin(), bytes.end());
        HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(out), bytes.data(), bytes.size());
        GlobalUnlock(out);
        // A successful SetClipboardData hands the block over to the clipboard, so it is freed here
        // only when one of the two calls fails.
        if (EmptyClipboard() && SetClipboardData(format, out))
            ok = 1;
        else
            GlobalFree(out);
    }
    CloseClipboard();
    return ok;
}

int RunWindow(const char* className, const char* title)
{
    CBus& bus = CBus::Instance();
    UINT broadcast = RegisterWindowMessage(PeerProtocol::kBroadcast);
    UINT ack = RegisterWindowMessage(PeerProtocol::kAck);
    bool quit = false;
    // The handler below is made before the window, so it captures self by reference and sees the
    // handle assigned later.
    HWND self = nullptr;
    BusLoop loop([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        using namespace PeerProtocol;
        if (message == broadcast) {
            // The asker's handle comes in the low 16 bits of lParam; ours goes back cut to the
            // same width, beside the process id.
            PostMessage(HandleFromValue(lParam & 0xFFFF), ack, WPARAM(getpid()), LPARAM(HandleValue(self) & 0xFFFF));
            return 0;
        }
        switch (message) {
        case kTwiceplusOne:
            return LRESULT(wParam * 2 + 1);
        case kHang:
            // The notice has to go out before the endless wait, since this handler does not
            // return. A zero lParam asks for no notice.
            if (lParam)
                PostMessage(HandleFromValue(lParam), kHanging, 0, 0);
            for (;;)
                pause();
        case kReverseClipboard:
            return ReverseClipboard(UINT(wParam));
        case kSendBack: {
            LRESULT r = 0;
            // Adding one shows that the answer passed through this handler: an inner 41 comes back
            // as 42.
            bus.Send(HandleFromValue(lParam), kAnswerMe, wParam, 0, SMTO_NORMAL, 10000, &r);
            return r + 1;
        }
        case kSendTo:
            return bus.Send(HandleFromValue(lParam), UINT(wParam), 7, 9, SMTO_NORMAL, 10000, nullptr) ? 1 : 0;
        case WM_COPYDATA: {
            auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            std::string bytes(static_cast<const char*>(data->lpData ? data->lpData : ""), data->cbData);
            // wParam is mixed into the upper 32 bits, so the answer depends on it as well as on
            // the bytes.
            if (data->dwData == kHashData)
                return LRESULT(Hash(bytes) ^ (ULONGLONG(wParam) << 32));
            if (data->dwData == kRegisterName)
                return LRESULT(RegisterWindowMessage(bytes.c_str()));
            return -1;
        }
        case WM_CLOSE:
            quit = true;
            return 0;
        default:
            return 0;
        }
    });
    self = bus.CreateWindowHandle(className, title, WindowEntry::TopLevel | WindowEntry::Visible | WindowEntry::Enabled);
    if (!self)
        return 3;
    // Sent once the window exists, so that a receiver can address the handle in lParam at once.
    PostMessage(HWND_BROADCAST, RegisterWindowMessage(PeerProtocol::kHello), WPARAM(ProgramStart::ShowCommand()),
                LPARAM(HandleValue(self)));
    loop.RunUntil([&] { return quit; }, kLifetime, [] { ProgramStart::NotifyInputIdle(); });
    bus.DestroyWindowHandle(self);
    return quit ? 0 : 4;
}

// Writes one entry to a line and returns the code that the process exits with, or 99 if the file
// cannot be opened. main passes argv + 4, so the mode, the file and the code are not among the
// arguments written.
int Report(const char* file, int code, int argc, char** argv)
{
    FILE* f = std::fopen(file, "w");
    if (!f)
        return 99;
    char cwd[4096];
    std::fprintf(f, "%s\n%d\n", getcwd(cwd, sizeof cwd) ? cwd : "?", ProgramStart::ShowCommand());
    for (int i = 0; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "window" && argc == 4)
        return RunWindow(argv[2], argv[3]);
    if (mode == "report" && argc >= 4)
        return Report(argv[2], std::atoi(argv[3]), argc - 4, argv + 4);
    if (mode == "idle")
        ProgramStart::NotifyInputIdle();
    if (mode == "idle" || mode == "never-idle") {
        // The default action of SIGALRM ends the process after 120 seconds. pause is looped
        // because it returns after a handled signal.
        alarm(unsigned(std::chrono::seconds(kLifetime).count()));
        for (;;)
            pause();
    }
    // Reached for an unknown mode or a wrong argument count. A window title with spaces must
    // arrive as one argument, because argc has to be 4.
    return 2;
}
