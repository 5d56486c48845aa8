// Stand-in for a program at the other end of one of Vamber's registered bridge messages: the
// heart-rate receiver program Ventra, the Tombel bridge, or a scripted Quenor or Pelvar. Which one
// it plays follows from its file name ("Ventra.exe", "Tombel.exe", "Quenor.exe", "Pelvar.exe"),
// so that Vamber can start it from the maker's folder; "--class <class> --message <name>" plays
// another window class (a foreign program) with a message of its choice.
//
// It owns a top-level window of its class and
//   - appends every bridge message it receives to "<program>.log" beside itself as "<code> <value>";
//     code 1 (the main window) makes lParam's handle the address of what it sends;
//   - relays what the test asks for: the registered message "Fake_Bridge_Relay" (wParam code,
//     lParam value) is posted as the bridge message, to the address from code 1 or the one set by
//     "Fake_Bridge_Target" (lParam a handle), else to every top-level window; and then a WM_NULL is
//     sent to the address, so that the relayed post is queued there when the request returns;
//   - gives commands as the test asks: "Fake_Bridge_Command" (wParam a command id, lParam a
//     window) posts WM_COMMAND with that id to the window, then sends it a WM_NULL as above;
//   - ends on WM_CLOSE.
#include "../common/PeerLoop.h"

#include "BridgeMessages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::string windowClass = BridgeMessages::QuenorClass, message = BridgeMessages::WelchImport;
    if (name == "Ventra.exe")
        windowClass = BridgeMessages::VentraClass, message = BridgeMessages::Ventra;
    else if (name == "Tombel.exe")
        windowClass = BridgeMessages::TombelClass, message = BridgeMessages::TombelImport;
    else if (name == "Pelvar.exe")
        windowClass = BridgeMessages::PelvarClass, message = BridgeMessages::SmartSoftImport;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--class")
            windowClass = argv[++i];
        else if (std::string(argv[i]) == "--message")
            message = argv[++i];
    }

    const UINT bridge = RegisterWindowMessage(message.c_str());
    const UINT relay = RegisterWindowMessage("Fake_Bridge_Relay");
    const UINT target = RegisterWindowMessage("Fake_Bridge_Target");
    const UINT command = RegisterWindowMessage("Fake_Bridge_Command");
    HWND address = HWND_BROADCAST;
    std::ofstream log(program + ".log", std::ios::app);
    PeerLoop* running = nullptr;
    PeerLoop loop([&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == bridge) {
            log << wParam << ' ' << lParam << std::endl;
            if (wParam == 1)
                address = HandleFromValue(DWORD(lParam) & 0xFFFFu);
        } else if (msg == target) {
            address = HandleFromValue(DWORD(lParam));
        } else if (msg == relay) {
            PostMessage(address, bridge, wParam, lParam);
            if (address != HWND_BROADCAST)
                SendMessageTimeout(address, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);
        } else if (msg == command) {
            const HWND window = HandleFromValue(DWORD(lParam));
            PostMessage(window, WM_COMMAND, wParam, 0);
            SendMessageTimeout(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);
        } else if (msg == WM_CLOSE) {
            running->Quit();
        }
        return 0;
    });
    running = &loop;
    HWND window = CBus::Instance().CreateWindowHandle(windowClass.c_str(), name.c_str(), WindowEntry::TopLevel);
    if (!window)
        return 1;
    loop.Run(true);
    CBus::Instance().DestroyWindowHandle(window);
    return 0;
}
